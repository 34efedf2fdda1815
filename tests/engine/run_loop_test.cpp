#include "engine/run_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "program_fixture.h"
#include "ui/main_window_fixture.h"

using namespace core;
using namespace engine;
using namespace ui;

namespace {

using engine::RunLoopHook;

std::vector<RunLoopHook> g_log;
std::function<void()> g_on_tick;  // runs in the first tick step

template <RunLoopHook H>
void record() {
  g_log.push_back(H);
}

void first_tick_step() {
  g_log.push_back(RunLoopHook::kAgeMouse);
  if (g_on_tick) g_on_tick();
}

// The board's redraw sets the countdown to 4 again.
void board_redraw() {
  g_log.push_back(RunLoopHook::kRedraw);
  engine::run_loop_redraw_countdown = 4;
}

template <RunLoopHook... Hs>
void record_all() {
  (engine::run_loop_set_hook(Hs, record<Hs>), ...);
}

class RunLoopTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    record_all<
        RunLoopHook::kCreateFontCache, RunLoopHook::kPrepareBoard, RunLoopHook::kAllocateMixBuffers,
        RunLoopHook::kResetJoysticks, RunLoopHook::kShowFirstWalker, RunLoopHook::kMarkBoardDirty,
        RunLoopHook::kCloseOpenFile, RunLoopHook::kCloseSound, RunLoopHook::kCloseMusic,
        RunLoopHook::kLeaveFullScreen, RunLoopHook::kDeleteBrushes, RunLoopHook::kReleaseFontCache,
        RunLoopHook::kAgeJoysticks, RunLoopHook::kFeedSound, RunLoopHook::kTickMusic,
        RunLoopHook::kTickCd, RunLoopHook::kFileIdle, RunLoopHook::kMoveSprites,
        RunLoopHook::kApplyLockKeys, RunLoopHook::kRefreshMouse>();
    engine::run_loop_set_hook(RunLoopHook::kAgeMouse, first_tick_step);
    engine::run_loop_set_hook(RunLoopHook::kRedraw, board_redraw);
    engine::run_loop_redraw_countdown = 4;
    engine::run_loop_paused = false;
  }

  void TearDown() override {
    engine::run_loop_reset();
    g_log.clear();
    g_on_tick = nullptr;
    MainWindowTest::TearDown();
  }

  int count(RunLoopHook step) {
    return static_cast<int>(std::count(g_log.begin(), g_log.end(), step));
  }
};

TEST_F(RunLoopTest, EmptyProgramPreparesRunsAndTearsDownInOrder) {
  bool timer_ran_in_main = false;
  run_program([&] { timer_ran_in_main = platform::timer_running(); });
  EXPECT_TRUE(timer_ran_in_main);
  EXPECT_FALSE(platform::timer_running());
  EXPECT_EQ(engine::run_loop_tick_count, 0);
  const std::vector<RunLoopHook> expected = {
      RunLoopHook::kCreateFontCache,    RunLoopHook::kPrepareBoard,
      RunLoopHook::kAllocateMixBuffers, RunLoopHook::kResetJoysticks,
      RunLoopHook::kShowFirstWalker,    RunLoopHook::kMarkBoardDirty,
      RunLoopHook::kCloseOpenFile,      RunLoopHook::kCloseSound,
      RunLoopHook::kCloseMusic,         RunLoopHook::kLeaveFullScreen,
      RunLoopHook::kDeleteBrushes,      RunLoopHook::kReleaseFontCache};
  EXPECT_EQ(g_log, expected);
  // Nothing was drawn, so the main window was never shown.
  EXPECT_FALSE(platform::window_visible(main_window()));
  EXPECT_EQ(engine::run_flags, 0u);
}

TEST_F(RunLoopTest, TickRunsItsStepsInOrderAndSkipsTheBoardWhilePaused) {
  engine::run_loop_redraw_countdown = 1;
  engine::run_loop_tick();
  const std::vector<RunLoopHook> full = {RunLoopHook::kAgeMouse,    RunLoopHook::kAgeJoysticks,
                                         RunLoopHook::kFeedSound,   RunLoopHook::kTickMusic,
                                         RunLoopHook::kTickCd,      RunLoopHook::kFileIdle,
                                         RunLoopHook::kMoveSprites, RunLoopHook::kRedraw};
  EXPECT_EQ(g_log, full);
  EXPECT_EQ(engine::run_loop_redraw_countdown, 4);

  g_log.clear();
  engine::run_loop_paused = true;
  engine::run_loop_tick();
  const std::vector<RunLoopHook> paused(full.begin(), full.begin() + 6);
  EXPECT_EQ(g_log, paused);
  EXPECT_EQ(engine::run_loop_redraw_countdown, 4);
}

