/*
 * Keeps the entries of the window table in step with the system's windows and controls. Calls from
 * the program update entry and control, mostly under a guard; what the user does comes back
 * through control_notify, which drops reports made under the guard and otherwise raises events.
 * The controls of a window form a ring through their previous and next links, with the window
 * itself as a member, and the focus moves, radio groups and button runs are found by walking it. A
 * text the user may have changed is only marked stale, and is fetched from the control when next
 * needed.
 */
#include "ui/controls.h"

#include <algorithm>
#include <cmath>

#include "board/icon.h"
#include "board/palette.h"
#include "board/picture.h"
#include "engine/params.h"
#include "ui/board_window.h"
#include "ui/control_font.h"
#include "ui/control_text.h"
#include "ui/full_screen.h"
#include "ui/main_window.h"
#include "ui/rich_memo.h"

using namespace platform;
using namespace values;
using namespace engine;
using namespace board;

namespace ui {

// Shared by the functions below: the guard, the number of the focus item, and the item numbers in
// selected and esc, which item_destroy sets to -1 when their item goes.
ControlState g_controls;

namespace {

// ---- Kinds ----

struct KindInfo {
  int16_t width;  // default size in pixels
  int16_t height;
  bool tab_stop;
  bool sunken_edge;     // the frame flag at creation
  bool window_colours;  // text and background of edit fields, else of buttons
  platform::ControlType type;
};

using platform::ControlType;
// Indexed by window kind, so the place of a row must match its constant. Rows for windows are
// there to keep the count; control_new turns down kinds below kPushButton.
constexpr KindInfo kKinds[kWindowKindCount] = {
    {0, 0, false, false, false, ControlType::push_button},  // windows
    {0, 0, false, false, false, ControlType::push_button},
    {80, 24, true, false, false, ControlType::push_button},
    {80, 24, true, false, false, ControlType::default_button},
    {40, 40, true, false, false, ControlType::icon_button},
    {128, 16, true, false, false, ControlType::check_box},
    {128, 16, true, false, false, ControlType::check_box3},
    {128, 16, false, false, false, ControlType::radio_button},
    {128, 16, true, false, false, ControlType::radio_button},
    {128, 21, true, true, true, ControlType::line_edit},
    {160, 73, true, true, true, ControlType::text_edit},
    {192, 96, false, false, false, ControlType::group_box},
    {128, 192, true, true, true, ControlType::list_box},
    {128, 192, true, false, true, ControlType::combo_simple},
    {128, 192, true, false, true, ControlType::combo_list},
    {128, 192, true, false, true, ControlType::combo_edit},
    {128, 16, false, false, false, ControlType::label_left},
    {32, 32, false, false, false, ControlType::icon_box},
    {32, 32, false, false, false, ControlType::picture_box},
    {160, 73, true, true, true, ControlType::rich_edit},
    {160, 73, true, true, true, ControlType::rich_edit_no_wrap},
    {202, 16, false, false, false, ControlType::progress_bar},
    {128, 32, false, false, false, ControlType::slider},
    {40, 128, false, false, false, ControlType::slider_vertical},
};

// Positions and sizes are kept within this many pixels, so that sums of
// them never overflow; no screen comes near.
constexpr int64_t kMaxPixels = 1 << 24;

// Takes 64 bits so that a sum is cut only after it has been formed: 20,000,000 becomes 16,777,216
// and -20,000,000 becomes -16,777,216.
int32_t clamp_position(int64_t v) {
  return static_cast<int32_t>(std::clamp(v, -kMaxPixels, kMaxPixels));
}
// Font heights beyond any screen's are cut to this.
constexpr int32_t kMaxFontHeight = 8192;

// Sizes end at zero: -5 becomes 0, where a position of -5 would stay.
int32_t clamp_size(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxPixels));
}

// Makes no check of its own: the number must come from window_item, window_valid, window_allocate
// or a link of the ring.
WindowItem& at(int32_t number) { return g_window_table.items[number]; }

// Decides whether line ends are converted when a text goes to or comes from the control.
bool multi_line(uint32_t kind) {
  return kind == kMemo || kind == kRichMemo || kind == kRichMemoWide;
}

