// The mouse as programs see it: its position in board units, y counted
// upwards, the buttons held, and the clicks and double clicks that wait
// until the program reads them. Window events and input scripts feed it
// during the message pump; after each pump pass the position is brought
// up to date.
#pragma once

#include <cstdint>

namespace input {

// The position before any is known.
constexpr int32_t kMouseUnknown = -100000;

struct MouseState {
  // Pixels: on the screen, and in the client area of the current window.
  int32_t screen_x = kMouseUnknown;
  int32_t screen_y = kMouseUnknown;
  int32_t client_x = kMouseUnknown;
  int32_t client_y = kMouseUnknown;
  // A mouse message gave the position since the last tick.
  bool from_message = false;
  uint8_t left_held = 0, left_click = 0, left_double_click = 0;
  uint8_t right_held = 0, right_click = 0, right_double_click = 0;
  // mouse_x and mouse_y: board units of 32 pixels of the unscaled board.
  double x = 0;
  double y = 0;
};

extern MouseState g_mouse;

void mouse_reset();

// Where the board lies in the main window's client area as it is shown.
// The board display supplies it; until it does, the board is the client
// area at zoom 1.
struct BoardFrame {
  int32_t left = 0;  // client pixels of the board's top left corner
  int32_t top = 0;
  int32_t width = 0;  // the scaled board's size in pixels
  int32_t height = 0;
  double zoom = 1.0;
  bool full_screen = false;
};
void mouse_set_board_frame_source(BoardFrame (*source)());
BoardFrame board_frame();

// A point of the client area in unscaled board pixels, y counted upwards,
// rounded to the nearest pixel; in full-screen mode the point is first
// clamped to the board.
struct BoardPixel {
  int32_t x;
  int32_t y;
};
BoardPixel board_pixel(int32_t client_x, int32_t client_y, const BoardFrame& frame);

// The client pixel at a position in board units of the shown board (the
// position mouse_x and mouse_y then give back), for input scripts.
void client_pixel_of(double board_x, double board_y, int32_t& client_x, int32_t& client_y);

enum class MouseAction : uint8_t { move, press, release, double_click };
enum class MouseButton : uint8_t { none, left, right, other };

// A mouse event in a client area.
struct MouseMessage {
  MouseAction action = MouseAction::move;
  MouseButton button = MouseButton::none;
  bool left_held = false;  // after the event
  bool right_held = false;
  int32_t screen_x = 0;
  int32_t screen_y = 0;
  int32_t client_x = 0;  // in the current window's client area
  int32_t client_y = 0;
};
void mouse_message(const MouseMessage& message);

// The tick: the position is no longer one from a message.
void mouse_age();

// After a pump pass: the position from the system's cursor when no message
// gave one, then mouse_x and mouse_y.
void mouse_refresh();

// Where the system's cursor is: its screen position and that position in
// the current window's client area. Without a source (headless runs, input
// scripts, tests) the position last given by a message stays.
using CursorPositionSource = bool (*)(int32_t& screen_x, int32_t& screen_y, int32_t& client_x,
                                      int32_t& client_y);
void mouse_set_cursor_position_source(CursorPositionSource source);

}  // namespace input