TEST_F(RunLoopTest, BoardIsRedrawnEveryFourthTick) {
  std::vector<int64_t> redrawn_at;
  engine::run_loop_set_hook(RunLoopHook::kRedraw, [] {
    engine::run_loop_redraw_countdown = 4;
    g_log.push_back(RunLoopHook::kRedraw);
  });
  for (int i = 1; i <= 12; ++i) {
    g_log.clear();
    engine::run_loop_tick();
    if (count(RunLoopHook::kRedraw)) redrawn_at.push_back(i);
  }
  EXPECT_EQ(redrawn_at, (std::vector<int64_t>{4, 8, 12}));
}

TEST_F(RunLoopTest, WaitInVirtualTimeRunsOneTickAndOneRedrawPerTickAtOnce) {
  auto start = std::chrono::steady_clock::now();
  run_program([] { engine::run_loop_wait_ticks(18); });
  // Virtual time: 18 ticks of 55 ms pass without waiting for the clock.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(18 * 55));
  EXPECT_EQ(engine::run_loop_tick_count, 18);
  EXPECT_EQ(count(RunLoopHook::kAgeMouse), 18);
  // One redraw after each tick of the wait, which keeps the countdown from
  // running down.
  EXPECT_EQ(count(RunLoopHook::kRedraw), 18);
  EXPECT_EQ(count(RunLoopHook::kApplyLockKeys), 18);
  EXPECT_EQ(count(RunLoopHook::kRefreshMouse), 18);
}

TEST_F(RunLoopTest, VirtualTimeRunsAreIdentical) {
  auto program = [] {
    for (int i = 0; i < 1000; ++i) loop_yield();
    engine::run_loop_wait_ticks(3);
    for (int i = 0; i < 260; ++i) loop_yield();
  };
  run_program(program);
  std::vector<RunLoopHook> first = g_log;
  g_log.clear();
  engine::run_loop_redraw_countdown = 4;
  run_program(program);
  EXPECT_EQ(g_log, first);
  // Every periodic check of the loops finds a timer message: 1000 / 50 and
  // 260 / 50 checks, and the three ticks of the wait.
  EXPECT_EQ(engine::run_loop_tick_count, 20 + 3 + 5);
}

TEST_F(RunLoopTest, PumpWithoutWaitingTicksOnlyForADueTimerMessage) {
  g_run_options.headless = false;
  platform::timer_set_virtual(false);
  platform::timer_start(engine::kTimerPeriodMs);
  engine::loop_counter = 7;
  engine::run_loop_pump(false);
  EXPECT_EQ(count(RunLoopHook::kAgeMouse), 0);
  EXPECT_EQ(engine::loop_counter, 7);  // no timer message was handled

  platform::timer_set_virtual(true);
  engine::run_loop_pump(false);
  EXPECT_EQ(count(RunLoopHook::kAgeMouse), 1);
  EXPECT_EQ(engine::loop_counter, engine::kLoopIterations);
  platform::timer_stop();
}

TEST_F(RunLoopTest, MaxTicksEndsAProgramThatNeverWaits) {
  g_run_options.max_ticks = 7;
  int64_t iterations = 0;
  run_program([&] {
    while (!engine::run_flags) {
      ++iterations;
      loop_yield();
    }
  });
  EXPECT_EQ(engine::run_flags, engine::stop_quit);
  EXPECT_EQ(engine::run_loop_tick_count, 7);
  EXPECT_EQ(iterations, 7 * 50);
  EXPECT_EQ(count(RunLoopHook::kReleaseFontCache), 1);  // the teardown ran
}

TEST_F(RunLoopTest, MaxTicksEndsAWait) {
  g_run_options.max_ticks = 5;
  bool returned = false;
  run_program([&] {
    engine::run_loop_wait_ticks(1000);
    returned = true;
    engine::run_loop_wait_ticks(1000);  // returns at once: stop_quit is set
  });
  EXPECT_TRUE(returned);
  EXPECT_EQ(engine::run_loop_tick_count, 5);
  EXPECT_EQ(engine::run_flags, engine::stop_quit);
}

TEST_F(RunLoopTest, MaxTicksZeroEndsTheRunAtTheFirstPump) {
  g_run_options.max_ticks = 0;
  run_program([] { engine::run_loop_wait_ticks(10); });
  EXPECT_EQ(engine::run_flags, engine::stop_quit);
  EXPECT_EQ(engine::run_loop_tick_count, 1);  // the tick that the first wait runs at once
}