// The run-time changes a control: what the control reports meanwhile is
// not the user's doing.
class Guard {
 public:
  // The destructor puts back the former value, not false, so guards nest: item_set_visible holds
  // one while give_focus takes and drops its own.
  Guard() : old_(g_controls.guard) { g_controls.guard = true; }
  ~Guard() { g_controls.guard = old_; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool old_;
};

// ---- The sibling ring ----

void ring_insert_last(int32_t head, int32_t number) {
  WindowItem& window = at(head);
  WindowItem& item = at(number);
  // The window's previous link names the last member. With window 0 and controls 3 and 5, adding 7
  // gives 0, 3, 5, 7 and back to 0. The item's links are set while window.previous still names 5.
  // In an empty ring the window is linked to itself, which needs no case of its own.
  item.previous = window.previous;
  item.next = head;
  at(window.previous).next = number;
  window.previous = number;
}

void ring_unlink(int32_t number) {
  WindowItem& item = at(number);
  at(item.previous).next = item.next;
  at(item.next).previous = item.previous;
  // Linked to itself, so that a walk from it or a second unlinking touches no other entry.
  item.previous = item.next = number;
}

int32_t step(int32_t number, bool backwards) {
  return backwards ? at(number).previous : at(number).next;
}

// ---- Focus ----

void give_focus(int32_t number) {
  WindowItem* item = window_item(number);
  if (!item) return;
  // Recorded here because the guard below makes control_notify drop a focus notice that arrives
  // during the call.
  g_controls.focus = number;
  Guard guard;
  if (window_kind_top_level(item->kind))
    platform::window_focus(item_system_window(*item));
  else
    platform::control_focus(item->control);
}

// Disabled edits are read-only, and still take the focus.
bool takes_focus(const WindowItem& item) {
  return item.tab_stop && (!item.disabled || is_edit(item.kind));
}

bool enabled(int32_t number) { return !at(number).disabled; }

// The radio group around a radio button: from the button that starts it
// (or the first of a run of continuing ones) to the last continuing one.
int32_t group_first(int32_t number) {
  // Walks back only from a continuing button to another radio button. With 4 starting the group
  // and 5 and 6 continuing it, 6 leads to 4, where the walk stops because 4 is not a kRadioButton.
  while (at(number).kind == kRadioButton && is_radio(at(at(number).previous).kind))
    number = at(number).previous;
  return number;
}
// The number itself needs no test: the first neighbour that is not a continuing button ends the
// group, be it the start of the next group or another kind.
int32_t group_last(int32_t number) {
  while (at(at(number).next).kind == kRadioButton) number = at(number).next;
  return number;
}
// The run of consecutive buttons around a button.
int32_t buttons_first(int32_t number) {
  while (is_button(at(at(number).previous).kind)) number = at(number).previous;
  return number;
}
// The ring's window is no button, so the run ends there at the latest.
int32_t buttons_last(int32_t number) {
  while (is_button(at(at(number).next).kind)) number = at(number).next;
  return number;
}

// The checked, enabled member of a radio group, -1 none.
int32_t checked_radio(int32_t first) {
  // The walk starts at first, so this must be the number group_first gives or a button that starts
  // a group. Each member is tested before the end is, which covers a group of one.
  const int32_t last = group_last(first);
  for (int32_t n = first;; n = at(n).next) {
    if (at(n).checked && enabled(n)) return n;
    if (n == last) return -1;
  }
}

// The focus item when it belongs to the current window, else the window.
int32_t focus_start() {
  const int32_t current = g_main_window.current_window;
  const int32_t focus = g_controls.focus;
  if (window_valid(focus) && (focus == current || at(focus).owner == current)) return focus;
  return current;
}

// ---- Dialog mode ----

void enter_dialog_mode() {
  // Set before the call, which reads the flag to choose between painting with and without the
  // board.
  g_main_window.dialog_mode = true;
  board_window_dialog_mode_changed();
}

void leave_dialog_mode() {
  g_main_window.dialog_mode = false;
  board_window_dialog_mode_changed();
}

// ---- Check states ----

platform::CheckState check_state(const WindowItem& item) {
  // The third state takes precedence; the setters below clear one flag when they set the other.
  if (item.third_state) return platform::CheckState::indeterminate;
  return item.checked ? platform::CheckState::checked : platform::CheckState::unchecked;
}

void set_check(int32_t number, bool checked, bool third) {
  WindowItem& item = at(number);
  item.checked = checked;
  item.third_state = third;
  platform::control_set_check(item.control, check_state(item));
}

// The group rule: the button is checked and every other radio button of
// its group unchecked.
void select_radio(int32_t number) {
  Guard guard;
  // In a group 4, 5, 6 with 4 checked, choosing 6 checks 6 and clears 4, while 5 has no flag set
  // and its control is left alone. The guard keeps these changes from coming back as clicks.
  set_check(number, true, false);
  const int32_t first = group_first(number), last = group_last(number);
  for (int32_t n = first;; n = at(n).next) {
    if (n != number && (at(n).checked || at(n).third_state)) set_check(n, false, false);
    if (n == last) break;
  }
}

// A user action on the item: its event, the check state the control shows,
// and the event of the window that holds it.
void raise_event(int32_t number) {
  WindowItem& item = at(number);
  item.event = 1;
  // The control has already changed by the time the action is reported, so the entry's flags are
  // read back from it.
  if (has_check_state(item.kind) && item.control) {
    const platform::CheckState state = platform::control_check(item.control);
    item.checked = state == platform::CheckState::checked;
    item.third_state = state == platform::CheckState::indeterminate;
  }
  if (WindowItem* owner = window_item(item.owner)) owner->event = 1;
}

// ---- Texts ----

void bring_text_up_to_date(WindowItem& item) {
  if (item.text_valid) return;
  // Marked valid before the control is asked, so an entry without a control keeps the text it has.
  item.text_valid = 1;
  if (!item.control) return;
  Text text;
  if (item.kind == kRichMemo) {
    text = rich_memo_rtf(item.control);
  } else {
    // The control hands its text to a callback as bytes with a length; this record carries the
    // line mode in and the new Text out through the context pointer.
    struct Taken {
      Text text = nullptr;
      bool lines;
    } taken{nullptr, multi_line(item.kind)};
    platform::control_text(
        item.control,
        [](const char* utf8, int32_t length, void* context) {
          Taken& t = *static_cast<Taken*>(context);
          t.text = text_of_utf8(utf8, length, t.lines);
        },
        &taken);
    // The callback produced nothing, so the entry keeps its former text.
    if (!taken.text) return;
    text = taken.text;
  }
  text_assign(item.text, text);
  text_release(text);
}

void show_text(const WindowItem& item, Text text) {
  Utf8 utf8(text, multi_line(item.kind));
  platform::control_set_text(item.control, utf8.bytes(), utf8.length());
}

// Selects the first row that begins with the text; false when none does.
void select_prefix(const WindowItem& item, Text text) {
  Utf8 utf8(text, false);
  // A negative row means no match, and the selection is then left as it was.
  const int32_t row = platform::control_list_find_prefix(item.control, utf8.bytes(), utf8.length());
  if (row >= 0) platform::control_list_select(item.control, row);
}

// Whether a text asks for rich text: it starts with "{\rtf" in any case.
bool is_rtf(Text text) {
  static constexpr char kMagic[] = "{\\rtf";
  // Five characters are compared, without the NUL that ends kMagic: "{\RTF1" qualifies, "{\rt" is
  // too short.
  if (text_length(text) < 5) return false;
  for (int32_t i = 0; i < 5; ++i) {
    char c = text_chars(text)[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kMagic[i]) return false;
  }
  return true;
}

// ---- Images ----

// Icons show their transparent pixels as such; pictures are drawn whole, as
// the board palette gives each index.
uint32_t argb(uint8_t index) {
  const PaletteEntry& c = kStandardPalette[index];
  return 0xFF000000u | static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 |
         c.blue;
}

void show_icon(const WindowItem& item) {
  uint32_t pixels[kIconPixels];
  const uint8_t* indices = icon_pixels(item.icon);
  for (int32_t row = 0; row < kIconSize; ++row)
    for (int32_t x = 0; x < kIconSize; ++x) {
      // Icons store their bottom row first and the image starts at the top, so row 0 of the image
      // is read from row kIconSize - 1. The transparent index becomes 0, a pixel with no opacity.
      const uint8_t index = indices[(kIconSize - 1 - row) * kIconSize + x];
      pixels[row * kIconSize + x] = index == kPaletteTransparent ? 0 : argb(index);
    }
  if (window_kind_top_level(item.kind))
    platform::window_set_icon(item_system_window(item), pixels, kIconSize, kIconSize);
  else
    platform::control_set_image(item.control, pixels, kIconSize, kIconSize);
}

void show_picture(const WindowItem& item) {
  Picture picture = item.picture;
  // Comes before the rows are read, because the loop takes them as one palette index per pixel.
  picture_ensure_plain(picture);
  const std::ptrdiff_t count = picture->pixel_count();
  // Four bytes a pixel, on the heap because the size is the picture's own: 320 by 200 takes
  // 256,000 bytes.
  uint32_t* pixels = static_cast<uint32_t*>(core::mem_allocate(count * 4));
  for (int32_t row = 0; row < picture->height; ++row) {
    // Rows are turned over as for icons: the picture's last row is the image's first.
    const uint8_t* from = picture->row(picture->height - 1 - row);
    uint32_t* to = pixels + static_cast<std::ptrdiff_t>(row) * picture->width;
    for (int32_t x = 0; x < picture->width; ++x) to[x] = argb(from[x]);
  }
  platform::control_set_image(item.control, pixels, picture->width, picture->height);
  core::mem_free(pixels);
}

// ---- Destruction ----

void destroy_control(int32_t number) {
  WindowItem& item = at(number);
  platform::control_destroy(item.control);
  item.control = nullptr;
  // Must come before ring_unlink: the search for the next tab stop starts from this control and
  // follows its links, which lead nowhere else once it is unlinked.
  if (g_controls.focus == number) {
    focus_next_tab_stop(false);
    // No other tab stop: the window keeps the focus.
    if (g_controls.focus == number) give_focus(item.owner);
  }
  const int32_t owner = item.owner;
  ring_unlink(number);
  // A next link of 0 in entry 0 means an empty ring: the main window's last control has gone, so
  // the board comes back.
  if (owner == 0 && at(0).next == 0 && g_main_window.dialog_mode) leave_dialog_mode();
}

void destroy_window(int32_t number) {
  // What the window owns goes first, and owned windows take their own contents with them;
  // window_valid passes over the entries that such nested calls have freed.
  for (int32_t n = g_window_table.length - 1; n >= 0; --n)
    if (window_valid(n) && at(n).owner == number) item_destroy(n);
  const int32_t owner = at(number).owner;
  platform::window_destroy(at(number).window);
  at(number).window = nullptr;
  if (WindowItem* owner_item = window_item(owner)) {
    // Undoes what window_new did to the owner: it takes input again, becomes the current window
    // and gets the focus.
    platform::window_set_enabled(item_system_window(*owner_item), true);
    owner_item->disabled = 0;
    g_main_window.current_window = owner;
    give_focus(owner);
  }
  // A request to close was meant for the window that has gone and must not pass to the one that is
  // current now.
  g_main_window.close_request = false;
}

// ---- Styles ----

platform::WindowFrame frame_of(const WindowItem& item) {
  platform::WindowFrame frame;
  frame.caption_bar = item.caption_bar;
  frame.border = item.frame;
  frame.resizable = item.resizable;
  frame.close_box = item.kind == kWindowWithClose;
  frame.topmost = item.topmost;
  return frame;
}

void restyle(WindowItem& item) {
  if (window_kind_top_level(item.kind)) {
    platform::window_set_frame(item_system_window(item), frame_of(item));
    return;
  }
  // On a control the two flags together choose the edge: frame alone is sunken, frame with
  // caption_bar raised, caption_bar alone thin, neither none.
  platform::ControlEdge edge = platform::ControlEdge::none;
  if (item.frame)
    edge = item.caption_bar ? platform::ControlEdge::raised : platform::ControlEdge::sunken;
  else if (item.caption_bar)
    edge = platform::ControlEdge::thin;
  platform::control_set_edge(item.control, edge);
}

void show_colours(const WindowItem& item) {
  if (&item == &at(0)) {
    // The board's window is painted in the colour around the board.
    if (g_main_window.shown) board_window_fit();
  } else if (window_kind_top_level(item.kind))
    platform::window_set_background(item.window, item.background_colour);
  else
    platform::control_set_colours(item.control, item.text_colour, item.background_colour);
}

}  // namespace

