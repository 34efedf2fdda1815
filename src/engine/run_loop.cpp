#include "engine/run_loop.h"

#include "core/run_options.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "platform/event_loop.h"

using namespace core;

namespace engine {

bool run_loop_paused = false;
int32_t run_loop_redraw_countdown = 4;
int64_t run_loop_tick_count = 0;

namespace {

RunLoopHookFunction g_hooks[static_cast<int>(RunLoopHook::kCount)] = {};

constexpr RunLoopHook kPrepare[] = {RunLoopHook::kCreateFontCache,    RunLoopHook::kPrepareBoard,
                                    RunLoopHook::kAllocateMixBuffers, RunLoopHook::kResetJoysticks,
                                    RunLoopHook::kShowFirstWalker,    RunLoopHook::kMarkBoardDirty};
constexpr RunLoopHook kCloseDevices[] = {
    RunLoopHook::kSaveScreenshot, RunLoopHook::kCloseOpenFile,   RunLoopHook::kCloseSound,
    RunLoopHook::kCloseMusic,     RunLoopHook::kLeaveFullScreen, RunLoopHook::kCloseMainWindow};
constexpr RunLoopHook kReleaseWindowObjects[] = {RunLoopHook::kDeleteBrushes,
                                                 RunLoopHook::kReleaseFontCache};

// The steps of every tick. They run at every periodic check in virtual time,
// so they are a list of template arguments: each step gets a call site of
// its own, which the processor predicts, instead of one call site in a loop
// that jumps to a different hook each time round.
template <RunLoopHook... Steps>
struct HookList {};
using TickAlways = HookList<RunLoopHook::kFlushConsole, RunLoopHook::kAgeMouse,
                            RunLoopHook::kAgeJoysticks, RunLoopHook::kFeedSound,
                            RunLoopHook::kTickMusic, RunLoopHook::kTickCd, RunLoopHook::kFileIdle>;

inline void call(RunLoopHook step) {
  if (RunLoopHookFunction function = g_hooks[static_cast<int>(step)]) function();
}

template <size_t N>
void call_all(const RunLoopHook (&steps)[N]) {
  for (RunLoopHook step : steps) call(step);
}

template <RunLoopHook... Steps>
inline void call_all(HookList<Steps...>) {
  (call(Steps), ...);
}

// The tick limit of the command line ends the run as closing the main
// window does: by the quit message.
void count_tick() {
  ++run_loop_tick_count;
  if (g_run_options.max_ticks >= 0 && run_loop_tick_count == g_run_options.max_ticks)
    platform::quit_post();
}

}  // namespace

void run_loop_set_hook(RunLoopHook step, RunLoopHookFunction function) {
  g_hooks[static_cast<int>(step)] = function;
}

void run_loop_reset() {
  for (RunLoopHookFunction& hook : g_hooks) hook = nullptr;
  run_loop_paused = false;
  run_loop_redraw_countdown = 4;
  run_loop_tick_count = 0;
}

void run_loop() {
  reset_run_state();
  run_loop_tick_count = 0;
  call_all(kPrepare);

  platform::timer_set_virtual(g_run_options.headless);
  platform::timer_start(kTimerPeriodMs);
  if (g_run_options.max_ticks == 0) platform::quit_post();
  if (code_count > 0) run_command_at(code + main_call_index);

  call_all(kCloseDevices);
  platform::timer_stop();
  // The run is over: the quit message that ended it, or that the close has
  // just posted, has nothing left to end.
  platform::quit_take();
  call_all(kReleaseWindowObjects);
}

void run_loop_tick() {
  count_tick();
  call_all(TickAlways{});
  if (run_loop_paused) return;
  call(RunLoopHook::kMoveSprites);
  if (run_loop_redraw_countdown-- <= 1) run_loop_redraw();
}

void run_loop_redraw() { call(RunLoopHook::kRedraw); }

void run_loop_pump(bool wait) {
  call(RunLoopHook::kApplyLockKeys);
  if (wait) {
    run_loop_tick();
    run_loop_redraw();
  }
  // In waiting mode the pump blocks until the timer message; after it, or
  // without waiting, it only drains what is queued. One timer message is
  // taken per call, so a tick that outlasts the period cannot keep the pump
  // from returning.
  bool waiting = wait;
  bool timer_taken = false;
  for (;;) {
    if (waiting)
      platform::events_wait_for_timer();
    else
      platform::events_dispatch();
    if (platform::quit_take()) {
      run_flags |= stop_quit;
      return;
    }
    if (timer_taken || !platform::timer_take()) break;
    timer_taken = true;
    if (!waiting) run_loop_tick();
    loop_counter = kLoopIterations;
    waiting = false;
  }
  call(RunLoopHook::kRefreshMouse);
}

void run_loop_wait_ticks(int32_t n) {
  for (;; --n) {
    if (n < 1 && !run_loop_paused) return;
    if (run_flags) return;
    run_loop_pump(true);
  }
}

void run_loop_poll() {
  if (!run_loop_timer_due()) return;
  run_loop_pump(false);
  while (run_loop_paused && run_flags == 0) run_loop_wait_ticks(1);
}

bool run_loop_timer_due() { return platform::timer_due(); }

}  // namespace engine
