// The stack that programs run on. Programs nest handler calls as deep as
// their trees and their recursion go (the call-depth budget allows 200 nested
// calls of a body of any depth), so the run-time gives them a stack well
// beyond the usual 8 MB, and a user-function call is refused like an
// exhausted budget when the stack is nearly full, instead of the process
// overflowing it.
#pragma once

namespace core {

// Raises the soft stack limit of the main thread (to 64 MB, or the hard
// limit when lower) and records how low the stack of the calling thread may
// go. Before it, stack_limit_nearly_full() is always false.
void stack_limit_start();

// Runs entry(argc, argv) with a stack of 64 MB and the floor set for it: on
// the main thread when its stack limit lets it grow so far, else, when a
// hard limit keeps it smaller (as in some containers), on a thread of the
// run-time's own with a stack of that size while the main thread waits.
// Programs then nest as deep under any limit. Returns entry's result.
int stack_limit_run(int (*entry)(int argc, char** argv), int argc, char** argv);

extern const char* g_stack_floor;

// True when less than a safety margin of the stack is left below the caller.
inline bool stack_limit_nearly_full() {
  return static_cast<const char*>(__builtin_frame_address(0)) < g_stack_floor;
}

}  // namespace core
