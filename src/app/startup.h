// The process entry: start-up in its fixed order, the run, and shutdown;
// the language switch of running programs.
#pragma once

#include <cstdint>

#include "core/failure.h"
#include "core/run_options.h"
#include "input/mouse.h"

namespace app {

// What the command line asks for.
struct StartRequest {
  const char* image_path = nullptr;  // file that holds the program image
  bool carried = false;              // the running executable carries the image
  int program_argc = 0;              // the program's words; word 0 names the program
  char** program_argv = nullptr;
  const char* language = nullptr;  // value of --language, or null
  core::RunOptions options;
  bool help = false;
  core::Problem error;  // set when the command line is not understood
};

// Reads the command line. An executable at self_path that carries its own
// image runs that image and hands the program all its arguments; otherwise
// the options come first, then PROGRAM and the program's arguments ("--"
// ends the options). False with request.error set on a bad command line.
bool parse_command_line(int argc, char** argv, const char* self_path, StartRequest& request);

// The board as it is shown, which mouse positions are taken on; start-up
// (and the fuzz target that runs programs) gives it to the mouse.
input::BoardFrame shown_board_frame();

// Starts the run-time, runs the program and ends the process.
int vorlin_main(int argc, char** argv);

// Ends the process: releases the heap at once and exits with code.
[[noreturn]] void shutdown(int code);

// Layout names that keyboard-layout activation tries, in order: the language
// id as 8 hexadecimal digits, then id + 1024, + 2048, ... while below 7168.
struct KeyboardLayoutNames {
  int32_t count = 0;
  char names[8][9] = {};
};

// Linux has no per-process keyboard layouts, so this only yields the names
// that would be tried, and changes nothing.
KeyboardLayoutNames activate_keyboard_layout();

// The language command: the row of the language id (the start-up language
// when no row has it) becomes current, and every text still equal to a
// program text is replaced by its text in the new language.
void language_switch(int32_t id);

}  // namespace app