void controls_reset() { g_controls = ControlState{}; }

// ---- Creation and destruction ----

int32_t window_new(uint32_t kind) {
  full_screen_off();
  const int32_t owner = g_main_window.current_window;
  const int32_t number = window_allocate();
  WindowItem& item = at(number);
  item.owner = owner;
  item.kind = kind;
  item.text_colour = g_main_window.colours.button_text;
  item.background_colour = g_main_window.colours.button_face;
  item.caption_bar = 1;
  item.frame = 1;
  item.may_close = 1;
  item.text_valid = 1;
  platform::Window* owner_window = nullptr;
  if (WindowItem* o = window_item(owner)) {
    owner_window = item_system_window(*o);
    item.left = o->left;
    item.top = o->top;
    item.width = o->width;
    item.height = o->height;
    // The new window lies 16 pixels inside its owner on each side: an owner of 640 by 480 at (100,
    // 100) gives 608 by 448 at (116, 116). A side shorter than 64 pixels is taken over unchanged,
    // so that the inset never uses it up.
    if (item.width >= 64) {
      item.left += 16;
      item.width -= 32;
    }
    if (item.height >= 64) {
      item.top += 16;
      item.height -= 32;
    }
    // The owner takes no input while the new window exists, which makes that window modal;
    // destroy_window lifts this.
    o->disabled = 1;
    platform::window_set_enabled(owner_window, false);
  }
  item.window = platform::window_create("", {item.left, item.top, item.width, item.height});
  // The entry is kept and its number returned even when the system gives no window; only the
  // set-up of the window is skipped.
  if (item.window) {
    platform::window_set_number(item.window, number);
    platform::window_set_owner(item.window, owner_window);
    platform::window_set_frame(item.window, frame_of(item));
    show_colours(item);
  }
  g_main_window.current_window = number;
  g_controls.focus = number;
  g_main_window.close_request = false;
  window_update_layout(number);
  give_focus(number);
  return number;
}

