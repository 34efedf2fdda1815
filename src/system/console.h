// Console mode: the program writes texts to standard output and standard
// error and reads lines from standard input, converted between the current
// code page and UTF-8, the terminal's encoding. While it is on, the main
// window stays hidden (ui/main_window.h switches the mode) and the caption
// is shown as the terminal's title.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace sys {

struct ConsoleState {
  bool mode = false;
  // The standard streams, asked for when console mode first goes on; -1 for
  // one the process was started without.
  bool streams_known = false;
  int input = -1;
  int output = -1;
  int error = -1;
  // The main window's caption, the terminal's title in console mode; null
  // until the main window gives one.
  values::Text title = nullptr;
  // Standard output is a file or a pipe, not a terminal: its bytes are
  // gathered and written in large pieces (see console_flush).
  bool output_buffered = false;
};

extern ConsoleState g_console;

// Longest line that one read delivers, in bytes as they arrive.
constexpr int32_t kConsoleReadLimit = 8191;

// The identifier of the console command and function.
constexpr int32_t kConsoleId = 576;

// Console mode on: the standard streams are found when it first goes on, a
// reader that goes away no longer ends the process, and the title is shown.
void console_mode_on();

// Console mode off.
void console_mode_off();

// Writes a text to a stream without adding a line end; only in console mode.
void console_write(int stream, values::Text text);

// Bytes gathered for standard output, at most this many at a time.
constexpr int32_t kConsoleOutputBuffer = 8192;

// Writes what is gathered for standard output. Called at every tick (so
// before every wait, and at least 18 times a second while a program
// computes) and before anything that lets another reader or writer see the
// streams: a read of the console, a write to standard error, the start of
// an external program, a message of the run-time's own, the end of the
// process.
void console_flush();

// The same from a handler of a signal that ends the process: only
// async-signal-safe calls.
void console_flush_at_signal();

// One line from standard input without its line end; empty outside console
// mode, at the end of the input, or when reading fails before any byte.
values::Text console_read_line();

// Takes the caption as the title and shows it, when in console mode and
// standard output is a terminal.
void console_set_title(values::Text caption);

// Shows the title again, when in console mode and standard output is a
// terminal (a program started from the console may have changed it).
void console_show_title();

// Console mode off, no title, nothing gathered, the standard streams not looked for: the state
// before the first console command (tests start each from it).
void console_reset();

// Registers the console function, console_out, console_err and console_in.
void register_console_translations();

}  // namespace sys
