// The run loop's share of a loop that computes without waiting: the check
// for a due timer message every 50 iterations and, in virtual time, the
// message pump with one tick at each check.
//
//   BM_TimerDueRealTime          the floor: the look at the timer in real
//                                time, one clock read
//   BM_PeriodicCheckVirtualTime  one periodic check in virtual time with its
//                                tick, in a run that computes and does
//                                nothing else: every subsystem's hooks in
//                                place, the default board of 15 x 10 cells
//                                shown with its two walkers, nothing moving,
//                                sounding or posted
#include "engine/run_loop.h"

#include <benchmark/benchmark.h>

#include "app/startup.h"
#include "app/translation_modules.h"
#include "audio/sound_engine.h"
#include "board/board.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/palette.h"
#include "board/sprites.h"
#include "core/run_options.h"
#include "fonts/fonts.h"
#include "input/joystick.h"
#include "input/mouse.h"
#include "platform/event_loop.h"
#include "ui/main_window.h"
#include "values/globals.h"

using namespace core;
using namespace values;

namespace {

// What the start of a run prepares for a headless image without a board of
// its own.
void start_idle_run() {
  static bool started = [] {
    g_run_options.headless = true;
    app::register_builtin_translations();
    if (!board::palette_start()) return false;
    ui::main_window_create();
    input::mouse_set_board_frame_source(app::shown_board_frame);
    g_icons.add(board::icon_new());
    g_maps.add(board::map_new(15, 10, g_icons.get(0)));
    while (g_sprites.count < 2) g_sprites.add_empty();
    fonts::font_cache_create();
    board::board_prepare();
    audio::sound_allocate_mix_buffers();
    input::joystick_reset();
    board::sprite_set_visible(0, true);
    board::board_mark_all_dirty();
    return true;
  }();
  (void)started;
}

void BM_TimerDueRealTime(benchmark::State& state) {
  platform::timer_set_virtual(false);
  platform::timer_start(engine::kTimerPeriodMs);
  for (auto _ : state) benchmark::DoNotOptimize(engine::run_loop_timer_due());
  platform::timer_stop();
}
BENCHMARK(BM_TimerDueRealTime);

void BM_PeriodicCheckVirtualTime(benchmark::State& state) {
  start_idle_run();
  platform::timer_set_virtual(true);
  platform::timer_start(engine::kTimerPeriodMs);
  // The first ticks show the window and draw the board.
  for (int i = 0; i < 8; ++i) engine::run_loop_poll();
  const int64_t ticks = engine::run_loop_tick_count;
  for (auto _ : state) engine::run_loop_poll();
  platform::timer_stop();
  state.counters["ticks per check"] = benchmark::Counter(
      static_cast<double>(engine::run_loop_tick_count - ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeriodicCheckVirtualTime);

}  // namespace