int32_t control_new(uint32_t kind, platform::ControlType type) {
  full_screen_off();
  const int32_t owner = g_main_window.current_window;
  // Checked before anything is allocated, so a refusal leaves no trace in the table. The upper
  // bound also keeps the index into kKinds in range.
  if (!window_valid(owner) || kind < kPushButton || kind >= kWindowKindCount) return -1;
  const KindInfo& info = kKinds[kind];
  const int32_t number = window_allocate();
  // The first control in the main window replaces the board by dialog mode; controls in other
  // windows leave the board alone.
  if (owner == 0 && !g_main_window.dialog_mode) enter_dialog_mode();
  ring_insert_last(owner, number);
  WindowItem& item = at(number);
  const WindowItem& window = at(owner);
  item.owner = owner;
  item.kind = kind;
  // Outer and client size start out equal; item_move later changes both by the same amount.
  item.width = item.client_width = info.width;
  item.height = item.client_height = info.height;
  // Centred in the window's client area: a button 80 wide in an area of 640 starts at (640 - 80) /
  // 2 = 280. In an area of 60 it starts at -10.
  item.left = (window.client_width - info.width) / 2;
  item.top = (window.client_height - info.height) / 2;
  item.may_close = 1;
  item.tab_stop = info.tab_stop;
  item.frame = info.sunken_edge;
  const platform::SystemColours& colours = g_main_window.colours;
  item.text_colour = info.window_colours ? colours.window_text : colours.button_text;
  item.background_colour = info.window_colours ? colours.window_background : colours.button_face;

  // Held to the end of the function, so that nothing the control reports while it is set up raises
  // an event.
  Guard guard;
  item.control = platform::control_create(item_system_window(window), type, number);
  platform::control_set_rect(item.control, {item.left, item.top, item.width, item.height});
  // The vertical slider counts from the top; the program's value 0 is at
  // the bottom.
  if (kind == kSliderVertical) platform::control_set_value(item.control, 100);
  if (kind != kIconBox && kind != kPictureBox) control_refont(item);
  show_colours(item);
  // Only a window that itself has the focus passes it on, so the first control able to take it
  // gets it and later ones do not draw it away.
  if (g_controls.focus == owner) focus_next_tab_stop(false);
  return number;
}