TEST_F(RunLoopTest, PausedWaitGoesOnUntilThePauseEnds) {
  g_on_tick = [] {
    if (engine::run_loop_tick_count == 6) engine::run_loop_paused = false;
  };
  run_program([] {
    engine::run_loop_paused = true;
    engine::run_loop_wait_ticks(2);
  });
  EXPECT_EQ(engine::run_loop_tick_count, 6);
  // While paused the ticks move no sprites.
  EXPECT_EQ(count(RunLoopHook::kMoveSprites), 1);
}

bool g_timer_at_file_close = false;
bool g_timer_at_brushes = true;

TEST_F(RunLoopTest, ClosingTheMainWindowDuringAWaitEndsTheProgram) {
  g_run_options.headless = false;  // real time, so that the close arrives during a wait
  g_on_tick = [this] {
    if (engine::run_loop_tick_count == 3) platform::window_request_close(main_window());
  };
  engine::run_loop_set_hook(RunLoopHook::kCloseOpenFile,
                            [] { g_timer_at_file_close = platform::timer_running(); });
  engine::run_loop_set_hook(RunLoopHook::kDeleteBrushes,
                            [] { g_timer_at_brushes = platform::timer_running(); });
  int after_wait = 0;
  run_program([&] {
    engine::run_loop_wait_ticks(1000);
    ++after_wait;
  });
  EXPECT_EQ(engine::run_flags, engine::stop_quit);
  EXPECT_EQ(engine::run_loop_tick_count, 3);
  EXPECT_EQ(after_wait, 1);
  // The devices close while the timer still runs; the window objects go
  // after it has stopped.
  EXPECT_TRUE(g_timer_at_file_close);
  EXPECT_FALSE(g_timer_at_brushes);
  // The window stays: the process ends after the run.
  EXPECT_TRUE(window_valid(0));
}

TEST_F(RunLoopTest, AProgramThatNeverWaitsReactsToClosingTheWindow) {
  g_on_tick = [this] {
    if (engine::run_loop_tick_count == 10) platform::window_request_close(main_window());
  };
  run_program([] {
    while (!engine::run_flags) loop_yield();
  });
  EXPECT_EQ(engine::run_flags, engine::stop_quit);
  EXPECT_EQ(engine::run_loop_tick_count, 10);
}

// main calls itself twice with no base case: the run never reaches a loop
// or a wait, only bodies that the depth budget skips, and closing the window
// ends it all the same.
TEST_F(RunLoopTest, ARecursionThatNeverLoopsReactsToClosingTheWindow) {
  g_run_options.headless = false;
  g_on_tick = [this] {
    if (engine::run_loop_tick_count == 3) platform::window_request_close(main_window());
  };
  fixture::Program p;
  p.function("main", {}, {});
  p.body("main", {p.call("main"), p.call("main")});
  p.compile();
  // Compiling registers the modules, and their hooks with them.
  engine::run_loop_set_hook(RunLoopHook::kAgeMouse, first_tick_step);
  engine::run_loop();
  EXPECT_EQ(engine::run_flags, engine::stop_quit);
  EXPECT_EQ(engine::run_loop_tick_count, 3);
}

TEST_F(RunLoopTest, CloseWithMayCloseOffOnlySetsTheCloseRequest) {
  window_item(0)->may_close = 0;
  g_run_options.max_ticks = 20;
  g_on_tick = [this] {
    if (engine::run_loop_tick_count == 2) platform::window_request_close(main_window());
  };
  run_program([] { engine::run_loop_wait_ticks(1000); });
  EXPECT_TRUE(g_main_window.close_request);
  EXPECT_EQ(engine::run_loop_tick_count, 20);  // ended by the tick limit, not by the close
}

TEST_F(RunLoopTest, RealTimeWaitFollowsTheTimer) {
  g_run_options.headless = false;
  std::chrono::steady_clock::duration waited{};
  run_program([&] {
    auto start = std::chrono::steady_clock::now();
    engine::run_loop_wait_ticks(4);
    waited = std::chrono::steady_clock::now() - start;
  });
  EXPECT_EQ(engine::run_loop_tick_count, 4);
  // Each tick of the wait blocks until the next timer message.
  EXPECT_GE(waited, std::chrono::milliseconds(4 * engine::kTimerPeriodMs - 5));
}

}  // namespace
