#include "input/window_input.h"

#include "input/cursor_regions.h"
#include "input/dialog_keys.h"
#include "input/input_script.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/qt_keys.h"
#include "ui/controls.h"
#include "ui/main_window.h"

using namespace platform;
using namespace ui;

namespace input {

namespace {

// The Delete key makes no character, though the window system gives it one.
constexpr int32_t kDeleteCode = 46;

MouseAction action_of(platform::MouseInputKind kind) {
  switch (kind) {
    case platform::MouseInputKind::press:
      return MouseAction::press;
    case platform::MouseInputKind::release:
      return MouseAction::release;
    case platform::MouseInputKind::double_click:
      return MouseAction::double_click;
    case platform::MouseInputKind::move:
      break;
  }
  return MouseAction::move;
}

MouseButton button_of(platform::MouseInputButton button) {
  switch (button) {
    case platform::MouseInputButton::left:
      return MouseButton::left;
    case platform::MouseInputButton::right:
      return MouseButton::right;
    case platform::MouseInputButton::other:
      return MouseButton::other;
    case platform::MouseInputButton::none:
      break;
  }
  return MouseButton::none;
}

// The system's cursor in the current window's client area.
bool system_cursor(int32_t& screen_x, int32_t& screen_y, int32_t& client_x, int32_t& client_y) {
  if (!platform::cursor_position(screen_x, screen_y)) return false;
  client_x = screen_x;
  client_y = screen_y;
  return platform::window_screen_to_client(g_main_window.current_window, client_x, client_y);
}

const platform::InputSink kSink = {window_key, window_mouse, window_focus};

}  // namespace

void window_input_connect() {
  // The mouse of an input script stays where the script put it between its
  // events; the system's cursor would take it back at every tick.
  if (platform::input_events_set_sink(&kSink) && !script_loaded())
    mouse_set_cursor_position_source(system_cursor);
}

bool window_key(const platform::KeyInput& key) {
  // Under X11 a held key repeats as releases and presses; only the presses
  // count, so that the key stays held.
  if (!key.press && key.auto_repeat) return false;
  if (key.caps_lock >= 0) keyboard_set_system_lock(kCapsLock, key.caps_lock);
  if (key.num_lock >= 0) keyboard_set_system_lock(kNumLock, key.num_lock);
  const int32_t code = key_code({key.qt_key, key.modifiers, key.native_scan_code});
  const bool system =
      (key.modifiers & qt::kAltModifier) != 0 && (key.modifiers & qt::kControlModifier) == 0;
  bool kept = false;
  if (code != 0)
    kept = key.press ? keyboard_key_down(code, system, key.auto_repeat)
                     : keyboard_key_up(code, key.shift_down);
  // While another window or the controls are in charge, the keys go on to
  // them, but for those that move between them.
  const bool in_charge = main_window_in_charge();
  const bool navigated = !in_charge && key.press && code != 0 && dialog_key(code);
  if (key.press && !kept && !navigated && code != kDeleteCode)
    keyboard_type_utf8(key.text, key.text_length);
  return in_charge ? kept : navigated;
}

void window_mouse(const platform::MouseInput& mouse) {
  MouseMessage message;
  message.action = action_of(mouse.kind);
  message.button = button_of(mouse.button);
  message.left_held = mouse.left_held;
  message.right_held = mouse.right_held;
  message.screen_x = mouse.screen_x;
  message.screen_y = mouse.screen_y;
  message.client_x = mouse.x;
  message.client_y = mouse.y;
  const int32_t current = g_main_window.current_window;
  if (mouse.window != current) {
    int32_t x = mouse.screen_x, y = mouse.screen_y;
    if (platform::window_screen_to_client(current, x, y)) {
      message.client_x = x;
      message.client_y = y;
    }
  }
  mouse_message(message);
  if (mouse.window == 0) cursor_update();
}

void window_focus(int32_t window, bool gained) {
  if (window == 0) keyboard_focus_changed();
  if (gained) ui::window_focused(window);
}

}  // namespace input