void item_destroy(int32_t number) {
  WindowItem* item = window_item(number);
  // The main window is never destroyed this way, whatever the program asks.
  if (!item || number == 0) return;
  // Cleared first, so that neither number names an entry that is about to be freed.
  if (g_controls.selected == number) g_controls.selected = -1;
  if (g_controls.esc == number) g_controls.esc = -1;
  if (window_kind_top_level(item->kind))
    destroy_window(number);
  else
    destroy_control(number);
  // Freed last, because both destroy functions still read the entry's owner, and for a control its
  // links.
  window_free(number);
}

// ---- Geometry ----

int32_t item_reference_height(const WindowItem& item) {
  const WindowItem* owner = window_item(item.owner);
  // Windows, and items whose owner is gone, are measured against the screen; a control against the
  // client area of its window.
  if (window_kind_top_level(item.kind) || !owner) return g_main_window.screen.screen_height;
  return owner->client_height;
}

void item_move(int32_t number, int64_t new_left, int64_t new_top, int64_t new_width,
               int64_t new_height) {
  WindowItem* item = window_item(number);
  if (!item) return;
  const int32_t left = clamp_position(new_left);
  const int32_t top = clamp_position(new_top);
  const int32_t width = clamp_size(new_width);
  const int32_t height = clamp_size(new_height);
  // Compared after clamping, so asking again for a place beyond the limits is no change either.
  if (left == item->left && top == item->top && width == item->width && height == item->height)
    return;
  // The client size changes by as much as the outer size, so the frame keeps its thickness: outer
  // 200 with client 184, widened to 250, gives 184 + 250 - 200 = 234. This needs the old width and
  // height, which are overwritten below.
  item->client_width = clamp_size(int64_t{item->client_width} + width - item->width);
  item->client_height = clamp_size(int64_t{item->client_height} + height - item->height);
  item->left = left;
  item->top = top;
  item->width = width;
  item->height = height;
  if (window_kind_top_level(item->kind)) {
    platform::window_set_outer_rect(item_system_window(*item), {left, top, width, height});
    window_update_layout(number);
  } else {
    Guard guard;
    platform::control_set_rect(item->control, {left, top, width, height});
  }
}

// ---- Texts ----

Text item_text(int32_t number) {
  WindowItem* item = window_item(number);
  if (!item) return nullptr;
  bring_text_up_to_date(*item);
  // This is the entry's own text, with no reference added for the caller.
  return item->text;
}

void item_set_text(int32_t number, Text text) {
  WindowItem* item = window_item(number);
  if (!item) return;
  // The comparison needs what the control shows now. Without the fetch, setting "a" again after
  // the user had typed "ab" would look like no change and leave "ab" standing.
  bring_text_up_to_date(*item);
  if (text_equal(item->text, text)) return;
  Guard guard;
  if (number == 0) {
    // The caption is only noted as pending here; the redraw that follows applies it.
    main_window_set_pending_caption(text);
    board_window_redraw();
    return;
  }
  text_assign(item->text, text);
  item->text_valid = 1;
  switch (item->kind) {
    case kWindowWithClose:
    case kWindowWithoutMenu: {
      Utf8 utf8(text, false);
      platform::window_set_title(item->window, utf8.bytes());
      break;
    }
    // For these two kinds the text only picks a row; the entry keeps it even when no row begins
    // with it.
    case kListBox:
    case kComboList:
      select_prefix(*item, text);
      break;
    case kComboSimple:
    case kComboEdit:
      // The row is selected first, since that may put the whole row into the edit field: "Ap"
      // picks "Apple", and show_text then restores "Ap".
      select_prefix(*item, text);
      show_text(*item, text);
      break;
    case kRichMemo:
    case kRichMemoWide:
      // Plain text reads back as the control has it (its line ends).
      if (item->kind == kRichMemo && is_rtf(text))
        rich_memo_set_rtf(item->control, text);
      else {
        show_text(*item, text);
        item->text_valid = 0;
      }
      break;
    // Neither box shows text, so it lives in the entry alone.
    case kIconBox:
    case kPictureBox:
      break;
    default:
      show_text(*item, text);
      break;
  }
}

// ---- Caret, rows and values ----

double item_position(int32_t number) {
  WindowItem* item = window_item(number);
  if (!item) return 0;
  platform::Control* control = item->control;
  switch (item->kind) {
    case kEdit:
      return platform::control_caret(control);
    case kMemo:
    case kRichMemo:
    case kRichMemoWide:
      return platform::control_caret_line(control);
    case kListBox:
    case kComboSimple:
    case kComboList:
    case kComboEdit:
      return platform::control_list_row(control);
    case kProgressBar:
    case kSlider:
      // Controls count from 0 to 100 and the program from 0 to 1: 75 reads as 0.75.
      return platform::control_value(control) * 0.01;
    case kSliderVertical:
      // Measured from the bottom: a control value of 30 reads as 0.7.
      return (100 - platform::control_value(control)) * 0.01;
    default:
      return 0;
  }
}

