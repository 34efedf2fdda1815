// Top-level windows of the run-time's own window class, VorlinProgClass. Each
// carries one extra word, its window number, which the window procedure gets
// with every event; the run-time's window table maps the number to its entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/png.h"

namespace platform {

struct Window;

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Sizes of the frame that the window system puts around a client area.
struct FrameMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// What the window system reports to a window.
enum class WindowEvent : uint8_t {
  close,            // a close request (close box, Alt+F4, window manager)
  moved,            // the outer position changed
  resized,          // the client size changed
  activated,        // the application became the active one
  display_changed,  // the screen's size changed
};

// The procedure of the class. It returns true when it has handled the event,
// false for the event's default course (a close request then closes).
using WindowProcedure = bool (*)(int32_t number, WindowEvent event);

// Installs the procedure of every window of the class; null sends every
// event its default course. The one installed: window_procedure().
void window_set_procedure(WindowProcedure procedure);
WindowProcedure window_procedure();

// The user has dragged an edge of the window to a new outer rectangle (the
// window system has no event while the drag goes on, so this comes with the
// resize that a drag caused). edge: 1 left, 2 right, 3 top, 4 top left,
// 5 top right, 6 bottom, 7 bottom left, 8 bottom right. The procedure may
// change the rectangle; the window is then set to it once the drag has
// settled.
using SizingProcedure = void (*)(int32_t number, Rect& outer, int32_t edge);
void window_set_sizing_procedure(SizingProcedure procedure);
SizingProcedure window_sizing_procedure();

// The dragged edge of a change from one outer rectangle to another: the
// sides that moved, by the codes above; 0 when no side or opposite sides
// moved (a move, or a change the user did not drag).
int32_t window_dragged_edge(const Rect& before, const Rect& after);

// A new top-level window of the class, not visible, with the outer rectangle
// given; its number is -1 until set. Null when the window system has none.
// Setting the title, visibility, focus, rectangle, show state and the
// program windows' properties below does nothing for a null window.
Window* window_create(const char* title_utf8, const Rect& outer);
void window_destroy(Window* window);

void window_set_number(Window* window, int32_t number);
int32_t window_number(const Window* window);

// The class name that the window system knows the window by.
const char* window_class_name(const Window* window);

void window_set_title(Window* window, const char* title_utf8);
void window_set_visible(Window* window, bool visible);
bool window_visible(const Window* window);
void window_focus(Window* window);

// Outer rectangle in screen pixels, and the client area's size.
Rect window_outer_rect(const Window* window);
Rect window_client_rect(const Window* window);
void window_set_outer_rect(Window* window, const Rect& outer);

// The frame around the client area; all 0 while the window system has not
// framed the window yet (before it was first shown) and for a null window.
FrameMargins window_frame_margins(const Window* window);

// Queues a close request, as the close box does; it reaches the window
// procedure when events are dispatched.
void window_request_close(Window* window);

// ---- Windows of the program ---------------------------------------------------

// Makes the window one that the owner owns: it stays above the owner and
// goes with it. Call before the window is first shown.
void window_set_owner(Window* window, Window* owner);

// A disabled window takes no keys, mouse or close requests from the user;
// it looks as it did, as do its controls.
void window_set_enabled(Window* window, bool enabled);
bool window_enabled(const Window* window);

// The frame's parts: a title bar, a border, a border that sizes the window
// (with buttons to maximize and minimize it), a close box, and whether the
// window stays above all others.
struct WindowFrame {
  bool caption_bar = true;
  bool border = true;
  bool resizable = true;
  bool close_box = true;
  bool topmost = false;
};
void window_set_frame(Window* window, const WindowFrame& frame);

// The window's icon: width x height pixels 0xAARRGGBB, rows from the top.
void window_set_icon(Window* window, const uint32_t* pixels, int32_t width, int32_t height);

// The colour reference that the client area's picture is filled with, now
// and wherever the window grows.
void window_set_background(Window* window, uint32_t colour);

// Normal, maximized or minimized.
enum class ShowState : uint8_t { normal, maximized, minimized };
ShowState window_show_state(const Window* window);
void window_set_show_state(Window* window, ShowState state);

// The outer rectangle the window has when it is neither maximized nor
// minimized. Setting it moves and sizes a normal (or hidden) window at once;
// a maximized or minimized one takes it when it is restored.
Rect window_normal_rect(const Window* window);
void window_set_normal_rect(Window* window, const Rect& outer);

// ---- The client area's picture ----------------------------------------------
//
// Each window keeps the picture of its client area: what the run-time drew
// into it stays there, and the window system's requests to paint are served
// from it, never by asking the run-time again. On a screen with more than
// one device pixel per pixel the picture is enlarged pixel by pixel, sharp.

// Converts width x height palette indices (row r from the top at rows[r],
// its column i at rows[r][columns[i]], or at rows[r][i] when columns is
// null) through colours (256 entries 0xFFRRGGBB) into the picture at
// (x, y), clipped to the client area, and repaints that rectangle. A row
// given by the same pointer as the row before is copied from what that one
// became.
void window_draw_indices(Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint8_t* const* rows, const int32_t* columns,
                         const uint32_t* colours);

// Fills a rectangle of the picture with a colour reference 0x00BBGGRR.
void window_fill(Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t colour);

// The client area as it is displayed (picture and status bar), rendered
// as a screen with device_pixel_ratio device pixels per pixel shows it:
// ratio times the client size, rows from the top.
bool window_render(const Window* window, double device_pixel_ratio, RgbaImage& image);

// The client area as it is displayed at one pixel per pixel, written as a
// PNG file. False when it cannot be written.
bool window_save_client_png(const Window* window, const char* path);

// ---- Full-screen mode ---------------------------------------------------------
//
// There are no 8-bit display modes to switch to, so a mode is emulated: the
// window takes the window system's full-screen state (its screen, no frame,
// above the others), and its client area becomes a picture of the mode's
// size, shown scaled by the largest factor that fits, its aspect kept, with
// black around it. window_client_rect and window_save_client_png then give
// the mode's picture.
void window_enter_full_screen(Window* window, int32_t mode_width, int32_t mode_height);
// Back to a framed window, maximized or normal, with the normal rectangle it
// had before.
void window_leave_full_screen(Window* window, bool maximized);
bool window_full_screen(const Window* window);

// The screen the window is on, in screen pixels.
Rect window_screen_rect(const Window* window);

// The client area's top-left corner on the screen.
void window_client_origin(const Window* window, int32_t& x, int32_t& y);

// What the client area shows: width x height pixels from (x, y) as
// 0x00RRGGBB, rows from the top, black outside the client area.
void window_read_client(const Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t* pixels);

// ---- The status bar ------------------------------------------------------------
//
// A bar along the bottom of the client area with one text and a size grip;
// hidden at first. Its height counts in the client area.
void window_status_set_visible(Window* window, bool visible);
bool window_status_visible(const Window* window);
void window_status_set_text(Window* window, const char* text_utf8);
// Its height in pixels (also while it is hidden).
int32_t window_status_height(const Window* window);

// Work area (the screen without panels) and whole screen, in pixels.
struct ScreenMetrics {
  int32_t work_width = 0;
  int32_t work_height = 0;
  int32_t screen_width = 0;
  int32_t screen_height = 0;
};
ScreenMetrics screen_metrics();

// The system's colours for control text and faces and for text and the
// background of edit fields, as colour references 0x00BBGGRR.
struct SystemColours {
  uint32_t button_text = 0;
  uint32_t button_face = 0;
  uint32_t window_text = 0;
  uint32_t window_background = 0;
};
SystemColours system_colours();

}  // namespace platform
