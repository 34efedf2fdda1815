// Top-level windows of the run-time's own window class, VorlinProgClass. Each
// carries one extra word, its window number, which the window procedure gets
// with every event; the run-time's window table maps the number to its entry.
#pragma once

#include <cstdint>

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
  close,    // a close request (close box, Alt+F4, window manager)
  moved,    // the outer position changed
  resized,  // the client size changed
};

// The procedure of the class. It returns true when it has handled the event,
// false for the event's default course (a close request then closes).
using WindowProcedure = bool (*)(int32_t number, WindowEvent event);

// Installs the procedure of every window of the class; null sends every
// event its default course.
void window_set_procedure(WindowProcedure procedure);

// A new top-level window of the class, not visible, with the outer rectangle
// given; its number is -1 until set. Null when the window system has none.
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
