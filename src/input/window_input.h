// The keyboard, mouse and focus events of the run-time's windows, as the
// platform layer hands them over during the message pump: each is recorded
// in the keyboard and mouse state before its window gets it, and a few keys
// are kept from the window (those that would open a menu, and Alt+Enter).
#pragma once

#include <cstdint>

#include "platform/input_events.h"

namespace input {

// Starts taking the windows' events, and the mouse position from the
// system's cursor between them (unless an input script is loaded, whose
// mouse stays where the script puts it). Headless runs do without: nobody
// can type into a window that is not on a screen, and their input comes
// from an input script alone.
void window_input_connect();

// The steps for each kind of event. A key's result: whether the window is
// not to get it.
bool window_key(const platform::KeyInput& key);
void window_mouse(const platform::MouseInput& mouse);
void window_focus(int32_t window, bool gained);

}  // namespace input
