// The main thread's stack. Programs nest handler calls as deep as their trees
// and their recursion go (the call-depth budget allows 200 nested calls of a
// body of any depth), so start-up lets the stack grow well beyond the usual
// 8 MB, and a user-function call is refused like an exhausted budget when
// the stack is nearly full, instead of the process overflowing it.
#pragma once

namespace core {

// Raises the soft stack limit (to 64 MB, or the hard limit when lower) and
// records how low the stack may go. Called once at start-up on the main
// thread; before it, nearly_full() is always false.
void stack_limit_start();

extern const char* g_stack_floor;

// True when less than a safety margin of the stack is left below the caller.
inline bool stack_limit_nearly_full() {
  return static_cast<const char*>(__builtin_frame_address(0)) < g_stack_floor;
}

}  // namespace core
