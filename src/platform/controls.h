// Controls inside the run-time's windows: buttons, check boxes, radio
// buttons, edits, rich-text edits, list and combo boxes, labels, icon and
// picture boxes, progress bars and sliders, each a widget of the window
// system. The run-time keeps every control's state in its window table; a
// control only shows it and reports what the user did with it, by the
// control's number, to the control procedure.
//
// Texts are UTF-8 on both sides; positions in texts count UTF-16 units,
// which are characters for every single-byte code page.
#pragma once

#include <cstdint>

#include "platform/rich_text.h"
#include "platform/window.h"

namespace platform {

struct Control;

enum class ControlType : uint8_t {
  push_button,
  default_button,  // pressed by Enter where no other button has the focus
  icon_button,     // shows an image; a push button that can stay pressed
  check_box,
  check_box3,    // with a third, indeterminate state
  radio_button,  // the run-time keeps the groups; a click checks it
  line_edit,
  text_edit,  // several lines
  group_box,
  list_box,
  combo_simple,  // an edit above a list that is always shown
  combo_list,    // a drop-down list to choose from
  combo_edit,    // an edit with a drop-down list
  label_left,
  label_centre,
  label_right,
  icon_box,
  picture_box,  // an image stretched over the whole control
  rich_edit,
  rich_edit_no_wrap,
  progress_bar,     // 0 ... 100
  slider,           // 0 ... 100, left to right
  slider_vertical,  // 0 ... 100, top to bottom
};

// What the user did with a control.
enum class ControlNotice : uint8_t {
  clicked,            // a button, check box, radio button or label was clicked
  double_clicked,     // a row of a list box, a label
  selection_changed,  // another row of a list or combo box was chosen
  edit_changed,       // the edit of a combo box was changed
  text_changed,       // the text of an edit was changed
  focus_gained,
  scrolled,  // a slider was moved
};

using ControlProcedure = void (*)(int32_t number, ControlNotice notice);

// Installs the procedure that every control reports to; null: none. The
// one installed: control_procedure().
void control_set_procedure(ControlProcedure procedure);
ControlProcedure control_procedure();

// A new control, hidden, in the client area of the window; its number is
// the one its notices carry. Null when there is no windowing application or
// no parent window.
Control* control_create(Window* parent, ControlType type, int32_t number);
void control_destroy(Control* control);

// Every call below does nothing (or gives 0 and empty) for a null control.

// Outer rectangle in the parent's client pixels.
void control_set_rect(Control* control, const Rect& rect);
void control_set_visible(Control* control, bool visible);
bool control_visible(const Control* control);
// Disabled controls take no input and look so.
void control_set_enabled(Control* control, bool enabled);
// Edits only: the text can be read and selected but not changed.
void control_set_read_only(Control* control, bool read_only);

// Gives the control the keyboard focus (and its window the activation).
void control_focus(Control* control);
bool control_has_focus(const Control* control);

// Presses a button as the Space key does: it goes down and comes up, and
// is reported clicked.
void control_press(Control* control);

// The control's text: the caption of buttons, labels and group boxes, the
// contents of edits (rich-text edits as plain text), the edit of combo
// boxes. Edits keep their caret where it was, limited to the new length,
// and scroll it into view.
void control_set_text(Control* control, const char* utf8, int32_t length);

// Hands the text to take (the selected row of list boxes and of drop-down
// lists, plain text of rich-text edits); the bytes live until take returns.
using TextTaker = void (*)(const char* utf8, int32_t length, void* context);
void control_text(const Control* control, TextTaker take, void* context);

// Check boxes, radio buttons and icon buttons.
enum class CheckState : uint8_t { unchecked, checked, indeterminate };
void control_set_check(Control* control, CheckState state);
CheckState control_check(const Control* control);

// Rows of list and combo boxes.
void control_list_add(Control* control, const char* utf8, int32_t length);
void control_list_clear(Control* control);
int32_t control_list_count(const Control* control);
// The first row that begins with the text, letter case ignored; -1 none.
int32_t control_list_find_prefix(const Control* control, const char* utf8, int32_t length);
// The selected row, -1 when none; selecting -1 or a row that is not there
// selects none.
int32_t control_list_row(const Control* control);
void control_list_select(Control* control, int32_t row);

// Edits: the caret (the start of the selection) as a position in the text,
// and the line it stands in; moving it to a position or to the start of a
// line (beyond the last line: the end of the text) and into view.
int32_t control_caret(const Control* control);
void control_set_caret(Control* control, int32_t position);
int32_t control_caret_line(const Control* control);
void control_set_caret_line(Control* control, int32_t line);
// Selects length characters from position and scrolls them into view.
void control_select(Control* control, int32_t position, int32_t length);

// Searches the plain text of an edit for the text from position on; the
// position of the first match or -1. Whole words: the match is neither
// preceded nor followed by a letter, digit or underscore.
int32_t control_find(const Control* control, const char* utf8, int32_t length, int32_t from,
                     bool match_case, bool whole_word);

// Progress bars and sliders: 0 ... 100.
void control_set_value(Control* control, int32_t value);
int32_t control_value(const Control* control);

// The edge around a control: none, sunken, sunken inside a raised one, or a
// thin line. Controls that draw their own frame (buttons, combo boxes,
// sliders) keep it.
enum class ControlEdge : uint8_t { none, sunken, raised, thin };
void control_set_edge(Control* control, ControlEdge edge);

// The colours of the text and of the background, as colour references
// 0x00BBGGRR. Colours that are the control's own (the window system's for
// its kind) leave it its normal look; labels, check boxes and radio buttons
// fill their background only when it has a colour of its own.
void control_set_colours(Control* control, uint32_t text, uint32_t background);

// The font of the control's text (font_engine.h); null is the window
// system's own. The font is not kept: it may be destroyed afterwards.
struct Font;
void control_set_font(Control* control, const Font* font);

// The image of icon buttons, icon boxes and picture boxes: width x height
// pixels 0xAARRGGBB, rows from the top; null or 0 x 0 shows none.
void control_set_image(Control* control, const uint32_t* pixels, int32_t width, int32_t height);

// Rich-text edits: the document as runs of formatted text (a new paragraph
// at each '\n'), and back. set replaces the whole contents.
void control_set_rich_text(Control* control, const RichDocument& document);
void control_rich_text(const Control* control, RichRunTaker take, void* context);

// ---- What a user does, for input scripts and tests ----
//
// Disabled controls take none of it; shown or not, the others do, as the
// user of a script sees every control the program made.

// Clicks the control with the mouse's left button at its centre.
void control_user_click(Control* control);
// Types the text at the caret as keys would: the text replaces the
// selection; "\b" deletes the character before the caret, "\r" and "\n"
// start a new line in edits of several lines.
void control_user_type(Control* control, const char* utf8, int32_t length);
// Chooses a row of a list or combo box, or a value of a slider.
void control_user_choose(Control* control, int32_t row_or_value);

}  // namespace platform
