// Cooperation of the allocator with AddressSanitizer and LeakSanitizer.
//
// The sanitizers know nothing about blocks cut from the allocator's own
// regions, so the allocator tells them: free and unused bytes are poisoned
// (a stray access is reported like one into a freed heap block), and each
// region is a root region for leak checking, so that C library blocks whose
// only references live in run-time blocks are not reported as leaks.
// Without AddressSanitizer everything here compiles to nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VORLIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLIN_ASAN 1
#endif
#endif

#ifdef VORLIN_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace core {

#ifdef VORLIN_ASAN
constexpr bool kSanitizerActive = true;
inline void sanitizer_poison(const void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void sanitizer_unpoison(const void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
inline bool sanitizer_poisoned(const void* p) { return __asan_address_is_poisoned(p) != 0; }
inline void sanitizer_add_root(const void* p, std::size_t n) { __lsan_register_root_region(p, n); }
inline void sanitizer_remove_root(const void* p, std::size_t n) {
  __lsan_unregister_root_region(p, n);
}
#else
constexpr bool kSanitizerActive = false;
inline void sanitizer_poison(const void*, std::size_t) {}
inline void sanitizer_unpoison(const void*, std::size_t) {}
inline bool sanitizer_poisoned(const void*) { return false; }
inline void sanitizer_add_root(const void*, std::size_t) {}
inline void sanitizer_remove_root(const void*, std::size_t) {}
#endif

// Functions that read and write the links inside free (poisoned) blocks.
#ifdef VORLIN_ASAN
#define VORLIN_NO_ASAN __attribute__((no_sanitize("address")))
#else
#define VORLIN_NO_ASAN
#endif

}  // namespace core
