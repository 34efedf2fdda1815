// The window commands and functions of programs (ui/controls.h does the
// work).
#pragma once

namespace ui {

// Registers the commands and functions of program windows and controls, and
// the procedure that the controls report to.
void register_window_translations();

}  // namespace ui