void item_set_position(int32_t number, double value) {
  WindowItem* item = window_item(number);
  if (!item) return;
  platform::Control* control = item->control;
  Guard guard;
  // Worked out for every kind but used by the bar and the sliders alone: 0.25 gives 25, and 1.5 is
  // cut to 100.
  const int32_t percent = std::clamp(round_extended_to_int(value * 100.0L), 0, 100);
  switch (item->kind) {
    case kEdit:
      platform::control_set_caret(control, round_to_int(value));
      break;
    case kMemo:
    case kRichMemo:
    case kRichMemoWide:
      platform::control_set_caret_line(control, round_to_int(value));
      break;
    case kListBox:
    case kComboSimple:
    case kComboList:
    case kComboEdit: {
      const int32_t row = round_to_int(value);
      // Choosing the row already selected leaves the text valid, so one set by the program is not
      // dropped for nothing.
      if (row == platform::control_list_row(control)) break;
      platform::control_list_select(control, row);
      // The text is the newly selected row's now.
      item->text_valid = 0;
      break;
    }
    case kProgressBar:
    case kSlider:
      platform::control_set_value(control, percent);
      break;
    case kSliderVertical:
      platform::control_set_value(control, 100 - percent);
      break;
    default:
      break;
  }
}

// ---- Flags ----

void item_set_visible(int32_t number, bool visible) {
  WindowItem* item = window_item(number);
  // The main window is excluded: it is shown through main_window_show.
  if (!item || number == 0 || item->visible == visible) return;
  item->visible = visible;
  Guard guard;
  if (!window_kind_top_level(item->kind)) {
    platform::control_set_visible(item->control, visible);
    return;
  }
  platform::window_set_visible(item->window, visible);
  // The current window shown is the active one, its focus item with the
  // keys.
  if (!visible || number != g_main_window.current_window) return;
  const int32_t focus = g_controls.focus;
  give_focus(window_valid(focus) && at(focus).owner == number ? focus : number);
}

void item_set_disabled(int32_t number, bool disabled) {
  WindowItem* item = window_item(number);
  // Windows are excluded because their flag belongs to window_new and destroy_window, which
  // disable and enable owners.
  if (!item || window_kind_top_level(item->kind) || item->disabled == disabled) return;
  item->disabled = disabled;
  Guard guard;
  // Edits become read-only instead of disabled, so that they can keep the focus, as takes_focus
  // allows.
  if (is_edit(item->kind))
    platform::control_set_read_only(item->control, disabled);
  else
    platform::control_set_enabled(item->control, !disabled);
}

void item_set_check(int32_t number, bool checked) {
  WindowItem* item = window_item(number);
  // Past this test the flag differs from what is asked, so !item->checked below equals checked.
  if (!item || item->checked == checked) return;
  // Only checking applies the group rule. Unchecking a radio button leaves the other members as
  // they are, so a group may end up with none checked.
  if (is_radio(item->kind) && !item->checked) {
    select_radio(number);
  } else if (has_check_state(item->kind)) {
    Guard guard;
    set_check(number, !item->checked, false);
  } else if (item->kind == kIconBox || item->kind == kPictureBox) {
    // These boxes have no check state to show, so the flags change in the entry alone.
    item->checked = !item->checked;
    item->third_state = 0;
  }
}

void item_set_check3(int32_t number, bool third) {
  WindowItem* item = window_item(number);
  if (!item || item->third_state == third) return;
  if (item->kind == kIconButton || item->kind == kCheckBox3) {
    Guard guard;
    // Checked becomes false whether the third state goes on or off, so leaving the third state
    // gives an unchecked control.
    set_check(number, false, !item->third_state);
  } else if (item->kind == kIconBox || item->kind == kPictureBox) {
    item->third_state = !item->third_state;
    item->checked = 0;
  }
}

void item_set_frame_flag(int32_t number, FrameFlag flag, bool on) {
  WindowItem* item = window_item(number);
  if (!item) return;
  switch (flag) {
    case FrameFlag::frame:
      item->frame = on;
      break;
    case FrameFlag::caption_bar:
      item->caption_bar = on;
      break;
    case FrameFlag::resizable:
      // Controls cannot be resizable; returning here leaves their entry, edge and layout
      // untouched.
      if (!window_kind_top_level(item->kind)) return;
      item->resizable = on;
      break;
  }
  Guard guard;
  restyle(*item);
  // A different frame can leave a different client area, so the layout is worked out again after
  // the restyle.
  window_update_layout(number);
}

void item_set_topmost(int32_t number, bool on) {
  WindowItem* item = window_item(number);
  if (!item || !window_kind_top_level(item->kind) || item->topmost == on) return;
  item->topmost = on;
  restyle(*item);
}

void item_list_add(int32_t number, Text row) {
  WindowItem* item = window_item(number);
  if (!item || (item->kind != kListBox && !is_combo(item->kind))) return;
  Utf8 utf8(row, false);
  Guard guard;
  platform::control_list_add(item->control, utf8.bytes(), utf8.length());
}

void item_list_clear(int32_t number) {
  WindowItem* item = window_item(number);
  if (!item || (item->kind != kListBox && !is_combo(item->kind))) return;
  Guard guard;
  platform::control_list_clear(item->control);
  // The selected row has gone with the others, so the text is asked of the control again when next
  // needed.
  item->text_valid = 0;
}

void item_set_icon(int32_t number, Icon icon) {
  WindowItem* item = window_item(number);
  if (!item || item->icon == icon) return;
  // The entry holds a reference of its own: one is taken on the new icon and the one on the old
  // given back. Kinds that show no icon keep it all the same.
  ValueTraits<Icon>::retain(icon);
  ValueTraits<Icon>::release(item->icon);
  item->icon = icon;
  if (window_kind_top_level(item->kind) || item->kind == kIconButton || item->kind == kIconBox)
    show_icon(*item);
}

