// Starting other programs from a command text, as programs written for
// Windows give it: a program name followed by its arguments on one line.
//
// A command runs so:
// * a drive letter and a colon ("D:") makes that drive current, and "cd"
//   (any case) followed by a space, tab, full stop or backslash makes the
//   rest, trimmed, the current directory; both give 0, or 1 with the file
//   error flag set when the directory does not exist. These forms are taken
//   before a program is looked for: no program could change the run-time's
//   own directory, and a Linux "cd" program (some systems have one) would
//   otherwise be started in vain.
// * a command that starts with a command of the Windows interpreter ("echo",
//   "dir", "copy" ...) goes to the shell (below) even when a Linux program
//   has that name, so that its redirections and pipes work as they did;
// * otherwise, when the first word names a program, it is started with the
//   rest of the line split into arguments by the Windows quoting rules
//   (command_split); no shell sees the text.
// * anything else runs through /bin/sh -c, which takes the place of the
//   Windows command interpreter; when even that cannot start, the file error
//   flag is set and the result is 1.
//
// Program names: the first word ends at a space or tab, or is enclosed in
// double quotes; an unquoted name with spaces ("C:\Program Files\x\y.exe a")
// is found, as on Windows, by trying the text up to each space in turn. A
// name with a backslash, slash or drive colon is a path, mapped through the
// path mapping (case ignored); a bare name is looked for in the program's
// own directory, the current directory and then the directories of PATH,
// letter case ignored in each. The file must be an executable regular file.
// A name ending in ".exe" (any case) for which no such file exists finds the
// same name without the suffix, which is how Linux programs are called; no
// suffix is added to names that have none.
//
// Standard streams and detachment, as a console program started on Windows:
// a program that is waited for shares the run-time's standard input, output
// and error (the console, in console mode); one that is not waited for is
// detached: its streams are /dev/null and it runs in a session of its own,
// so a Ctrl+C at the terminal does not reach it, and the run-time does not
// have to collect it. No other descriptor of the run-time is passed on, and
// signals start with their default handling.
//
// The exit code of a program that ends normally is its status; one ended by
// a signal gives 128 plus the signal's number, as shells report it.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace sys {

// The result when nothing could be started.
constexpr int32_t kExecNotStarted = 1;

// Runs the command text (current code page) and, when wait is set, waits
// for it to end. Returns the exit code, 0 when not waiting, 0 for an empty
// command and after a drive or directory change. Sets the console title
// again afterwards, since a console program may have changed it.
int32_t external_run(values::Text command, bool wait);

// Arguments taken from a command text by the Windows rules, as NUL-terminated
// strings one after another in one block of the run-time allocator.
struct CommandWords {
  char* bytes = nullptr;
  char** words = nullptr;  // count pointers into bytes, then null
  int32_t count = 0;
};

// Splits n bytes into arguments by the rules of the Windows C run-time:
// spaces and tabs separate arguments outside double quotes; a double quote
// switches quoting; inside quotes two double quotes give one; 2k
// backslashes before a double quote give k backslashes and the quote
// switches, 2k + 1 give k backslashes and a literal double quote; other
// backslashes stand as they are. "" is an empty argument.
CommandWords command_split(const char* chars, int32_t n);

void command_words_release(CommandWords& words);

// Registers exec and exec_wait (command and number).
void register_external_program_translations();

}  // namespace sys
