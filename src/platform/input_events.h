// Keyboard, mouse and focus events of the run-time's windows, reduced to
// plain values, and the mouse cursor. An event filter on the application
// sees every such event of a window of the run-time's class once, at the
// window as a whole (whichever control inside has the focus), and hands it
// to the sink before the window gets it.
#pragma once

#include <cstdint>

namespace platform {

// The name of the Qt property that carries a window's number.
constexpr char kWindowNumberProperty[] = "vorlinWindowNumber";
// Set on windows that take no input from the user (window_set_enabled).
constexpr char kWindowDisabledProperty[] = "vorlinWindowDisabled";

struct KeyInput {
  int32_t window = -1;  // number of the window the key went to
  bool press = false;   // else a release
  bool auto_repeat = false;
  int32_t qt_key = 0;
  uint32_t modifiers = 0;  // Qt's modifier bits, the keypad flag among them
  uint32_t native_scan_code = 0;
  // Caps Lock and Num Lock as the window system reported them with the key
  // (their state before it): 1 on, 0 off, -1 not reported.
  int8_t caps_lock = -1;
  int8_t num_lock = -1;
  // For releases: whether the window system still sees a Shift key held.
  bool shift_down = false;
  const char* text = "";  // the typed text in UTF-8
  int32_t text_length = 0;
};

enum class MouseInputKind : uint8_t { move, press, release, double_click };
enum class MouseInputButton : uint8_t { none, left, right, other };

struct MouseInput {
  int32_t window = -1;
  MouseInputKind kind = MouseInputKind::move;
  MouseInputButton button = MouseInputButton::none;
  bool left_held = false;  // after the event
  bool right_held = false;
  int32_t x = 0;  // client pixels of the window
  int32_t y = 0;
  int32_t screen_x = 0;
  int32_t screen_y = 0;
};

struct InputSink {
  bool (*key)(const KeyInput& key);  // true: the window does not get the key
  void (*mouse)(const MouseInput& mouse);
  void (*focus)(int32_t window, bool gained);
};

// Starts handing events to the sink (null: stops). The application must
// exist; false when it does not.
bool input_events_set_sink(const InputSink* sink);

// The mouse cursor's position on the screen; false without a display.
bool cursor_position(int32_t& screen_x, int32_t& screen_y);

// A screen position in the client area of the window with that number;
// false when there is no such window.
bool window_screen_to_client(int32_t window, int32_t& x, int32_t& y);

// A 32 x 32 cursor from two planes of 32 rows of 4 bytes, top row first,
// the first pixel in bit 7: mask 1 and colour 0 transparent, mask 0 white
// or black by the colour bit, mask 1 and colour 1 the inverted screen (shown
// black, as the window system cannot invert under a cursor). Null without
// an application.
void* cursor_create(const uint8_t* mask, const uint8_t* colour, int32_t hot_x, int32_t hot_y);
void cursor_destroy(void* cursor);

// Shows a cursor (from cursor_create; null: the standard arrow) over the
// window with that number.
void window_set_cursor(int32_t window, void* cursor);

// Hides the mouse cursor over all windows of the run-time, or shows it.
void cursor_set_hidden(bool hidden);

}  // namespace platform
