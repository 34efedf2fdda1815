/* The lazy entry of every module stub (tools/gen_module_stubs.py): a stub's
   first call arrives here with the module's descriptor in r10 and the
   function's number in r11, before the function has run. Every register that
   may carry an argument (rdi, rsi, rdx, rcx, r8, r9, rax with the count of
   vector registers of a variadic call, xmm0-xmm7) is saved, the module is
   opened and its slots filled (platform_module_target, module_loader.cpp),
   the registers are put back and the call goes on to the function, with the
   stack as the caller left it: the function returns straight to the caller, so returns of
   every kind (long double on the x87 stack, records in memory) and
   exceptions pass as if it had been called directly. */

  .text
  .globl platform_module_resolve
  .hidden platform_module_resolve
  .type platform_module_resolve, @function
  .balign 16
platform_module_resolve:
  .cfi_startproc
  pushq %rdi
  .cfi_adjust_cfa_offset 8
  pushq %rsi
  .cfi_adjust_cfa_offset 8
  pushq %rdx
  .cfi_adjust_cfa_offset 8
  pushq %rcx
  .cfi_adjust_cfa_offset 8
  pushq %r8
  .cfi_adjust_cfa_offset 8
  pushq %r9
  .cfi_adjust_cfa_offset 8
  pushq %rax
  .cfi_adjust_cfa_offset 8
  /* Seven pushes after the return address: the stack is 16-byte aligned. */
  subq $128, %rsp
  .cfi_adjust_cfa_offset 128
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  movq %r10, %rdi
  movl %r11d, %esi
  call platform_module_target
  movq %rax, %r11
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  addq $128, %rsp
  .cfi_adjust_cfa_offset -128
  popq %rax
  .cfi_adjust_cfa_offset -8
  popq %r9
  .cfi_adjust_cfa_offset -8
  popq %r8
  .cfi_adjust_cfa_offset -8
  popq %rcx
  .cfi_adjust_cfa_offset -8
  popq %rdx
  .cfi_adjust_cfa_offset -8
  popq %rsi
  .cfi_adjust_cfa_offset -8
  popq %rdi
  .cfi_adjust_cfa_offset -8
  jmp *%r11
  .cfi_endproc
  .size platform_module_resolve, . - platform_module_resolve

/* What every function of a module that cannot be opened does: nothing, and
   it answers 0 in every register a result of the module's interface comes
   in (false, 0, null, an all-zero record of up to 16 bytes). */
  .globl platform_module_absent
  .hidden platform_module_absent
  .type platform_module_absent, @function
  .balign 16
platform_module_absent:
  .cfi_startproc
  xorl %eax, %eax
  xorl %edx, %edx
  xorps %xmm0, %xmm0
  xorps %xmm1, %xmm1
  ret
  .cfi_endproc
  .size platform_module_absent, . - platform_module_absent

  .section .note.GNU-stack,"",@progbits
