// The functions of programs over windows and their controls.
#pragma once

namespace ui {

// Registers the window and control functions, declared with their parameters; their handlers
// come with the subject's code (expressions/domain_entries.h).
void register_window_translations();

}  // namespace ui
