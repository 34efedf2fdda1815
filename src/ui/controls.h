// Program windows and controls: the window table's entries other than the
// main window, made and changed by the program's window commands and by the
// user. The state that programs see lives here, in the entries and in
// ControlState; the system windows and controls (platform/window.h,
// platform/controls.h) only show it and report what the user does.
//
// Every top-level window heads a ring of its controls (previous/next of
// the entries, in the order of creation, which is also the Tab order). A
// program window is owned by the window that was current when it was made;
// it stays modal over its owner until it is destroyed. While the main window
// holds controls it is in dialog mode: the board is not drawn, and the keys
// move between the controls as in a dialog box.
//
// Positions and sizes are pixels here; the program's board units (1/32,
// y counted upwards from the bottom of the owner's client area, or of the
// screen for top-level windows) are the handlers' (window_functions.cpp).
#pragma once

#include <cstdint>

#include "platform/controls.h"
#include "ui/window_table.h"
#include "values/text.h"

namespace ui {

struct ControlState {
  // window_id: the item that property commands act on; -1 none.
  int32_t selected = -1;
  // The item that has, or is to get, the keyboard focus.
  int32_t focus = 0;
  // The item whose event the Esc key raises; -1 none.
  int32_t esc = -1;
  // Set while the run-time itself changes a control, so that the notices
  // this causes are not taken for the user's.
  bool guard = false;
};

extern ControlState g_controls;

// Puts the state back as before the first control (tests); the window table
// is main_window_destroy's.
void controls_reset();

inline bool is_button(uint32_t kind) { return kind >= kPushButton && kind <= kIconButton; }
inline bool is_radio(uint32_t kind) { return kind == kRadioButton || kind == kRadioGroup; }
inline bool is_edit(uint32_t kind) {
  return kind == kEdit || kind == kMemo || kind == kRichMemo || kind == kRichMemoWide;
}
inline bool is_rich(uint32_t kind) { return kind == kRichMemo || kind == kRichMemoWide; }
inline bool is_combo(uint32_t kind) { return kind >= kComboSimple && kind <= kComboEdit; }
// Buttons that the window system keeps a check state of.
inline bool has_check_state(uint32_t kind) { return kind >= kIconButton && kind <= kRadioGroup; }

// ---- Creation and destruction ----

// Full-screen mode ends before a window or a control is made.

// A program window (kind 0 with a close box, 1 without) owned by the current
// window, over its outer rectangle less 16 pixels on each side. It becomes
// the current window and the focus item; the owner is disabled until it is
// destroyed. Returns its number.
int32_t window_new(uint32_t kind);

// A control of kind 2 ... 23 in the current window, hidden, centred in the
// client area, last in the window's ring. Labels come in three alignments
// (type label_left, label_centre or label_right); for the other kinds the
// type follows from the kind. The first control of the main window starts
// dialog mode. Returns its number.
int32_t control_new(uint32_t kind, platform::ControlType type);

// Destroys a program window (with everything it owns, from the highest
// number down) or a control; the main window is never destroyed.
void item_destroy(int32_t number);

// ---- Properties ----

// The rectangle of an item (pixels): for top-level windows the outer
// rectangle on the screen; for controls the one in the owner's client area.
// Only what changes is given to the window system.
void item_move(int32_t number, int64_t left, int64_t top, int64_t width, int64_t height);

// The height that bottom-up positions count from: the owner's client height
// for controls, the screen's for top-level windows.
int32_t item_reference_height(const WindowItem& item);

// The item's text, brought up to date from the control first when the user
// may have changed it (the selected row of list boxes and drop-down lists,
// the RTF of rich-text edits of kind 19). Borrowed: valid until the item
// changes.
values::Text item_text(int32_t number);

// Sets the text; nothing when it equals the current one. The main window's
// becomes its caption.
void item_set_text(int32_t number, values::Text text);

// window_pos: the caret or caret line of edits, the selected row of list and
// combo boxes, the value (0 ... 1) of progress bars and sliders.
double item_position(int32_t number);
void item_set_position(int32_t number, double value);

void item_set_visible(int32_t number, bool visible);
// Controls only; edits become read-only instead.
void item_set_disabled(int32_t number, bool disabled);

// window_check and window_check3; a radio button is checked with the group
// rule: the others of its group are unchecked.
void item_set_check(int32_t number, bool checked);
void item_set_check3(int32_t number, bool third);

// The frame flags of window_frame, window_caption_bar and window_resizable
// (windows only); each restyles the item.
enum class FrameFlag : uint8_t { frame, caption_bar, resizable };
void item_set_frame_flag(int32_t number, FrameFlag flag, bool on);
// Windows only.
void item_set_topmost(int32_t number, bool on);

// Rows of list and combo boxes.
void item_list_add(int32_t number, values::Text row);
void item_list_clear(int32_t number);

void item_set_icon(int32_t number, values::Icon icon);
void item_set_picture(int32_t number, values::Picture picture);

// Font attributes; each change gives the item its font again.
enum class FontFlag : uint8_t { bold, italic, underline, strikeout, serif, fixed };
void item_set_font_flag(int32_t number, FontFlag flag, bool on);
bool item_font_flag(const WindowItem& item, FontFlag flag);
void item_set_font_height(int32_t number, int32_t pixels);
void item_set_font_width(int32_t number, double factor);
void item_set_font_angle(int32_t number, double radians);

// Colour references 0x00BBGGRR (the low 24 bits are kept).
void item_set_text_colour(int32_t number, uint32_t colour);
void item_set_back_colour(int32_t number, uint32_t colour);

// window_focus: the main window is shown if it is not yet; a control
// becomes the focus item and gets the keyboard focus.
void item_focus(int32_t number);

// ---- The current window ----

// window_may_close: the current window's may-close flag; clears the close
// request.
void current_set_may_close(bool on);
// window_close_request: the close request, cleared by reading it.
bool current_take_close_request();
// Maximizes or minimizes the current window (true), or restores it.
void current_set_maximized(bool on);
void current_set_minimized(bool on);
bool current_maximized();
bool current_minimized();

// ---- What the user does ----

// The control procedure: a notice of the control with that number.
void control_notify(int32_t number, platform::ControlNotice notice);

// A top-level window got the keyboard focus: it passes it on to its focus
// item, or becomes the focus item itself.
void window_focused(int32_t number);

// What a user does, for input scripts: clicking a control, typing into an
// edit (it gets the focus first), choosing a row of a list or combo box or
// a value (0 ... 1, as window_pos gives it) of a slider, and the close box
// of a window. Disabled controls take none of it; shown or not, the others
// do, as the user of a script sees every control the program made.
void item_user_click(int32_t number);
void item_user_type(int32_t number, const char* utf8, int32_t length);
void item_user_choose(int32_t number, double value);
void item_user_close(int32_t number);

// ---- Dialog keyboard navigation ----

// The focus goes to the next (or previous) tab stop of the current window.
void focus_next_tab_stop(bool backwards);

// Left, Up (backwards) or Right, Down among the run of buttons, or the
// radio group, that holds the focus item; a radio button reached is
// checked. False when the focus item is neither.
bool focus_arrow(bool backwards);

// Presses a button as the Space key does (it reports its click).
void item_press(int32_t number);

// The first enabled default push button of the current window, -1 none.
int32_t default_button();

}  // namespace ui
