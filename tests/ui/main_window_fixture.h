// A main window created afresh for each test on the offscreen platform, and a
// program whose main function is a C++ function, so that the run loop can be
// driven without the compiler.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "board/board.h"
#include "board/sprites.h"
#include "core/run_options.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/run_loop.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "ui/main_window.h"
#include "ui/window_table.h"
#include "values/globals.h"

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { create(); }

  void create() {
    core::g_run_options = core::RunOptions{};
    core::g_run_options.headless = true;
    ui::main_window_create();
  }

  void TearDown() override {
    ui::main_window_destroy();
    core::g_run_options = core::RunOptions{};
  }

  platform::Window* main_window() { return ui::main_window_native(); }

  // Makes the map the board, map 0, taking over the caller's reference.
  static void set_board_map(values::Map map) {
    if (values::g_maps.count == 0)
      values::g_maps.add(map);
    else
      values::g_maps.set(0, map);
    values::ValueTraits<values::Map>::release(map);
  }

  // Releases the board the window showed: its layers, its sprite lists and
  // the sprite and map buffers.
  static void release_board() {
    board::board_release();
    board::sprite_lists_clear();
    values::g_sprites.destroy();
    values::g_maps.destroy();
  }

  // Lets the window system's events for the window arrive.
  static void settle() {
    for (int i = 0; i < 4; ++i) platform::events_dispatch();
  }
};

// The main function of the test program.
inline std::function<void()> g_main_function;

inline void call_main_function() { g_main_function(); }

// Runs body as the program's main function. The one-item program stands in
// for the compiler's code array only while it runs: the array, which the
// compiler keeps and grows, is put back afterwards, so that a later compile in
// the same process appends to it and not past the end of this one.
inline void run_program(std::function<void()> body) {
  static engine::ExecItem program[1];
  program[0] = {engine::any(call_main_function), 0, 0, 0};
  engine::ExecItem* const compiled = engine::code;
  const int32_t compiled_count = engine::code_count;
  const int32_t compiled_main = engine::main_call_index;
  engine::code = program;
  engine::code_count = 1;
  engine::main_call_index = 0;
  g_main_function = std::move(body);
  engine::run_loop();
  engine::code = compiled;
  engine::code_count = compiled_count;
  engine::main_call_index = compiled_main;
}

// What a loop does after each iteration: every 50 iterations it lets the
// pump handle a due timer message.
inline void loop_yield() {
  if (--engine::loop_counter > 0) return;
  engine::loop_counter = engine::kLoopIterations;
  if (engine::run_loop_timer_due()) engine::run_loop_pump(false);
}
