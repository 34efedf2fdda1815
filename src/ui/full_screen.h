// Full-screen mode of the main window, emulated (ui/display_modes.h): the
// board is fitted into the display mode that holds it, in steps of 1/4, and
// that picture fills the window's screen as far as its aspect allows.
#pragma once

#include <cstdint>

#include "platform/window.h"
#include "ui/display_modes.h"

namespace ui {

struct FullScreenState {
  bool on = false;
  DisplayMode mode;
  // The main window as it was when the mode began, restored when it ends
  // (the window system keeps its rectangle).
  bool was_maximized = false;
  bool status_was_visible = false;
};

extern FullScreenState g_full_screen;

// The size of the screen full-screen mode covers: the main window's screen,
// or in headless runs the fixed client size (so that the modes do not depend
// on the machine).
DisplayMode full_screen_screen_size();

// Switches full-screen mode on. Nothing happens when it is on already, when
// no mode fits the screen, in dialog mode, or when the current window is not
// the main window.
void full_screen_on();

// Back to the window exactly as it was (position, size, maximized, status
// bar); nothing when the mode is off. The end of the run, new windows and
// controls, and dialogs switch the mode off.
void full_screen_off();

void full_screen_toggle();

// The board map has been replaced: another mode when the new board needs
// one (the caller fits the board afterwards).
void full_screen_board_changed();

// Registers full_screen (the toggle, the switch with a logic parameter and
// the flag) and the end of the mode with the end of the run.
void register_full_screen_translations();

}  // namespace ui