void item_set_picture(int32_t number, Picture picture) {
  WindowItem* item = window_item(number);
  if (!item || item->picture == picture) return;
  ValueTraits<Picture>::retain(picture);
  ValueTraits<Picture>::release(item->picture);
  item->picture = picture;
  // Any kind keeps the picture in its entry, but only a picture box draws it.
  if (item->kind == kPictureBox) show_picture(*item);
}

void item_set_font_flag(int32_t number, FontFlag flag, bool on) {
  WindowItem* item = window_item(number);
  if (!item) return;
  // The value of the flag is the index, so the order must follow FontFlag and agree with
  // item_font_flag.
  uint8_t* flags[] = {&item->bold,      &item->italic, &item->underline,
                      &item->strikeout, &item->serif,  &item->fixed};
  *flags[static_cast<int>(flag)] = on;
  control_refont(*item);
}

bool item_font_flag(const WindowItem& item, FontFlag flag) {
  const uint8_t flags[] = {item.bold,      item.italic, item.underline,
                           item.strikeout, item.serif,  item.fixed};
  return flags[static_cast<int>(flag)] != 0;
}

void item_set_font_height(int32_t number, int32_t pixels) {
  WindowItem* item = window_item(number);
  if (!item) return;
  // The sign survives the cut: -10000 becomes -8192.
  item->font_height = std::clamp(pixels, -kMaxFontHeight, kMaxFontHeight);
  control_refont(*item);
}

void item_set_font_width(int32_t number, double factor) {
  WindowItem* item = window_item(number);
  if (!item) return;
  item->font_width = factor;
  control_refont(*item);
}

void item_set_font_angle(int32_t number, double radians) {
  WindowItem* item = window_item(number);
  if (!item) return;
  item->font_angle = radians;
  control_refont(*item);
}

void item_set_text_colour(int32_t number, uint32_t colour) {
  WindowItem* item = window_item(number);
  if (!item) return;
  // Only the low 24 bits are kept: 0xFF123456 becomes 0x123456.
  item->text_colour = colour & 0xFFFFFF;
  show_colours(*item);
}

void item_set_back_colour(int32_t number, uint32_t colour) {
  WindowItem* item = window_item(number);
  // Compared under the same mask, so a difference in the top byte alone is no change. For the main
  // window that saves a whole fit and repaint.
  if (!item || item->background_colour == (colour & 0xFFFFFF)) return;
  item->background_colour = colour & 0xFFFFFF;
  show_colours(*item);
}

void item_focus(int32_t number) {
  // Comes before the checks, so the main window is shown even when the number names no control.
  main_window_show();
  WindowItem* item = window_item(number);
  if (!item || window_kind_top_level(item->kind)) return;
  give_focus(number);
}

// ---- The current window ----

void current_set_may_close(bool on) {
  if (WindowItem* item = window_item(g_main_window.current_window)) item->may_close = on;
  // A request made before the change is dropped, so that a later one is known to fall under the
  // new setting.
  g_main_window.close_request = false;
}

bool current_take_close_request() {
  const bool request = g_main_window.close_request;
  // Reading uses the request up: a second call returns false until another request is made.
  g_main_window.close_request = false;
  return request;
}

namespace {

// The main window is shown maximized or minimized at once when it is not
// shown yet; restoring a window that is not shown does nothing.
void set_show_state(platform::ShowState state, bool on) {
  const int32_t current = g_main_window.current_window;
  WindowItem* item = window_item(current);
  if (!item) return;
  if (current == 0 && !g_main_window.shown) {
    if (!on) return;
    main_window_show_as(state);
    return;
  }
  platform::window_set_show_state(item_system_window(*item),
                                  on ? state : platform::ShowState::normal);
}

bool show_state_is(platform::ShowState state) {
  WindowItem* item = window_item(g_main_window.current_window);
  // An entry without a system window counts as neither maximized nor minimized.
  return item && item->window && platform::window_show_state(item->window) == state;
}

}  // namespace

void current_set_maximized(bool on) { set_show_state(platform::ShowState::maximized, on); }
void current_set_minimized(bool on) { set_show_state(platform::ShowState::minimized, on); }
bool current_maximized() { return show_state_is(platform::ShowState::maximized); }
bool current_minimized() { return show_state_is(platform::ShowState::minimized); }

// ---- What the user does ----

void control_notify(int32_t number, platform::ControlNotice notice) {
  // Without this, a program that sets a text or fills a list could receive its own change as an
  // event.
  if (g_controls.guard) return;
  WindowItem* item = window_item(number);
  if (!item) return;
  using platform::ControlNotice;
  switch (notice) {
    case ControlNotice::clicked:
      // A click checks a radio button and unchecks the others of its group,
      // so that every member's flag says what it shows.
      if (is_radio(item->kind)) select_radio(number);
      // Comes after select_radio, because it reads the check state back from the control that
      // select_radio has just set.
      raise_event(number);
      break;
    case ControlNotice::double_clicked:
      // Lists and combo boxes report double clicks with their clicks.
      if (item->kind == kLabel || item->kind == kIconBox || item->kind == kPictureBox) {
        item->text_valid = 0;
        raise_event(number);
      }
      break;
    case ControlNotice::selection_changed:
    case ControlNotice::edit_changed:
    case ControlNotice::text_changed:
      // Only marked stale, so that typing does not fetch the whole text at each key.
      item->text_valid = 0;
      raise_event(number);
      break;
    case ControlNotice::focus_gained:
      // Reached when the focus moves without give_focus, which records its own moves and has their
      // notices dropped.
      g_controls.focus = number;
      break;
    case ControlNotice::scrolled:
      item->event = 1;
      // The event goes to the current window here, where raise_event gives it to the item's owner.
      if (WindowItem* current = window_item(g_main_window.current_window)) current->event = 1;
      break;
  }
}

