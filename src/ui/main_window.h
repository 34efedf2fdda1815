// The main window: window table entry 0, a top-level window of the run-time's
// class that carries the board and the caption. Start-up creates its entry
// hidden; it is shown only when something is to be drawn on it, so a program
// that only uses the console never shows it. Its system window is made on
// first need (shown, a screenshot, a control, a dialog, a property that only
// the window system knows): until then the entry's records hold what the
// window would report, so a program that never shows a window never starts
// the windowing application in a headless run. Closing it (with may-close
// set) posts the quit message, which ends the program.
#pragma once

#include <cstdint>

#include "platform/window.h"
#include "values/text.h"

namespace ui {

struct WindowItem;

struct MainWindowState {
  bool shown = false;
  // Set by main_window_create: entry 0's system window is made on first need
  // (main_window_native). Off in a table set up without one.
  bool native_on_need = false;
  // Set by main_window_create in a headless run without a screenshot, where
  // nothing reads the window system: showing the main window before its
  // system window is needed then only sets the records, as a shown offscreen
  // window reports them, and the system window made later is shown as it
  // would have been then (main_window_native).
  bool show_in_records = false;
  // The window has been shown in the records only; unframed is its
  // rectangle before that first show, which its system window is made with.
  bool shown_in_records = false;
  platform::Rect unframed;
  // Set while the system window of a window shown in the records is shown
  // late: its moves and resizes change nothing, since the records already
  // hold what they would have and the board was fitted when it was shown.
  bool showing_late = false;
  // The top-level window that new controls go into and whose client area
  // mouse positions refer to.
  int32_t current_window = 0;
  // True while the main window holds controls: the board is not drawn and
  // mouse positions are not board positions.
  bool dialog_mode = false;
  // Set when a close is asked of a window whose may-close flag is off.
  bool close_request = false;
  // The caption in the title bar (and console title), and the one the
  // program has set, applied at the next board redraw.
  values::Text displayed_caption = nullptr;
  values::Text pending_caption = nullptr;
  bool caption_pending = false;
  // The status bar's text, and the one the program has set, likewise.
  values::Text displayed_status = nullptr;
  values::Text pending_status = nullptr;
  bool status_pending = false;
  // The board fills a display mode of the screen instead of the window.
  bool full_screen = false;
  platform::SystemColours colours;
  // Read at start-up.
  platform::ScreenMetrics screen;
  // Centre of the main window's last known outer rectangle; at first the
  // centre of the work area.
  int32_t centre_x = 0;
  int32_t centre_y = 0;
  // Board scale when the window was last neither maximized, minimized nor
  // full-screen.
  double remembered_zoom = 1.0;
  // The client area that the board may use.
  int32_t board_width = 0;
  int32_t board_height = 0;
  // Set while the window is being shown, until the board is fitted and
  // painted into it (board_window_fit).
  bool fit_due = false;
};

extern MainWindowState g_main_window;

// The main window is the current window and holds no controls: keys and the
// mouse are the board's.
inline bool main_window_in_charge() {
  return g_main_window.current_window == 0 && !g_main_window.dialog_mode;
}

// The work area and screen sizes of the run (imaginary and large in
// headless runs), as start-up reads them; full-screen mode replaces them by
// its display mode's size while it lasts.
platform::ScreenMetrics main_window_screen_of_run();

// Makes entry 0 of the window table for the main window, hidden, its
// geometry that of a window not yet framed, its colours the system's. A
// headless run takes the offscreen platform's colours and its imaginary
// screen without starting the windowing application; other runs start it
// here, for the screen's size and colours.
void main_window_create();

// The main window's system window, made now when it is not made yet (which
// starts the windowing application) with the title, rectangle, number and
// procedures the records give; null before main_window_create. A window
// shown in the records only is shown now (and hidden again when it has been
// hidden since), focused as it was, and its picture painted whole from the
// board as last composed, so that it is what showing it at once had made.
platform::Window* main_window_native();

// The system window of a top-level entry; the main window's is made on first
// need as above.
platform::Window* item_system_window(const WindowItem& item);

// The colours that the offscreen platform gives as the system's.
constexpr platform::SystemColours kOffscreenColours = {0x000000, 0xEFEFEF, 0x000000, 0xFFFFFF};

// The frame that the offscreen platform puts around a top-level window once
// it is shown. As the window shows, it reports the frame around its client
// area, which stays where it was; asked later, it reports the frame at the
// place the client area had, the client area moved by the frame's width.
constexpr platform::FrameMargins kOffscreenFrame = {2, 2, 2, 2};

// Shows the window and gives it the focus, once; later calls do nothing.
// The board is fitted to the client area and painted into it as the window
// system first sizes the window, or right after it is shown. With
// show_in_records and no system window yet, only the records are shown (see
// MainWindowState).
void main_window_show();

// The same, the window shown maximized (with the focus) or minimized
// (without it) instead.
void main_window_show_as(platform::ShowState state);

// After the board map was replaced by one of another size: the window is
// sized for the new board around its current centre (a maximized or
// minimized window takes the size when it is restored).
void main_window_refit();

// Hides a shown window and clears the shown flag (console mode).
void main_window_hide();

// The outer rectangle for a board scale: the board's size in pixels as
// client area, limited to the screen, framed, centred on the window centre.
platform::Rect main_window_rect(double zoom);

// Refreshes the stored geometry of a window table entry from its window.
void window_update_layout(int32_t number);

// The caption command: stores the text as the pending caption.
void main_window_set_pending_caption(values::Text caption);

// Applies a pending caption, cut at its first carriage return: title bar,
// entry 0's text and, in console mode, the console title.
void main_window_apply_pending_caption();

// Size snapping while the user drags an edge of window `number` to the
// outer rectangle given: for the main window (not in dialog mode) the
// rectangle is adjusted so that the board's zoom stays on its steps.
void main_window_snap_sizing(int32_t number, platform::Rect& outer, int32_t edge);

// The status_line command: stores the text as the pending status text.
void main_window_set_pending_status(values::Text status);

// Applies a pending status text, cut at its first carriage return: an empty
// text (and full-screen mode) hides the status bar, any other shows it with
// the text. The window grows or shrinks by the bar's height, so that the
// board area keeps its size.
void main_window_apply_pending_status();

// Writes the client area of the current window (the main window, or the
// program's window that is current) as displayed, with its controls, into a
// PNG file; false when there is no window or the file cannot be written.
bool main_window_save_screenshot(const char* path);

// Shows a caption at once: title bar, entry 0's text and, in console mode,
// the console title. The language switch uses it when the displayed caption
// is a program text that has a new translation.
void main_window_show_caption(values::Text caption);

// Sends the main window a close request, as the end of the run does.
void main_window_send_close();

// Destroys the main window, empties the window table and puts the state back
// as it was before main_window_create (tests create one window after the
// other).
void main_window_destroy();

// The console command: console mode on hides the window, off shows it.
void console_toggle();

// The procedure of every window of the class.
bool window_procedure(int32_t number, platform::WindowEvent event);

// Registers the caption, status_line and console commands and the caption
// and status_line functions with the compiler, and the screenshot at the end
// of the run.
void register_main_window_translations();

}  // namespace ui
