// Variables, lists and the value kinds' defaults, as the rest of the engine
// uses them.
#pragma once

#include <cstdint>

#include "engine/exec.h"
#include "values/value_buffer.h"

namespace engine {

// Index use of a list element: returns the current index, then advances it
// by the step, wrapped into 0 .. size - 1.
int32_t advance_list_index(ListDescriptor& d);

// The read handler of a kind's global variables (data1 = buffer index).
AnyHandler global_read_handler(ResultKind kind);

void register_variable_translations();

}  // namespace engine