void window_focused(int32_t number) {
  WindowItem* item = window_item(number);
  if (!item || !window_kind_top_level(item->kind)) return;
  // A window that becomes active again returns the keys to the control that had them, if that is
  // one of its own; otherwise the window itself is recorded.
  const int32_t focus = g_controls.focus;
  if (window_valid(focus) && at(focus).owner == number)
    give_focus(focus);
  else
    g_controls.focus = number;
}

// No guard is taken here or in the next two functions, so what the control reports meanwhile
// counts as the user's doing and raises events.
void item_user_click(int32_t number) {
  if (WindowItem* item = window_item(number)) platform::control_user_click(item->control);
}

void item_user_type(int32_t number, const char* utf8, int32_t length) {
  if (WindowItem* item = window_item(number))
    platform::control_user_type(item->control, utf8, length);
}

void item_user_choose(int32_t number, double value) {
  WindowItem* item = window_item(number);
  if (!item) return;
  // Uses the scale of item_set_position: 0.25 is 25 on a horizontal slider and 75 on a vertical
  // one, which counts from the top.
  const int32_t percent = std::clamp(round_extended_to_int(value * 100.0L), 0, 100);
  if (item->kind == kSlider)
    platform::control_user_choose(item->control, percent);
  else if (item->kind == kSliderVertical)
    platform::control_user_choose(item->control, 100 - percent);
  else if (item->kind == kListBox || is_combo(item->kind))
    platform::control_user_choose(item->control, round_to_int(value));
}

void item_user_close(int32_t number) {
  if (window_item(number) && window_kind_top_level(at(number).kind))
    window_procedure(number, platform::WindowEvent::close);
}

// ---- Dialog keyboard navigation ----

void focus_next_tab_stop(bool backwards) {
  const int32_t current = g_main_window.current_window;
  if (!window_valid(current)) return;
  int32_t start = focus_start();
  // In a group 4, 5, 6 with the focus on 6, a walk back from 6 would stop at 4, still in the same
  // group. Starting from 4 leaves the group in one move.
  if (backwards && is_radio(at(start).kind)) start = group_first(start);
  // The ring returns to its start; the limit only guards against a ring
  // that does not.
  int32_t found = -1;
  int32_t n = step(start, backwards);
  for (int32_t steps = 0; n != start && steps < g_window_table.length; ++steps) {
    if (takes_focus(at(n))) {
      found = n;
      break;
    }
    n = step(n, backwards);
  }
  // With no other tab stop the focus stays where it is, which destroy_control tests for after its
  // call.
  if (found < 0) return;
  // Tab normally stops at the button that starts a group, but the focus belongs on the checked
  // one. If none is checked and enabled, the starting button keeps it.
  if (at(found).kind == kRadioGroup) {
    const int32_t checked = checked_radio(found);
    if (checked >= 0) found = checked;
  }
  give_focus(found);
}

bool focus_arrow(bool backwards) {
  const int32_t focus = g_controls.focus;
  if (!window_valid(focus) || at(focus).owner != g_main_window.current_window) return false;
  const uint32_t kind = at(focus).kind;
  int32_t first, last;
  if (is_button(kind)) {
    first = buttons_first(focus);
    last = buttons_last(focus);
  } else if (is_radio(kind)) {
    first = group_first(focus);
    last = group_last(focus);
  } else {
    return false;
  }
  // Wraps at both ends: in a run 4, 5, 6 the step forwards from 6 gives 4, and backwards from 4
  // gives 6. The wrap also brings the search below back to the focus item, so it ends when the
  // others are disabled.
  auto next = [&](int32_t n) {
    if (backwards) return n == first ? last : at(n).previous;
    return n == last ? first : at(n).next;
  };
  int32_t n = next(focus);
  while (n != focus && !enabled(n)) n = next(n);
  // No other enabled member: nothing moves, yet the result is true, as false is kept for items
  // that have no run or group.
  if (n == focus) return true;
  give_focus(n);
  // Among radio buttons an arrow chooses as well as moves. select_radio works under the guard, so
  // the event has to be raised here.
  if (is_radio(kind)) {
    select_radio(n);
    raise_event(n);
  }
  return true;
}

void item_press(int32_t number) {
  if (WindowItem* item = window_item(number)) platform::control_press(item->control);
}

int32_t default_button() {
  const int32_t current = g_main_window.current_window;
  if (!window_valid(current)) return -1;
  // One turn of the ring from the window back to itself: the first enabled default button in ring
  // order wins, and an empty ring ends at once.
  for (int32_t n = at(current).next; n != current; n = at(n).next)
    if (at(n).kind == kDefaultButton && !at(n).disabled) return n;
  return -1;
}

}  // namespace ui
