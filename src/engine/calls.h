// Calls of user functions: the call rule of every result kind, the call
// handlers with their prologue (locals pushed onto the ends of the value
// buffers) and epilogue (locals dropped), and the self-call.
#pragma once

#include "engine/exec.h"

namespace engine {

// Compiles the command call of the main function (definition root 0 of
// LOCAL) without call-site arguments; false when it cannot be compiled.
bool compile_main_call();

// True for the handlers whose data1 holds a PROGRAM body index until the
// compiler resolves it to the body's code index.
bool is_call_handler(AnyHandler handler);

void register_call_translations();

}  // namespace engine
