// Loops and waits against the run loop in virtual time, where a timer
// message is due at every look: loops hand one tick to the pump per 50
// iterations and pace the redraw; waits let their number of ticks pass.
#include <gtest/gtest.h>

#include "app/translation_modules.h"
#include "engine/run_loop.h"
#include "platform/event_loop.h"
#include "program_fixture.h"

using namespace engine;
using namespace app;

namespace {

using fixture::I;
using fixture::num;
using fixture::Program;
using fixture::slot;

int g_redraws = 0;
void count_redraw() {
  ++g_redraws;
  engine::run_loop_redraw_countdown = 4;
}

class VirtualTime : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::timer_set_virtual(true);
    platform::timer_start(engine::kTimerPeriodMs);
    // The modules install their run steps with their translations; the
    // counting redraw goes in after them.
    register_builtin_translations();
    engine::run_loop_set_hook(engine::RunLoopHook::kRedraw, count_redraw);
    engine::run_loop_redraw_countdown = 4;
    g_redraws = 0;
  }
  void TearDown() override {
    engine::run_loop_set_hook(engine::RunLoopHook::kRedraw, nullptr);
    platform::timer_stop();
    platform::timer_set_virtual(false);
  }

  // Ticks that running the program's main function lets pass.
  int64_t ticks_of_run(Program& p) {
    p.compile();
    int64_t before = engine::run_loop_tick_count;
    p.run();
    return engine::run_loop_tick_count - before;
  }
};

// 500 rounds of a loop that never waits: a tick at every 50th round, and
// from the second tick on a redraw at every tick instead of every fourth.
TEST_F(VirtualTime, BusyLoopTicksEvery50RoundsAndRedrawsEachTick) {
  Program p;
  p.global(Program::var(engine::kRealId, "n"));
  p.function("main", {}, {});
  p.body("main", {I(engine::kRepeatId, {slot(engine::kRepeatNumId, {num("500")}),
                                        slot(engine::kWhileBodyId, {p.set("n", num("1"))})})});
  EXPECT_EQ(ticks_of_run(p), 10);
  EXPECT_EQ(g_redraws, 9);
}

TEST_F(VirtualTime, WaitLetsItsTicksPass) {
  struct Case {
    const char* seconds;  // nullptr: wait without a number
    int64_t ticks;
  };
  const Case cases[] = {{"1", 18}, {"0.03", 1}, {nullptr, 1}, {"0.5", 9}};
  for (const Case& c : cases) {
    Program p;
    p.function("main", {}, {});
    p.body("main", {c.seconds ? I(engine::kWaitId, {num(c.seconds)}) : I(engine::kWaitId)});
    EXPECT_EQ(ticks_of_run(p), c.ticks) << (c.seconds ? c.seconds : "no number");
  }
}

TEST_F(VirtualTime, WaitOfNoTicksRedrawsAtOnce) {
  Program p;
  p.function("main", {}, {});
  p.body("main", {I(engine::kWaitId, {num("0.02")})});
  p.compile();
  p.run();
  EXPECT_GE(g_redraws, 1);
}

TEST_F(VirtualTime, UnwindingSkipsALaterWait) {
  Program p;
  p.global(Program::var(engine::kRealId, "n"));
  p.function("main", {}, {});
  p.function("f", {}, {});
  // break outside a loop leaves f: the 100-second wait after it never runs
  // and the caller goes on.
  p.body("main", {p.call("f"), p.set("n", num("1"))});
  p.body("f", {I(engine::kBreakId), I(engine::kWaitId, {num("100")})});
  EXPECT_EQ(ticks_of_run(p), 0);
  EXPECT_EQ(p.number("n"), 1.0);
}

}  // namespace
