// Loops and waits against the run loop in virtual time, where a timer
// message is due at every look: loops hand one tick to the pump per 50
// iterations and pace the redraw; waits let their number of ticks pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
int g_quit_at_redraw = 0;  // > 0: that redraw sets stop_quit, as closing the window does
void count_redraw() {
  ++g_redraws;
  engine::run_loop_redraw_countdown = 4;
  if (g_redraws == g_quit_at_redraw) engine::run_flags |= engine::stop_quit;
}

fixture::Item plus_one(const Program& p, const std::string& label) {
  return p.set(label, I(fixture::kAdd, {p.ref(label), num("1")}));
}
fixture::Item repeat(const char* count, std::vector<fixture::Item> body) {
  return I(engine::kRepeatId,
           {slot(engine::kRepeatNumId, {num(count)}), slot(engine::kWhileBodyId, std::move(body))});
}
fixture::Item while_true(std::vector<fixture::Item> body) {
  return I(engine::kWhileId, {slot(engine::kWhileCondId, {I(engine::kTrueId)}),
                              slot(engine::kWhileBodyId, std::move(body))});
}
// A body of n commands that each count their runs in x0, x1, ...
std::vector<fixture::Item> counting_body(Program& p, int n) {
  std::vector<fixture::Item> body;
  for (int i = 0; i < n; ++i) {
    std::string label = "x" + std::to_string(i);
    p.global(Program::var(engine::kRealId, label));
    body.push_back(plus_one(p, label));
  }
  return body;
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
    g_quit_at_redraw = 0;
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

// The same pacing for every shape of body (repeat runs bodies of up to
// three commands on a path of their own) and for while.
TEST_F(VirtualTime, EveryLoopShapeTicksAndRedrawsAlike) {
  for (int n = 1; n <= 5; ++n) {
    for (bool use_while : {false, true}) {
      Program p;
      p.global(Program::var(engine::kRealId, "r"));
      std::vector<fixture::Item> body = counting_body(p, n);
      p.function("main", {}, {});
      if (use_while) {
        // The round counter breaks at the start of round 501.
        body.insert(body.begin(),
                    I(engine::kIfId,
                      {slot(engine::kIfCondId, {I(fixture::kLess, {num("499"), p.ref("r")})}),
                       slot(engine::kThenId, {I(engine::kBreakId)}),
                       slot(engine::kElseId, {plus_one(p, "r")})}));
        p.body("main", {while_true(std::move(body))});
      } else {
        p.body("main", {repeat("500", std::move(body))});
      }
      g_redraws = 0;
      SCOPED_TRACE(std::to_string(n) + (use_while ? " commands, while" : " commands, repeat"));
      EXPECT_EQ(ticks_of_run(p), 10);
      EXPECT_EQ(g_redraws, 9);
      for (int i = 0; i < n; ++i) EXPECT_EQ(p.number("x" + std::to_string(i)), 500.0) << i;
    }
  }
}

// The periodic check counts the rounds of all loops together: an inner
// loop's rounds and the outer loop's own. The totals sit on and just below
// a multiple of 50, so a round counted twice or not at all shows.
TEST_F(VirtualTime, NestedLoopsShareThePeriodicCheck) {
  struct Case {
    const char* outer;
    const char* inner;
    int64_t ticks;  // (outer + outer * inner) / 50
  };
  const Case cases[] = {
      {"10", "49", 10}, {"7", "49", 7}, {"1", "48", 0}, {"1", "49", 1}, {"9", "60", 10}};
  for (int n = 1; n <= 4; ++n) {
    for (const Case& c : cases) {
      Program p;
      std::vector<fixture::Item> inner = counting_body(p, n);
      p.function("main", {}, {});
      p.body("main", {repeat(c.outer, {repeat(c.inner, std::move(inner))})});
      EXPECT_EQ(ticks_of_run(p), c.ticks) << n << " commands, " << c.outer << " x " << c.inner;
    }
  }
}

// An outer loop paces by the ticks that happen inside its inner loops, at
// rounds of its own that have no check due: the inner loop of 50 rounds
// ticks in every outer round (the first at its 50th round, then one round
// earlier each time), so the outer loop sees a change of the countdown
// after each round and redraws from its second round on.
TEST_F(VirtualTime, OuterLoopPacesByTheTicksOfItsInnerLoops) {
  for (int n = 0; n <= 3; ++n) {
    Program p;
    p.global(Program::var(engine::kRealId, "x"));
    std::vector<fixture::Item> outer = counting_body(p, n);
    outer.insert(outer.begin(), repeat("50", {p.set("x", num("1"))}));
    p.function("main", {}, {});
    p.body("main", {repeat("4", std::move(outer))});
    g_redraws = 0;
    EXPECT_EQ(ticks_of_run(p), 4) << n;
    EXPECT_EQ(g_redraws, 3) << n;
  }
}

// A quit that arrives during a loop's periodic check (here from the redraw
// that the pacing makes at round 100) stops the loop before any command of
// the next round.
TEST_F(VirtualTime, QuitAtAPeriodicCheckStopsTheLoopAtOnce) {
  for (int n = 1; n <= 4; ++n) {
    Program p;
    std::vector<fixture::Item> body = counting_body(p, n);
    p.function("main", {}, {});
    p.body("main", {repeat("500", std::move(body))});
    g_redraws = 0;
    g_quit_at_redraw = 1;
    ticks_of_run(p);
    EXPECT_EQ(g_redraws, 1);
    EXPECT_EQ(engine::run_flags, engine::stop_quit);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(p.number("x" + std::to_string(i)), 100.0) << n << " " << i;
  }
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
