#include "engine/run_loop.h"

#include "core/run_options.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "platform/event_loop.h"

namespace run_loop {

bool paused = false;
int32_t redraw_countdown = 4;
int64_t tick_count = 0;

namespace {

HookFunction g_hooks[static_cast<int>(Hook::kCount)] = {};

constexpr Hook kPrepare[] = {Hook::kCreateFontCache,    Hook::kPrepareBoard,
                             Hook::kAllocateMixBuffers, Hook::kResetJoysticks,
                             Hook::kShowFirstWalker,    Hook::kMarkBoardDirty};
constexpr Hook kCloseDevices[] = {Hook::kSaveScreenshot,  Hook::kCloseOpenFile,
                                  Hook::kCloseSound,      Hook::kCloseMusic,
                                  Hook::kLeaveFullScreen, Hook::kCloseMainWindow};
constexpr Hook kReleaseWindowObjects[] = {Hook::kDeleteBrushes, Hook::kReleaseFontCache};
constexpr Hook kTickAlways[] = {Hook::kAgeMouse,  Hook::kAgeJoysticks, Hook::kFeedSound,
                                Hook::kTickMusic, Hook::kTickCd,       Hook::kFileIdle};

void call(Hook step) {
  if (HookFunction function = g_hooks[static_cast<int>(step)]) function();
}

template <size_t N>
void call_all(const Hook (&steps)[N]) {
  for (Hook step : steps) call(step);
}

// The tick limit of the command line ends the run as closing the main
// window does: by the quit message.
void count_tick() {
  ++tick_count;
  if (g_run_options.max_ticks >= 0 && tick_count == g_run_options.max_ticks) platform::quit_post();
}

}  // namespace

void set_hook(Hook step, HookFunction function) { g_hooks[static_cast<int>(step)] = function; }

void reset() {
  for (HookFunction& hook : g_hooks) hook = nullptr;
  paused = false;
  redraw_countdown = 4;
  tick_count = 0;
}

void run() {
  exec::reset_run_state();
  tick_count = 0;
  call_all(kPrepare);

  platform::timer_set_virtual(g_run_options.headless);
  platform::timer_start(kTimerPeriodMs);
  if (g_run_options.max_ticks == 0) platform::quit_post();
  if (exec::code_count > 0) exec::run_command_at(exec::code + compiler::main_call_index);

  call_all(kCloseDevices);
  platform::timer_stop();
  // The run is over: the quit message that ended it, or that the close has
  // just posted, has nothing left to end.
  platform::quit_take();
  call_all(kReleaseWindowObjects);
}

void tick() {
  count_tick();
  call_all(kTickAlways);
  if (paused) return;
  call(Hook::kMoveSprites);
  if (redraw_countdown-- <= 1) redraw();
}

void redraw() { call(Hook::kRedraw); }

void pump(bool wait) {
  call(Hook::kApplyLockKeys);
  if (wait) {
    tick();
    redraw();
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
      exec::run_flags |= exec::stop_quit;
      return;
    }
    if (timer_taken || !platform::timer_take()) break;
    timer_taken = true;
    if (!waiting) tick();
    exec::loop_counter = exec::kLoopIterations;
    waiting = false;
  }
  call(Hook::kRefreshMouse);
}

void wait_ticks(int32_t n) {
  for (;; --n) {
    if (n < 1 && !paused) return;
    if (exec::run_flags) return;
    pump(true);
  }
}

bool timer_due() { return platform::timer_due(); }

}  // namespace run_loop
