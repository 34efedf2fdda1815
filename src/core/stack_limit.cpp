#include "core/stack_limit.h"

#include <pthread.h>
#include <sys/resource.h>

#include <cstdint>

namespace core {

namespace {

constexpr rlim_t kWantedStack = rlim_t{64} << 20;
// Room kept free below the floor for the deepest handler chain between two
// checks; sanitizer builds use much larger frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t kMargin = uintptr_t{8} << 20;
#else
constexpr uintptr_t kMargin = uintptr_t{2} << 20;
#endif

}  // namespace

const char* g_stack_floor = nullptr;

void stack_limit_start() {
  rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWantedStack) {
    limit.rlim_cur = kWantedStack;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
      limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_STACK, &limit);
    getrlimit(RLIMIT_STACK, &limit);
  }
  // For the main thread the C library reports the stack as the range the
  // limit lets it grow over (cut where another mapping lies below it).
  pthread_attr_t attributes;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  if (size <= kMargin * 2) return;
  g_stack_floor = static_cast<const char*>(low) + kMargin;
}

}  // namespace core
