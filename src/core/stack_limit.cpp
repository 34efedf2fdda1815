#include "core/stack_limit.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>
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

// The size of the calling thread's stack, and sets the floor in it. For the
// main thread the C library reports the stack as the range the limit lets it
// grow over (cut where another mapping lies below it). A stack too small for
// the margin (only when no thread of the run-time's own could be had) keeps
// half of itself free instead.
size_t set_floor() {
  pthread_attr_t attributes;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  g_stack_floor = static_cast<const char*>(low) + (size > kMargin * 2 ? kMargin : size / 2);
  return size;
}

void raise_soft_limit() {
  rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kWantedStack) return;
  limit.rlim_cur = kWantedStack;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
    limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_STACK, &limit);
}

struct EntryCall {
  int (*entry)(int, char**);
  int argc;
  char** argv;
  int result;
};

void* run_entry(void* context) {
  auto* call = static_cast<EntryCall*>(context);
  set_floor();
  call->result = call->entry(call->argc, call->argv);
  return nullptr;
}

}  // namespace

const char* g_stack_floor = nullptr;

void stack_limit_start() {
  raise_soft_limit();
  set_floor();
}

int stack_limit_run(int (*entry)(int argc, char** argv), int argc, char** argv) {
  raise_soft_limit();
  // The main thread's stack starts a little below the top of the range the
  // limit covers; a few megabytes short of the wanted size still count.
  if (set_floor() >= kWantedStack - (rlim_t{4} << 20)) return entry(argc, argv);
  EntryCall call{entry, argc, argv, 0};
  pthread_attr_t attributes;
  pthread_t thread;
  bool started = pthread_attr_init(&attributes) == 0 &&
                 pthread_attr_setstacksize(&attributes, kWantedStack) == 0 &&
                 pthread_create(&thread, &attributes, run_entry, &call) == 0;
  pthread_attr_destroy(&attributes);
  // Without a thread the main thread's smaller stack serves, its floor set.
  if (!started) return entry(argc, argv);
  // Signals for the process go to the thread that runs the program, as they
  // would without this one: its handlers then never run beside its work.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  pthread_join(thread, nullptr);
  return call.result;
}

}  // namespace core
