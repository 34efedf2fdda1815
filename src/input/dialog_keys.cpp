/*
 * Turns key presses into dialog navigation: moving the focus, pressing buttons and searching in
 * rich-text edits. dialog_key sorts out the key using the modifier state and the focused control,
 * and passes Enter and Esc to their own helpers. True means that the key was used up here, false
 * that it was not handled.
 */
#include "input/dialog_keys.h"

#include "input/key_codes.h"
#include "input/keyboard.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

using namespace ui;

namespace input {

namespace {

// The navigation looks at the keys from Tab to F3.
constexpr int32_t kFirstKey = vk::kTab;
constexpr int32_t kLastKey = vk::kF3;

bool held(int32_t left, int32_t right) {
  return g_keyboard.down[left] != 0 || g_keyboard.down[right] != 0;
}

bool enabled_rich(const WindowItem* item) {
  return item && ui::is_rich(item->kind) && !item->disabled;
}

bool enter(int32_t focus, const WindowItem* item) {
  if (item && ui::is_button(item->kind)) {
    ui::item_press(focus);
    return true;
  }
  // Edits of several lines take Enter as a new line.
  if (item && (item->kind == kMemo || ui::is_rich(item->kind)) && !item->disabled) return false;
  const int32_t button = ui::default_button();
  if (button < 0) return false;
  ui::item_focus(button);
  ui::item_press(button);
  return true;
}

bool escape() {
  WindowItem* item = window_item(ui::g_controls.esc);
  if (!item || item->disabled) return false;
  // Kinds up to kIconButton and those from kLabel to kPictureBox can answer Esc; this depends on
  // the order of the kind constants.
  if (item->kind > kIconButton && (item->kind < kLabel || item->kind > kPictureBox)) return false;
  item->event = 1;
  return true;
}

}  // namespace

bool dialog_key(int32_t code) {
  if (code < kFirstKey || code > kLastKey) return false;
  const bool shift = held(vk::kShift, vk::kRightShift);
  const bool ctrl = held(vk::kCtrl, vk::kRightCtrl);
  const bool alt = held(vk::kAlt, vk::kRightAlt);
  const int32_t focus = ui::g_controls.focus;
  const WindowItem* item = window_item(focus);
  // A focused control of another window counts as no focus, so keys do not act on it.
  if (item && item->owner != g_main_window.current_window) item = nullptr;
  switch (code) {
    case vk::kTab:
      // A rich-text edit without word wrap types its tabs.
      if (item && item->kind == kRichMemoWide && !item->disabled) return false;
      ui::focus_next_tab_stop(shift);
      return true;
    case vk::kEnter:
      return enter(focus, item);
    case vk::kEsc:
      return escape();
    case vk::kUp:
    case vk::kDown:
      // Up and Down are used up without moving the focus out of a single-line edit.
      if (item && item->kind == kEdit) return true;
      [[fallthrough]];
    case vk::kLeft:
    case vk::kRight:
      return ui::focus_arrow(code == vk::kLeft || code == vk::kUp);
    case vk::kF:
      // Alt is excluded because AltGr can arrive as Ctrl with Alt, and such a key types a
      // character.
      if (!ctrl || alt || !enabled_rich(item) || ui::find_dialog_is_open()) return false;
      ui::find_dialog_open(focus);
      return true;
    case vk::kF3:
      if (ctrl || shift || alt || !enabled_rich(item)) return false;
      ui::find_next(focus);
      return true;
    default:
      return false;
  }
}

}  // namespace input
