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
#include "expressions/logic.h"
#include "expressions/numeric.h"
#include "expressions/text_functions.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "values/language.h"

namespace ui {

namespace {

constexpr ResultKind kCommand = ResultKind::kCommand;
constexpr ResultKind kNumber = ResultKind::kNumber;
constexpr ResultKind kLogic = ResultKind::kLogic;
constexpr ResultKind kText = ResultKind::kText;
constexpr ResultKind kIcon = ResultKind::kIcon;
constexpr ResultKind kPicture = ResultKind::kPicture;

WindowItem* selected() { return window_item(g_controls.selected); }

double units(int64_t pixels) { return static_cast<double>(pixels) / 32.0; }

// ---- Creation ----

template <uint32_t Kind>
long double new_window() {
  g_controls.selected = window_new(Kind);
  return g_controls.selected;
}

template <uint32_t Kind, platform::ControlType Type>
long double new_control() {
  g_controls.selected = control_new(Kind, Type);
  return g_controls.selected;
}

// ---- Selecting and destroying ----

void window_id_command() {
  const int32_t n = int_param();
  g_controls.selected = window_valid(n) ? n : -1;
}
long double window_id_function() { return g_controls.selected; }

void window_del() { item_destroy(int_param()); }

// ---- Texts ----

void window_text_command() {
  Text text;
  text_init(text);
  exec::run_value(text);
  item_set_text(g_controls.selected, text);
  text_release(text);
}

void window_text_function(Text& result) {
  Text text = item_text(g_controls.selected);
  if (text)
    text_assign(result, text);
  else
    text_clear(result);
}

void window_list_add() {
  Text row;
  text_init(row);
  exec::run_value(row);
  item_list_add(g_controls.selected, row);
  text_release(row);
}

void window_list_clear() { item_list_clear(g_controls.selected); }

// ---- Geometry ----

// Setters take pixels; each keeps the other edges as the property says.
void window_x_command() {
  const int32_t x = coord_param();
  if (const WindowItem* i = selected())
    item_move(g_controls.selected, x, i->top, i->width, i->height);
}

void window_y_command() {
  const int32_t y = coord_param();
  if (const WindowItem* i = selected()) {
    const int64_t top = int64_t{item_reference_height(*i)} - i->height - y;
    item_move(g_controls.selected, i->left, top, i->width, i->height);
  }
}

void window_w_command() {
  const int32_t w = coord_param();
  if (const WindowItem* i = selected())
    item_move(g_controls.selected, i->left, i->top, w, i->height);
}

// The bottom edge stays where it is.
void window_h_command() {
  const int32_t h = coord_param();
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
  return i ? units(int64_t{item_reference_height(*i)} - i->height - i->top) : 0;
}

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

void window_pos_command() { item_set_position(g_controls.selected, exec::double_param()); }
long double window_pos_function() { return item_position(g_controls.selected); }

// ---- Flags ----

template <uint8_t WindowItem::*Flag>
uint8_t flag_function() {
  const WindowItem* i = selected();
  return i ? i->*Flag : 0;
}

void window_visible_command() { item_set_visible(g_controls.selected, exec::run_logic()); }
void window_disabled_command() { item_set_disabled(g_controls.selected, exec::run_logic()); }
void window_check_command() { item_set_check(g_controls.selected, exec::run_logic()); }
void window_check3_command() { item_set_check3(g_controls.selected, exec::run_logic()); }
void window_top_command() { item_set_topmost(g_controls.selected, exec::run_logic()); }

// Read and cleared.
uint8_t window_event_function() {
  WindowItem* i = selected();
  if (!i) return 0;
  const uint8_t event = i->event;
  i->event = 0;
  return event;
}

template <FrameFlag Flag>
void frame_command() {
  item_set_frame_flag(g_controls.selected, Flag, exec::run_logic());
}

// ---- Icon and picture ----

void window_icon_command() {
  Icon icon = engine::Kind<kIcon>::take();
  item_set_icon(g_controls.selected, icon);
  engine::Kind<kIcon>::release(icon);
}

void window_icon_function(Icon& result) {
  const WindowItem* i = selected();
  engine::assign_value(result, i ? i->icon : IconBlock::empty_block());
}

void window_picture_command() {
  Picture picture = engine::Kind<kPicture>::take();
  item_set_picture(g_controls.selected, picture);
  engine::Kind<kPicture>::release(picture);
}

void window_picture_function(Picture& result) {
  const WindowItem* i = selected();
  engine::assign_value(result, i ? i->picture : PictureBlock::empty_block());
}

// ---- Fonts ----

template <FontFlag Flag>
void font_flag_command() {
  item_set_font_flag(g_controls.selected, Flag, exec::run_logic());
}

template <FontFlag Flag>
uint8_t font_flag_function() {
  const WindowItem* i = selected();
  return i && item_font_flag(*i, Flag);
}

void font_height_command() { item_set_font_height(g_controls.selected, coord_param()); }
long double font_height_function() {
  const WindowItem* i = selected();
  return i ? units(i->font_height) : 0;
}

void font_width_command() { item_set_font_width(g_controls.selected, exec::double_param()); }
long double font_width_function() {
  const WindowItem* i = selected();
  return i ? i->font_width : 0;
}

void font_angle_command() { item_set_font_angle(g_controls.selected, exec::double_param()); }
long double font_angle_function() {
  const WindowItem* i = selected();
  return i ? i->font_angle : 0;
}

// ---- Colours ----

void text_colour_command() { item_set_text_colour(g_controls.selected, bits_param()); }
long double text_colour_function() {
  const WindowItem* i = selected();
  return i ? i->text_colour : g_main_window.colours.button_text;
}

void back_colour_command() { item_set_back_colour(g_controls.selected, bits_param()); }
long double back_colour_function() {
  const WindowItem* i = selected();
  return i ? i->background_colour : g_main_window.colours.button_face;
}

// ---- The current window, focus, Esc, code page ----

void may_close_command() { current_set_may_close(exec::run_logic()); }
uint8_t close_request_function() { return current_take_close_request(); }
void maximized_command() { current_set_maximized(exec::run_logic()); }
uint8_t maximized_function() { return current_maximized(); }
void minimized_command() { current_set_minimized(exec::run_logic()); }
uint8_t minimized_function() { return current_minimized(); }

void focus_command() { item_focus(int_param()); }
long double focus_function() { return g_controls.focus; }

void esc_command() {
  const int32_t n = int_param();
  g_controls.esc = window_valid(n) ? n : -1;
}
long double esc_function() { return g_controls.esc; }

// The code page of texts that cross to the window system and back, and the
// character set of fonts that follows from it.
void code_page_command() {
  const int32_t page = int_param();
  g_language.code_page = page < 0 ? 0 : page;
  g_language.charset = charset_of_code_page(g_language.code_page);
}
long double code_page_function() { return g_language.code_page; }

// ---- Identifiers ----

constexpr int32_t kWindowIdId = 593;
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

template <ResultKind K>
exec::Translation command(int32_t id, CommandHandler handler) {
  return exec::params(id, kCommand, handler, exec::one_child<K>());
}

exec::Translation text_entry(int32_t id, ValueHandler<Text> handler) {
  exec::Translation entry = *text_domain_entry(id);
  entry.handler = exec::any(handler);
  return entry;
}

exec::Translation icon_entry(int32_t id, ValueHandler<Icon> handler) {
  exec::Translation entry = *icon_domain_entry(id);
  entry.handler = exec::any(handler);
  return entry;
}

exec::Translation picture_entry(int32_t id, ValueHandler<Picture> handler) {
  exec::Translation entry = *picture_domain_entry(id);
  entry.handler = exec::any(handler);
  return entry;
}

using platform::ControlType;

}  // namespace

void register_window_translations() {
  static const exec::Translation kFunctions[] = {
      // Creation: the new item's number, which becomes the selected item.
      numeric_entry(595, new_window<kWindowWithClose>),
      numeric_entry(629, new_window<kWindowWithoutMenu>),
      numeric_entry(603, new_control<kPushButton, ControlType::push_button>),
      numeric_entry(613, new_control<kDefaultButton, ControlType::default_button>),
      numeric_entry(614, new_control<kIconButton, ControlType::icon_button>),
      numeric_entry(605, new_control<kCheckBox, ControlType::check_box>),
      numeric_entry(627, new_control<kCheckBox3, ControlType::check_box3>),
      numeric_entry(607, new_control<kRadioButton, ControlType::radio_button>),
      numeric_entry(622, new_control<kRadioGroup, ControlType::radio_button>),
      numeric_entry(606, new_control<kEdit, ControlType::line_edit>),
      numeric_entry(609, new_control<kMemo, ControlType::text_edit>),
      numeric_entry(615, new_control<kGroupBox, ControlType::group_box>),
      numeric_entry(616, new_control<kListBox, ControlType::list_box>),
      numeric_entry(626, new_control<kComboSimple, ControlType::combo_simple>),
      numeric_entry(618, new_control<kComboList, ControlType::combo_list>),
      numeric_entry(619, new_control<kComboEdit, ControlType::combo_edit>),
      numeric_entry(617, new_control<kLabel, ControlType::label_left>),
      numeric_entry(685, new_control<kLabel, ControlType::label_centre>),
      numeric_entry(709, new_control<kLabel, ControlType::label_right>),
      numeric_entry(631, new_control<kIconBox, ControlType::icon_box>),
      numeric_entry(699, new_control<kPictureBox, ControlType::picture_box>),
      numeric_entry(701, new_control<kRichMemo, ControlType::rich_edit>),
      numeric_entry(769, new_control<kRichMemoWide, ControlType::rich_edit_no_wrap>),
      numeric_entry(774, new_control<kProgressBar, ControlType::progress_bar>),
      numeric_entry(775, new_control<kSlider, ControlType::slider>),
      numeric_entry(776, new_control<kSliderVertical, ControlType::slider_vertical>),
      // Properties of the selected item.
      numeric_entry(kWindowIdId, window_id_function),
      text_entry(kWindowTextId, window_text_function),
      numeric_entry(kWindowXId, window_x_function),
      numeric_entry(kWindowYId, window_y_function),
      numeric_entry(kWindowWId, window_w_function),
      numeric_entry(kWindowHId, window_h_function),
      numeric_entry(kWindowInnerWId, window_inner_w_function),
      numeric_entry(kWindowInnerHId, window_inner_h_function),
      numeric_entry(kWindowPosId, window_pos_function),
      logic_entry(kWindowVisibleId, flag_function<&WindowItem::visible>),
      logic_entry(kWindowDisabledId, flag_function<&WindowItem::disabled>),
      logic_entry(kWindowEventId, window_event_function),
      logic_entry(kWindowCheckId, flag_function<&WindowItem::checked>),
      logic_entry(kWindowCheck3Id, flag_function<&WindowItem::third_state>),
      logic_entry(kWindowFrameId, flag_function<&WindowItem::frame>),
      logic_entry(kWindowCaptionBarId, flag_function<&WindowItem::caption_bar>),
      logic_entry(kWindowResizableId, flag_function<&WindowItem::resizable>),
      logic_entry(kWindowTopId, flag_function<&WindowItem::topmost>),
      icon_entry(kWindowIconId, window_icon_function),
      picture_entry(kWindowPictureId, window_picture_function),
      logic_entry(kFontBoldId, font_flag_function<FontFlag::bold>),
      logic_entry(kFontItalicId, font_flag_function<FontFlag::italic>),
      logic_entry(kFontUnderlineId, font_flag_function<FontFlag::underline>),
      logic_entry(kFontStrikeoutId, font_flag_function<FontFlag::strikeout>),
      logic_entry(kFontSerifId, font_flag_function<FontFlag::serif>),
      logic_entry(kFontFixedId, font_flag_function<FontFlag::fixed>),
      numeric_entry(kFontHeightId, font_height_function),
      numeric_entry(kFontWidthId, font_width_function),
      numeric_entry(kFontAngleId, font_angle_function),
      numeric_entry(kTextColourId, text_colour_function),
      numeric_entry(kBackColourId, back_colour_function),
      // The current window, the focus and Esc items, the code page.
      logic_entry(kMayCloseId, close_request_function),
      logic_entry(kMaximizedId, maximized_function),
      logic_entry(kMinimizedId, minimized_function),
      numeric_entry(kWindowFocusId, focus_function),
      numeric_entry(kWindowEscId, esc_function),
      numeric_entry(kCodePageId, code_page_function),
  };
  static const exec::Translation kCommands[] = {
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
      exec::leaf(kWindowListClearId, kCommand, window_list_clear),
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
  exec::add_translations(kFunctions);
  exec::add_translations(kCommands);
  platform::control_set_procedure(control_notify);
}

}  // namespace ui
