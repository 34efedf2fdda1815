// The window table: every window and control of the program is an entry,
// named by its index, its window number. Entry 0 is the main window. Free
// entries are chained in a free list through their first word.
#pragma once

#include <cstdint>

#include "platform/controls.h"
#include "platform/font_engine.h"
#include "platform/window.h"
#include "values/records.h"
#include "values/text.h"

namespace ui {

// Window kinds 0 and 1 are top-level windows; 2 to 23 are controls
// (ui/controls.h).
enum WindowKind : uint32_t {
  kWindowWithClose = 0,
  kWindowWithoutMenu = 1,
  kPushButton = 2,
  kDefaultButton = 3,
  kIconButton = 4,
  kCheckBox = 5,
  kCheckBox3 = 6,
  kRadioButton = 7,  // continues the group of the radio button before it
  kRadioGroup = 8,   // a radio button that starts a group
  kEdit = 9,
  kMemo = 10,
  kGroupBox = 11,
  kListBox = 12,
  kComboSimple = 13,
  kComboList = 14,
  kComboEdit = 15,
  kLabel = 16,
  kIconBox = 17,
  kPictureBox = 18,
  kRichMemo = 19,
  kRichMemoWide = 20,  // without word wrap
  kProgressBar = 21,
  kSlider = 22,
  kSliderVertical = 23,
  kWindowKindCount = 24,
};

struct WindowItem {
  platform::Window* window;    // the system window of a top-level item
  platform::Control* control;  // the system control of a control
  int32_t owner;               // top-level window containing the item, -1 for the main window
  uint32_t kind;               // WindowKind
  int32_t previous;            // sibling ring of a top-level window and its controls
  int32_t next;
  values::Text text;        // caption or contents
  values::Icon icon;        // shown by icon buttons and icon boxes; the window icon
  values::Picture picture;  // shown by picture boxes
  int32_t left, top;
  int32_t width, height;
  int32_t client_width, client_height;
  uint8_t caption_bar;  // top-level: has a title bar; controls: raised edge
  uint8_t frame;
  uint8_t resizable;
  uint8_t topmost;
  uint8_t may_close;  // a close request closes the window at once
  uint8_t tab_stop;
  uint8_t visible;
  uint8_t disabled;
  uint8_t event;       // set by user actions, read and cleared by the program
  uint8_t text_valid;  // text equals the control's current text
  uint8_t checked;
  uint8_t third_state;
  uint8_t bold, italic, underline, strikeout, serif, fixed;
  int32_t font_height;
  double font_width;
  double font_angle;
  uint32_t text_colour;  // colour references 0x00BBGGRR
  uint32_t background_colour;
  platform::Font* font;  // in use by the control, one reference (fonts/fonts.h)
};

inline bool window_kind_top_level(uint32_t kind) {
  return kind == kWindowWithClose || kind == kWindowWithoutMenu;
}

struct WindowTable {
  WindowItem* items = nullptr;
  uint8_t* in_use = nullptr;
  int32_t used = 0;        // entries in use
  int32_t length = 0;      // entries allocated
  int32_t free_head = -1;  // first free entry, -1 when none
};

extern WindowTable g_window_table;

// Entries are added 40 at a time when the free list is empty.
constexpr int32_t kWindowTableGrowth = 40;

// A cleared entry with an empty text, icon and picture, a sibling ring of
// its own and no window; returns its number.
int32_t window_allocate();

// Releases an entry in use; other numbers are ignored.
void window_free(int32_t number);

// Frees every entry, last to first, and releases the table.
void window_table_clear();

inline bool window_valid(int32_t number) {
  return static_cast<uint32_t>(number) < static_cast<uint32_t>(g_window_table.length) &&
         g_window_table.in_use[number];
}

// The entry of a valid number, else null.
inline WindowItem* window_item(int32_t number) {
  return window_valid(number) ? &g_window_table.items[number] : nullptr;
}

}  // namespace ui
