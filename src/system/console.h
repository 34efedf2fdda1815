// Console mode: the program writes texts to standard output and standard
// error and reads lines from standard input, converted between the current
// code page and UTF-8, the terminal's encoding. While it is on, the main
// window stays hidden and the caption is shown as the terminal's title.
#pragma once

#include <cstdint>

#include "values/text.h"

struct ConsoleState {
  bool mode = false;
  // The standard streams, asked for when console mode first goes on; -1 for
  // one the process was started without.
  bool streams_known = false;
  int input = -1;
  int output = -1;
  int error = -1;
};

extern ConsoleState g_console;

// Longest line that one read delivers, in bytes as they arrive.
constexpr int32_t kConsoleReadLimit = 8191;

// The console command: switches console mode on or off.
void console_toggle();

// Writes a text to a stream without adding a line end; only in console mode.
void console_write(int stream, Text text);

// One line from standard input without its line end; empty outside console
// mode, at the end of the input, or when reading fails before any byte.
Text console_read_line();

// Sets the terminal's title to the displayed caption, when in console mode
// and standard output is a terminal.
void console_set_title();

// Registers console, console_out, console_err and console_in.
void register_console_translations();
