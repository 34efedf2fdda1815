// The run loop's share of a loop that computes without waiting: the check
// for a due timer message every 50 iterations and, in virtual time, the
// message pump with one tick at each check.
#include "engine/run_loop.h"

#include <benchmark/benchmark.h>

#include "core/run_options.h"
#include "engine/exec.h"
#include "platform/event_loop.h"
#include "ui/main_window.h"

using namespace core;
using namespace ui;

namespace {

void start_window() {
  static bool created = [] {
    g_run_options.headless = true;
    return main_window_create();
  }();
  (void)created;
}

void BM_TimerDueRealTime(benchmark::State& state) {
  platform::timer_set_virtual(false);
  platform::timer_start(engine::kTimerPeriodMs);
  for (auto _ : state) benchmark::DoNotOptimize(engine::run_loop_timer_due());
  platform::timer_stop();
}
BENCHMARK(BM_TimerDueRealTime);

void BM_PeriodicCheckVirtualTime(benchmark::State& state) {
  start_window();
  platform::timer_set_virtual(true);
  platform::timer_start(engine::kTimerPeriodMs);
  for (auto _ : state) {
    if (engine::run_loop_timer_due()) engine::run_loop_pump(false);
  }
  platform::timer_stop();
  state.counters["ticks"] = static_cast<double>(engine::run_loop_tick_count);
}
BENCHMARK(BM_PeriodicCheckVirtualTime);

}  // namespace
