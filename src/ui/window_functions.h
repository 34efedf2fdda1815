// The window commands and functions of programs (ui/controls.h does the
// work).
#pragma once

namespace ui {

// Registers the commands and functions of program windows and controls (the
// procedure that the controls report to is installed with the main window's
// system window).
void register_window_translations();

}  // namespace ui
