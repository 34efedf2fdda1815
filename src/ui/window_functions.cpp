// The program's window commands and functions: creating program windows and
// controls, selecting an item with window_id and setting or reading its
// properties, the current window's flags, the focus and Esc items and the
// code page. Positions and sizes are board units of 32 pixels, y counted
// upwards from the bottom of the owner's client area (of the screen for
// top-level windows).
#include "ui/window_functions.h"

#include "board/icon_map_functions.h"
#include "board/picture_functions.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"
#include "expressions/logic.h"
#include "expressions/numeric.h"
#include "expressions/text_functions.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "values/language.h"

using namespace platform;
using namespace values;
using namespace engine;
using namespace expressions;

namespace ui {

namespace {

// Short names for the tables below. They are constants of the compiler because they also serve as
// template arguments, as in command<kNumber> and Kind<kIcon>.
constexpr ResultKind kCommand = ResultKind::kCommand;
constexpr ResultKind kNumber = ResultKind::kNumber;
constexpr ResultKind kLogic = ResultKind::kLogic;
constexpr ResultKind kText = ResultKind::kText;
constexpr ResultKind kIcon = ResultKind::kIcon;
constexpr ResultKind kPicture = ResultKind::kPicture;

// The item that the property commands and functions work on. The number in g_controls.selected is
// shared state: it is set by window_id and by each creation function, and -1 stands for no item.
// The result is null when there is no such item, so callers test it before use.
WindowItem* selected() { return window_item(g_controls.selected); }

// From pixels to board units: 48 pixels are 1.5 units. The 64-bit parameter lets callers pass
// differences of coordinates without narrowing them first.
double units(int64_t pixels) { return static_cast<double>(pixels) / 32.0; }

// ---- Creation ----

template <uint32_t Kind>
long double new_window() {
  g_controls.selected = window_new(Kind);
  return g_controls.selected;
}

// Like new_window, but Kind and Type are given separately because neither follows from the other:
// three entries share kLabel and differ in alignment, while kRadioButton and kRadioGroup share one
// control type.
template <uint32_t Kind, platform::ControlType Type>
long double new_control() {
  g_controls.selected = control_new(Kind, Type);
  return g_controls.selected;
}

// ---- Selecting and destroying ----

void window_id_command() {
  const int32_t n = int_param();
  // A number that is not valid selects nothing instead of leaving the previous item selected, so
  // later commands cannot change that item by mistake.
  g_controls.selected = window_valid(n) ? n : -1;
}
long double window_id_function() { return g_controls.selected; }

// The item is named by the parameter and need not be the selected one.
void window_del() { item_destroy(int_param()); }

// ---- Texts ----

void window_text_command() {
  Text text;
  // The text must be initialised before run_value stores the parameter's value in it, and it is
  // released here once the item has been given it. The selected number is read only after the
  // parameter has run, as the parameter may itself contain a function that creates and selects an
  // item.
  text_init(text);
  engine::run_value(text);
  item_set_text(g_controls.selected, text);
  text_release(text);
}

void window_text_function(Text& result) {
  Text text = item_text(g_controls.selected);
  // A null text empties the result, so it does not keep what it held before the call.
  if (text)
    text_assign(result, text);
  else
    text_clear(result);
}

void window_list_add() {
  Text row;
  text_init(row);
  // Runs the parameter before the selected number is read, as in window_text_command.
  engine::run_value(row);
  item_list_add(g_controls.selected, row);
  text_release(row);
}

void window_list_clear() { item_list_clear(g_controls.selected); }

// ---- Geometry ----

// Setters take pixels; each keeps the other edges as the property says.
void window_x_command() {
  // The parameter comes first in all the geometry setters, then the item is looked up. An
  // expression that creates a window or control changes the selection, and the property then
  // belongs to the new item. Without a selected item the value is still evaluated, but nothing
  // moves.
  const int32_t x = coord_param();
  if (const WindowItem* i = selected())
    item_move(g_controls.selected, x, i->top, i->width, i->height);
}

void window_y_command() {
  const int32_t y = coord_param();
  if (const WindowItem* i = selected()) {
    // Items store the distance of their top edge from the top, while y is that of the bottom edge
    // from the bottom. With a reference height of 600 and an item 100 high, y = 64 pixels gives
    // top = 600 - 100 - 64 = 436; window_y_function turns this back into 64 / 32 = 2 units. The
    // sum is done in 64 bits so that large values do not overflow.
    const int64_t top = int64_t{item_reference_height(*i)} - i->height - y;
    item_move(g_controls.selected, i->left, top, i->width, i->height);
  }
}

void window_w_command() {
  const int32_t w = coord_param();
  // Left and top are passed on unchanged, so the right edge moves.
  if (const WindowItem* i = selected())
    item_move(g_controls.selected, i->left, i->top, w, i->height);
}

// The bottom edge stays where it is.
void window_h_command() {
  const int32_t h = coord_param();
  // The top has to move by the change of height: with top 100 and height 50 the bottom is at 150,
  // and a new height of 80 gives top 70. As y is counted from the bottom, window_y reads the same
  // before and after.
  if (const WindowItem* i = selected())
    item_move(g_controls.selected, i->left, int64_t{i->top} + i->height - h, i->width, h);
}

void window_inner_w_command() {
  const int32_t w = coord_param();
  if (const WindowItem* i = selected())
    item_move(g_controls.selected, i->left, i->top, int64_t{i->width} + w - i->client_width,
              i->height);
}

void window_inner_h_command() {
  const int32_t h = coord_param();
  if (const WindowItem* i = selected()) {
    // First the outer height from the inner one, as for the width, then the top that keeps the
    // bottom edge in place. With top 100, height 230 and client height 200, an inner height of 300
    // gives height 330 and top 0; the bottom stays at 330.
    const int64_t height = int64_t{i->height} + h - i->client_height;
    item_move(g_controls.selected, i->left, int64_t{i->top} + i->height - height, i->width, height);
  }
}

long double window_x_function() {
  const WindowItem* i = selected();
  return i ? units(i->left) : 0;
}

long double window_y_function() {
  const WindowItem* i = selected();
  // The inverse of window_y_command; the two must change together.
  return i ? units(int64_t{item_reference_height(*i)} - i->height - i->top) : 0;
}

// With nothing selected, the outer sizes are those of the screen and the inner sizes those of its
// work area, also in board units. A program can thus ask for them by selecting an invalid number
// first.
long double window_w_function() {
  const WindowItem* i = selected();
  return units(i ? i->width : g_main_window.screen.screen_width);
}

long double window_h_function() {
  const WindowItem* i = selected();
  return units(i ? i->height : g_main_window.screen.screen_height);
}

long double window_inner_w_function() {
  const WindowItem* i = selected();
  return units(i ? i->client_width : g_main_window.screen.work_width);
}

long double window_inner_h_function() {
  const WindowItem* i = selected();
  return units(i ? i->client_height : g_main_window.screen.work_height);
}

// The position is passed through as a plain number in both directions, without the factor of 32
// that the coordinates have.
void window_pos_command() { item_set_position(g_controls.selected, engine::double_param()); }
long double window_pos_function() { return item_position(g_controls.selected); }

// ---- Flags ----

template <uint8_t WindowItem::*Flag>
uint8_t flag_function() {
  const WindowItem* i = selected();
  return i ? i->*Flag : 0;
}

void window_visible_command() { item_set_visible(g_controls.selected, engine::run_logic()); }
void window_disabled_command() { item_set_disabled(g_controls.selected, engine::run_logic()); }
void window_check_command() { item_set_check(g_controls.selected, engine::run_logic()); }
void window_check3_command() { item_set_check3(g_controls.selected, engine::run_logic()); }
void window_top_command() { item_set_topmost(g_controls.selected, engine::run_logic()); }

// Read and cleared.
uint8_t window_event_function() {
  WindowItem* i = selected();
  if (!i) return 0;
  // The value is saved before the field is cleared, so an event is reported once and a second read
  // gives 0 until the field is set again. This is why flag_function, which only reads, does not
  // serve here.
  const uint8_t event = i->event;
  i->event = 0;
  return event;
}

// Serves the frame, the caption bar and resizing, which differ only in the flag; their values are
// read back through flag_function.
template <FrameFlag Flag>
void frame_command() {
  item_set_frame_flag(g_controls.selected, Flag, engine::run_logic());
}

// ---- Icon and picture ----

void window_icon_command() {
  // The icon taken from the parameter belongs to this command, which has to release it after the
  // item has been given it. The release is needed even when nothing is selected.
  Icon icon = engine::Kind<kIcon>::take();
  item_set_icon(g_controls.selected, icon);
  engine::Kind<kIcon>::release(icon);
}

void window_icon_function(Icon& result) {
  const WindowItem* i = selected();
  // Without a selected item the result is the empty icon, so the caller receives an icon block in
  // either case.
  engine::assign_value(result, i ? i->icon : IconBlock::empty_block());
}

void window_picture_command() {
  // The same ownership as for an icon: taken here, handed to the item, then released here.
  Picture picture = engine::Kind<kPicture>::take();
  item_set_picture(g_controls.selected, picture);
  engine::Kind<kPicture>::release(picture);
}

void window_picture_function(Picture& result) {
  const WindowItem* i = selected();
  // Falls back to the empty picture when nothing is selected.
  engine::assign_value(result, i ? i->picture : PictureBlock::empty_block());
}

// ---- Fonts ----

template <FontFlag Flag>
void font_flag_command() {
  item_set_font_flag(g_controls.selected, Flag, engine::run_logic());
}

template <FontFlag Flag>
uint8_t font_flag_function() {
  const WindowItem* i = selected();
  // The flag is asked of item_font_flag rather than read from a field, and the && turns the answer
  // into 0 or 1; a missing item gives 0 without the call.
  return i && item_font_flag(*i, Flag);
}

// The height is a length and goes through coord_param, so it is kept in pixels and divided by 32
// when read. Width and angle below are plain numbers, stored and returned without scaling.
void font_height_command() { item_set_font_height(g_controls.selected, coord_param()); }
long double font_height_function() {
  const WindowItem* i = selected();
  return i ? units(i->font_height) : 0;
}

void font_width_command() { item_set_font_width(g_controls.selected, engine::double_param()); }
long double font_width_function() {
  const WindowItem* i = selected();
  return i ? i->font_width : 0;
}

void font_angle_command() { item_set_font_angle(g_controls.selected, engine::double_param()); }
long double font_angle_function() {
  const WindowItem* i = selected();
  return i ? i->font_angle : 0;
}

// ---- Colours ----

void text_colour_command() { item_set_text_colour(g_controls.selected, bits_param()); }
long double text_colour_function() {
  const WindowItem* i = selected();
  // With nothing selected, this and back_colour_function give the button text and button face
  // colours of g_main_window, not 0, which would be indistinguishable from black.
  return i ? i->text_colour : g_main_window.colours.button_text;
}

void back_colour_command() { item_set_back_colour(g_controls.selected, bits_param()); }
long double back_colour_function() {
  const WindowItem* i = selected();
  return i ? i->background_colour : g_main_window.colours.button_face;
}

// ---- The current window, focus, Esc, code page ----

void may_close_command() { current_set_may_close(engine::run_logic()); }
uint8_t close_request_function() { return current_take_close_request(); }
void maximized_command() { current_set_maximized(engine::run_logic()); }
uint8_t maximized_function() { return current_maximized(); }
void minimized_command() { current_set_minimized(engine::run_logic()); }
uint8_t minimized_function() { return current_minimized(); }

void focus_command() { item_focus(int_param()); }
// Reads the number held in g_controls, not the one last passed to focus_command, which only hands
// its parameter to item_focus.
long double focus_function() { return g_controls.focus; }

void esc_command() {
  const int32_t n = int_param();
  // As with window_id, an invalid number is stored as -1, so that no item is the Esc item.
  g_controls.esc = window_valid(n) ? n : -1;
}
long double esc_function() { return g_controls.esc; }

// The code page of texts that cross to the window system and back, and the
// character set of fonts that follows from it.
void code_page_command() {
  const int32_t page = int_param();
  // Negative numbers become 0. The character set is derived from the stored page, not from the
  // parameter, and both fields have to be set together, or fonts would be made for another code
  // page than the texts.
  g_language.code_page = page < 0 ? 0 : page;
  g_language.charset = charset_of_code_page(g_language.code_page);
}
long double code_page_function() { return g_language.code_page; }

// ---- Identifiers ----

constexpr int32_t kWindowIdId = 593;
// Most of these numbers stand in both tables below, once to read and once to write, and the shared
// constant keeps the two entries in step. Deleting an item and adding to or clearing a list exist
// only as commands, the event only as a function. The creation numbers occur once and are written
// directly in the table.
constexpr int32_t kWindowDelId = 594;
constexpr int32_t kWindowTextId = 600;
constexpr int32_t kWindowXId = 596;
constexpr int32_t kWindowYId = 597;
constexpr int32_t kWindowWId = 598;
constexpr int32_t kWindowHId = 599;
constexpr int32_t kWindowInnerWId = 741;
constexpr int32_t kWindowInnerHId = 742;
constexpr int32_t kWindowPosId = 777;
constexpr int32_t kWindowVisibleId = 601;
constexpr int32_t kWindowDisabledId = 602;
constexpr int32_t kWindowEventId = 604;
constexpr int32_t kWindowCheckId = 611;
constexpr int32_t kWindowCheck3Id = 628;
constexpr int32_t kWindowFrameId = 242;
constexpr int32_t kWindowCaptionBarId = 243;
constexpr int32_t kWindowResizableId = 770;
constexpr int32_t kWindowTopId = 749;
constexpr int32_t kWindowListAddId = 624;
constexpr int32_t kWindowListClearId = 625;
constexpr int32_t kWindowIconId = 630;
constexpr int32_t kWindowPictureId = 700;
constexpr int32_t kFontBoldId = 620;
constexpr int32_t kFontItalicId = 703;
constexpr int32_t kFontUnderlineId = 704;
constexpr int32_t kFontStrikeoutId = 705;
constexpr int32_t kFontSerifId = 706;
constexpr int32_t kFontFixedId = 621;
constexpr int32_t kFontHeightId = 702;
constexpr int32_t kFontWidthId = 707;
constexpr int32_t kFontAngleId = 708;
constexpr int32_t kTextColourId = 710;
constexpr int32_t kBackColourId = 711;
constexpr int32_t kMayCloseId = 771;
constexpr int32_t kMaximizedId = 772;
constexpr int32_t kMinimizedId = 773;
constexpr int32_t kWindowFocusId = 612;
constexpr int32_t kWindowEscId = 686;
constexpr int32_t kCodePageId = 743;

// A command with one parameter of kind K. The handler takes no argument; it evaluates the
// parameter itself, so K must agree with what the handler calls: kNumber for int_param,
// coord_param, double_param and bits_param, kLogic for run_logic, kText for run_value into a text.
// The compiler does not check this, since handlers of all kinds have the same type.
template <ResultKind K>
engine::Translation command(int32_t id, CommandHandler handler) {
  return engine::params(id, kCommand, handler, engine::one_child<K>());
}

using platform::ControlType;

}  // namespace

void register_window_translations() {
  // The result kind of an entry must fit its handler: number functions return long double, logic
  // functions uint8_t, and those for texts, icons and pictures write to a reference. any brings
  // these different signatures into one table, so a wrong kind has to be noticed by eye.
  static const engine::Translation kFunctions[] = {
      // Creation: the new item's number, which becomes the selected item.
      entry_leaf(595, kNumber, any(new_window<kWindowWithClose>)),
      entry_leaf(629, kNumber, any(new_window<kWindowWithoutMenu>)),
      entry_leaf(603, kNumber, any(new_control<kPushButton, ControlType::push_button>)),
      entry_leaf(613, kNumber, any(new_control<kDefaultButton, ControlType::default_button>)),
      entry_leaf(614, kNumber, any(new_control<kIconButton, ControlType::icon_button>)),
      entry_leaf(605, kNumber, any(new_control<kCheckBox, ControlType::check_box>)),
      entry_leaf(627, kNumber, any(new_control<kCheckBox3, ControlType::check_box3>)),
      entry_leaf(607, kNumber, any(new_control<kRadioButton, ControlType::radio_button>)),
      entry_leaf(622, kNumber, any(new_control<kRadioGroup, ControlType::radio_button>)),
      entry_leaf(606, kNumber, any(new_control<kEdit, ControlType::line_edit>)),
      entry_leaf(609, kNumber, any(new_control<kMemo, ControlType::text_edit>)),
      entry_leaf(615, kNumber, any(new_control<kGroupBox, ControlType::group_box>)),
      entry_leaf(616, kNumber, any(new_control<kListBox, ControlType::list_box>)),
      entry_leaf(626, kNumber, any(new_control<kComboSimple, ControlType::combo_simple>)),
      entry_leaf(618, kNumber, any(new_control<kComboList, ControlType::combo_list>)),
      entry_leaf(619, kNumber, any(new_control<kComboEdit, ControlType::combo_edit>)),
      entry_leaf(617, kNumber, any(new_control<kLabel, ControlType::label_left>)),
      entry_leaf(685, kNumber, any(new_control<kLabel, ControlType::label_centre>)),
      entry_leaf(709, kNumber, any(new_control<kLabel, ControlType::label_right>)),
      entry_leaf(631, kNumber, any(new_control<kIconBox, ControlType::icon_box>)),
      entry_leaf(699, kNumber, any(new_control<kPictureBox, ControlType::picture_box>)),
      entry_leaf(701, kNumber, any(new_control<kRichMemo, ControlType::rich_edit>)),
      entry_leaf(769, kNumber, any(new_control<kRichMemoWide, ControlType::rich_edit_no_wrap>)),
      entry_leaf(774, kNumber, any(new_control<kProgressBar, ControlType::progress_bar>)),
      entry_leaf(775, kNumber, any(new_control<kSlider, ControlType::slider>)),
      entry_leaf(776, kNumber, any(new_control<kSliderVertical, ControlType::slider_vertical>)),
      // Properties of the selected item.
      entry_leaf(kWindowIdId, kNumber, any(window_id_function)),
      entry_leaf(kWindowTextId, kText, any(window_text_function)),
      entry_leaf(kWindowXId, kNumber, any(window_x_function)),
      entry_leaf(kWindowYId, kNumber, any(window_y_function)),
      entry_leaf(kWindowWId, kNumber, any(window_w_function)),
      entry_leaf(kWindowHId, kNumber, any(window_h_function)),
      entry_leaf(kWindowInnerWId, kNumber, any(window_inner_w_function)),
      entry_leaf(kWindowInnerHId, kNumber, any(window_inner_h_function)),
      entry_leaf(kWindowPosId, kNumber, any(window_pos_function)),
      entry_leaf(kWindowVisibleId, kLogic, any(flag_function<&WindowItem::visible>)),
      entry_leaf(kWindowDisabledId, kLogic, any(flag_function<&WindowItem::disabled>)),
      entry_leaf(kWindowEventId, kLogic, any(window_event_function)),
      entry_leaf(kWindowCheckId, kLogic, any(flag_function<&WindowItem::checked>)),
      entry_leaf(kWindowCheck3Id, kLogic, any(flag_function<&WindowItem::third_state>)),
      entry_leaf(kWindowFrameId, kLogic, any(flag_function<&WindowItem::frame>)),
      entry_leaf(kWindowCaptionBarId, kLogic, any(flag_function<&WindowItem::caption_bar>)),
      entry_leaf(kWindowResizableId, kLogic, any(flag_function<&WindowItem::resizable>)),
      entry_leaf(kWindowTopId, kLogic, any(flag_function<&WindowItem::topmost>)),
      entry_leaf(kWindowIconId, kIcon, any(window_icon_function)),
      entry_leaf(kWindowPictureId, kPicture, any(window_picture_function)),
      entry_leaf(kFontBoldId, kLogic, any(font_flag_function<FontFlag::bold>)),
      entry_leaf(kFontItalicId, kLogic, any(font_flag_function<FontFlag::italic>)),
      entry_leaf(kFontUnderlineId, kLogic, any(font_flag_function<FontFlag::underline>)),
      entry_leaf(kFontStrikeoutId, kLogic, any(font_flag_function<FontFlag::strikeout>)),
      entry_leaf(kFontSerifId, kLogic, any(font_flag_function<FontFlag::serif>)),
      entry_leaf(kFontFixedId, kLogic, any(font_flag_function<FontFlag::fixed>)),
      entry_leaf(kFontHeightId, kNumber, any(font_height_function)),
      entry_leaf(kFontWidthId, kNumber, any(font_width_function)),
      entry_leaf(kFontAngleId, kNumber, any(font_angle_function)),
      entry_leaf(kTextColourId, kNumber, any(text_colour_function)),
      entry_leaf(kBackColourId, kNumber, any(back_colour_function)),
      // The current window, the focus and Esc items, the code page.
      entry_leaf(kMayCloseId, kLogic, any(close_request_function)),
      entry_leaf(kMaximizedId, kLogic, any(maximized_function)),
      entry_leaf(kMinimizedId, kLogic, any(minimized_function)),
      entry_leaf(kWindowFocusId, kNumber, any(focus_function)),
      entry_leaf(kWindowEscId, kNumber, any(esc_function)),
      entry_leaf(kCodePageId, kNumber, any(code_page_function)),
  };
  // The writing side, with kCommand as the result kind, which tells an entry from the function of
  // the same number. Clearing a list takes no parameter and is therefore a leaf instead of going
  // through command. A new property needs its entry here as well as in kFunctions if it is to be
  // both set and read.
  static const engine::Translation kCommands[] = {
      command<kNumber>(kWindowIdId, window_id_command),
      command<kNumber>(kWindowDelId, window_del),
      command<kText>(kWindowTextId, window_text_command),
      command<kNumber>(kWindowXId, window_x_command),
      command<kNumber>(kWindowYId, window_y_command),
      command<kNumber>(kWindowWId, window_w_command),
      command<kNumber>(kWindowHId, window_h_command),
      command<kNumber>(kWindowInnerWId, window_inner_w_command),
      command<kNumber>(kWindowInnerHId, window_inner_h_command),
      command<kNumber>(kWindowPosId, window_pos_command),
      command<kLogic>(kWindowVisibleId, window_visible_command),
      command<kLogic>(kWindowDisabledId, window_disabled_command),
      command<kLogic>(kWindowCheckId, window_check_command),
      command<kLogic>(kWindowCheck3Id, window_check3_command),
      command<kLogic>(kWindowFrameId, frame_command<FrameFlag::frame>),
      command<kLogic>(kWindowCaptionBarId, frame_command<FrameFlag::caption_bar>),
      command<kLogic>(kWindowResizableId, frame_command<FrameFlag::resizable>),
      command<kLogic>(kWindowTopId, window_top_command),
      command<kText>(kWindowListAddId, window_list_add),
      engine::leaf(kWindowListClearId, kCommand, window_list_clear),
      command<kIcon>(kWindowIconId, window_icon_command),
      command<kPicture>(kWindowPictureId, window_picture_command),
      command<kLogic>(kFontBoldId, font_flag_command<FontFlag::bold>),
      command<kLogic>(kFontItalicId, font_flag_command<FontFlag::italic>),
      command<kLogic>(kFontUnderlineId, font_flag_command<FontFlag::underline>),
      command<kLogic>(kFontStrikeoutId, font_flag_command<FontFlag::strikeout>),
      command<kLogic>(kFontSerifId, font_flag_command<FontFlag::serif>),
      command<kLogic>(kFontFixedId, font_flag_command<FontFlag::fixed>),
      command<kNumber>(kFontHeightId, font_height_command),
      command<kNumber>(kFontWidthId, font_width_command),
      command<kNumber>(kFontAngleId, font_angle_command),
      command<kNumber>(kTextColourId, text_colour_command),
      command<kNumber>(kBackColourId, back_colour_command),
      command<kLogic>(kMayCloseId, may_close_command),
      command<kLogic>(kMaximizedId, maximized_command),
      command<kLogic>(kMinimizedId, minimized_command),
      command<kNumber>(kWindowFocusId, focus_command),
      command<kNumber>(kWindowEscId, esc_command),
      command<kNumber>(kCodePageId, code_page_command),
  };
  engine::add_translations(kFunctions);
  engine::add_translations(kCommands);
}

}  // namespace ui
