// A main window created afresh for each test on the offscreen platform, and a
// program whose main function is a C++ function, so that the run loop can be
// driven without the compiler.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "core/run_options.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/run_loop.h"
#include "platform/window.h"
#include "ui/main_window.h"
#include "ui/window_table.h"

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { create(); }

  void create() {
    core::g_run_options = core::RunOptions{};
    core::g_run_options.headless = true;
    ASSERT_TRUE(ui::main_window_create());
  }

  void TearDown() override {
    ui::main_window_destroy();
    core::g_run_options = core::RunOptions{};
  }

  platform::Window* main_window() { return ui::window_item(0)->window; }
};

// The main function of the test program.
inline std::function<void()> g_main_function;

inline void call_main_function() { g_main_function(); }

// Runs body as the program's main function.
inline void run_program(std::function<void()> body) {
  static engine::ExecItem program[1];
  program[0] = {engine::any(call_main_function), 0, 0, 0};
  engine::code = program;
  engine::code_count = 1;
  engine::main_call_index = 0;
  g_main_function = std::move(body);
  engine::run_loop();
  engine::code = nullptr;
  engine::code_count = 0;
}

// What a loop does after each iteration: every 50 iterations it lets the
// pump handle a due timer message.
inline void loop_yield() {
  if (--engine::loop_counter > 0) return;
  engine::loop_counter = engine::kLoopIterations;
  if (engine::run_loop_timer_due()) engine::run_loop_pump(false);
}
