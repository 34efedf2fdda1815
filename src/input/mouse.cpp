#include "input/mouse.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/params.h"
#include "ui/main_window.h"
#include "ui/window_table.h"

using namespace engine;
using namespace ui;

namespace input {

MouseState g_mouse;

namespace {

BoardFrame (*g_frame_source)() = nullptr;
CursorPositionSource g_cursor_source = nullptr;

int32_t current_client_height() {
  const WindowItem* item = window_item(g_main_window.current_window);
  return item ? item->client_height : 0;
}

// A zoom that cannot scale anything is taken as 1, so that positions stay
// finite.
double usable_zoom(double zoom) { return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0; }

int32_t to_pixel(double value) {
  return static_cast<int32_t>(std::nearbyint(std::clamp(value, -1e9, 1e9)));
}

// The inputs of the mouse position in board units while the main window is
// in charge, and that position.
struct BoardUnits {
  int32_t client_x, client_y, left, top, height;
  uint64_t zoom_bits;
  double x = 0, y = 0;
  bool valid = false;
  bool operator==(const BoardUnits& o) const {
    return client_x == o.client_x && client_y == o.client_y && left == o.left && top == o.top &&
           height == o.height && zoom_bits == o.zoom_bits;
  }
};

}  // namespace

void mouse_reset() { g_mouse = MouseState{}; }

void mouse_set_board_frame_source(BoardFrame (*source)()) { g_frame_source = source; }

BoardFrame board_frame() {
  if (g_frame_source) return g_frame_source();
  BoardFrame frame;
  frame.width = g_main_window.board_width;
  frame.height = g_main_window.board_height;
  return frame;
}

BoardPixel board_pixel(int32_t client_x, int32_t client_y, const BoardFrame& frame) {
  if (frame.full_screen) {
    client_x = std::clamp(client_x, frame.left, frame.left + std::max(frame.width, 1) - 1);
    client_y = std::clamp(client_y, frame.top + 1, frame.top + std::max(frame.height, 1));
  }
  const double zoom = usable_zoom(frame.zoom);
  return {round_to_int((client_x - frame.left) / zoom),
          round_to_int((static_cast<double>(frame.top) + frame.height - client_y) / zoom)};
}

void client_pixel_of(double board_x, double board_y, int32_t& client_x, int32_t& client_y) {
  if (!main_window_in_charge()) {
    client_x = to_pixel(board_x * 32);
    client_y = to_pixel(current_client_height() - 1 - board_y * 32);
    return;
  }
  const BoardFrame frame = board_frame();
  const double zoom = usable_zoom(frame.zoom);
  client_x = to_pixel(frame.left + board_x * 32 * zoom);
  client_y = to_pixel(static_cast<double>(frame.top) + frame.height - 1 - board_y * 32 * zoom);
}

void mouse_message(const MouseMessage& message) {
  MouseState& m = g_mouse;
  const bool double_click = message.action == MouseAction::double_click;
  if (message.action == MouseAction::press || double_click) {
    if (message.button == MouseButton::left) {
      m.left_click = 1;
      if (double_click) m.left_double_click = 1;
    } else if (message.button == MouseButton::right) {
      m.right_click = 1;
      if (double_click) m.right_double_click = 1;
    }
  }
  m.left_held = message.left_held;
  m.right_held = message.right_held;
  m.screen_x = message.screen_x;
  m.screen_y = message.screen_y;
  m.client_x = message.client_x;
  m.client_y = message.client_y;
  m.from_message = true;
}

void mouse_age() { g_mouse.from_message = false; }

void mouse_refresh() {
  MouseState& m = g_mouse;
  if (!m.from_message && g_cursor_source) {
    int32_t sx, sy, cx, cy;
    if (g_cursor_source(sx, sy, cx, cy)) {
      m.screen_x = sx;
      m.screen_y = sy;
      m.client_x = cx;
      m.client_y = cy;
    }
  }
  if (!main_window_in_charge()) {
    m.x = m.client_x / 32.0;
    m.y = (static_cast<double>(current_client_height()) - m.client_y - 1) / 32.0;
    return;
  }
  const BoardFrame frame = board_frame();
  // Every pump pass ends here, so in virtual time once per periodic check of
  // a loop that computes; the position and the board mostly stay put, and
  // the divisions are then skipped. The units are a function of the inputs
  // kept, so the kept result is the one they would give.
  static BoardUnits kept;
  const BoardUnits now{m.client_x,
                       m.client_y,
                       frame.left,
                       frame.top,
                       frame.height,
                       std::bit_cast<uint64_t>(frame.zoom),
                       0,
                       0,
                       false};
  if (!kept.valid || !(now == kept)) {
    const double zoom = usable_zoom(frame.zoom);
    kept = now;
    kept.x = (static_cast<double>(m.client_x) - frame.left) / zoom / 32;
    kept.y = (static_cast<double>(frame.top) + frame.height - m.client_y - 1) / zoom / 32;
    kept.valid = true;
  }
  m.x = kept.x;
  m.y = kept.y;
}

void mouse_set_cursor_position_source(CursorPositionSource source) { g_cursor_source = source; }

}  // namespace input
