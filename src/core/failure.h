// How the run-time reports a failure that ends it or that a caller must
// show: the process's exit codes of start-up, and the one-line reason.
#pragma once

namespace core {

// The exit codes that start-up gives a run that cannot go on; any other
// code is the program's return code.
enum ExitCode : int {
  // A bad command line, the colour table missing or damaged, the program
  // image not found, unreadable or damaged.
  kExitCannotStart = 251,
  kExitOutOfMemory = 253,
};

// The reason of a failure as one line of text, without a line end, for the
// caller to print or show as it is.
struct Problem {
  char text[160] = {};
};

// Writes the reason by a printf format (cut to fit) and returns false, so
// that a failing check can end with `return fail(problem, ...)`.
bool fail(Problem& problem, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace core
