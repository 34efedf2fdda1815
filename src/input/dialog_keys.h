// The keyboard in dialog mode and in the program's windows: Tab and
// Shift+Tab go from tab stop to tab stop, the arrows from button to button
// and within radio groups, Enter presses a button (the focused one, else the
// default one), Esc raises the Esc item's event, and Ctrl+F and F3 find in
// rich-text edits.
#pragma once

#include <cstdint>

namespace input {

// A key press (its key code, after the keyboard has recorded it) while the
// controls or a program window have the keys; Shift, Ctrl and Alt are read
// from the keys held. True when the key is kept from the controls.
bool dialog_key(int32_t code);

}  // namespace input
