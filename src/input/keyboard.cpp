/*
 * Keeps the keyboard state that programs read: held keys, rings of pressed keys and typed bytes,
 * and the locks. Presses pass the full-screen switch and the pause handling before they touch that
 * state, so a press consumed there is neither held nor buffered. Each lock has a system state and
 * a program-visible one, which follows the system's unless a program-set value is waiting.
 */
#include "input/keyboard.h"

#include "engine/run_loop.h"
#include "input/key_codes.h"
#include "ui/main_window.h"
#include "values/code_page.h"
#include "values/language.h"

using namespace values;
using namespace engine;
using namespace ui;

namespace input {

KeyboardState g_keyboard;

namespace {

void (*g_full_screen_switch)() = nullptr;

// Indexed by LockKey, so the order must match that enum.
constexpr int32_t kLockCodes[kLockKeyCount] = {vk::kNumLock, vk::kCapsLock, vk::kScrollLock,
                                               vk::kInsert};

int32_t next(int32_t position) { return position == kRingSize - 1 ? 0 : position + 1; }

int32_t lock_of_code(int32_t code) {
  for (int32_t key = 0; key < kLockKeyCount; ++key)
    if (kLockCodes[key] == code) return key;
  return -1;
}

void read_lock(int32_t key) {
  KeyboardState& k = g_keyboard;
  if (!k.lock_waiting[key]) k.lock[key] = k.system_lock[key];
}

// Counts only a change from up to held, so automatic repeats leave down_count right; the unsigned
// comparison also turns away negative codes.
void mark_held(int32_t code) {
  KeyboardState& k = g_keyboard;
  if (static_cast<uint32_t>(code) >= 256 || k.down[code]) return;
  k.down[code] = 1;
  ++k.down_count;
}

void mark_released(int32_t code) {
  KeyboardState& k = g_keyboard;
  if (static_cast<uint32_t>(code) >= 256 || !k.down[code]) return;
  k.down[code] = 0;
  --k.down_count;
}

// Keys that would open the window's menu.
bool menu_key(int32_t code) { return code == vk::kAlt || code == vk::kF10; }

}  // namespace

void KeyRing::push(int32_t code) {
  entries[write] = code;
  write = next(write);
  // A full ring gives up its oldest entry here, since equal positions would read as empty.
  if (write == read) read = next(read);
}

int32_t KeyRing::pop() {
  if (empty()) return 0;
  int32_t code = entries[read];
  read = next(read);
  return code;
}

int32_t KeyRing::newest() const {
  if (empty()) return 0;
  return entries[write == 0 ? kRingSize - 1 : write - 1];
}

void KeyRing::drop_newest() {
  if (!empty()) write = write == 0 ? kRingSize - 1 : write - 1;
}

void keyboard_reset() { g_keyboard = KeyboardState{}; }

int32_t lock_key_code(LockKey key) { return kLockCodes[key]; }

bool keyboard_key_down(int32_t code, bool system, bool auto_repeat) {
  KeyboardState& k = g_keyboard;
  // Tested before the pause, so Alt+Enter does not end one. Repeats are kept from the window too,
  // but do not switch again.
  if (system && (code == vk::kEnter || code == vk::kKeypadEnter)) {
    if (!auto_repeat && main_window_in_charge() && g_full_screen_switch) g_full_screen_switch();
    return true;
  }
  // The pause key does not repeat; a repeat would end the pause it began.
  if (code == vk::kPause && auto_repeat) return false;
  // While paused, any other press only resumes the run and is not recorded.
  if (engine::run_loop_paused) {
    engine::run_loop_paused = false;
    return false;
  }
  if (code == vk::kPause) {
    engine::run_loop_paused = true;
    return false;
  }
  // Must be noted before mark_held below sets the flag, or Ctrl would seem to have been held
  // already.
  if (code == vk::kCtrl) k.ctrl_was_down = k.down[vk::kCtrl];
  if (int32_t lock = lock_of_code(code); lock >= 0) {
    if (!auto_repeat) k.system_lock[lock] ^= 1;
    read_lock(lock);
  }
  // AltGr arrives as Ctrl followed by right Alt; the Ctrl is not the user's.
  if (code == vk::kRightAlt) {
    // With Ctrl up beforehand, the presses 17 and 165 leave only 165 in the ring and held. A Ctrl
    // that was already down stays held.
    if (k.keys.newest() == vk::kCtrl) k.keys.drop_newest();
    if (!k.ctrl_was_down) mark_released(vk::kCtrl);
  }
  mark_held(code);
  k.keys.push(code);
  return menu_key(code);
}

bool keyboard_key_up(int32_t code, bool shift_down) {
  mark_released(code);
  // Releasing both Shift keys at once can report only one of them.
  if (!shift_down) {
    if (code == vk::kShift) mark_released(vk::kRightShift);
    if (code == vk::kRightShift) mark_released(vk::kShift);
  }
  return menu_key(code);
}

void keyboard_character(uint8_t byte) { g_keyboard.characters.push(byte); }

void keyboard_type_utf8(const char* text, int32_t length) {
  for (int32_t i = 0; i < length;) {
    const int32_t n = utf8_char_length(text + i, length - i);
    if (n == 0) {  // not a character at all
      ++i;
      continue;
    }
    // One character at a time, so that one the code page lacks can be told
    // from a question mark typed as such.
    char bytes[8];
    const int32_t count = code_page_from_utf8(g_language.code_page, text + i, n, bytes,
                                              static_cast<int32_t>(sizeof bytes));
    // A single question mark made from any other character is taken as the converter's substitute
    // and dropped.
    const bool lacking = count == 1 && bytes[0] == '?' && text[i] != '?';
    if (!lacking)
      for (int32_t b = 0; b < count; ++b) keyboard_character(static_cast<uint8_t>(bytes[b]));
    i += n;
  }
}

// The key and character rings are kept, so input buffered before the change can still be read.
void keyboard_focus_changed() {
  KeyboardState& k = g_keyboard;
  for (uint8_t& held : k.down) held = 0;
  k.down_count = 0;
  for (int32_t key = 0; key < kLockKeyCount; ++key) read_lock(key);
}

void keyboard_set_system_lock(LockKey key, bool on) { g_keyboard.system_lock[key] = on; }

void keyboard_set_lock(LockKey key, bool on) {
  g_keyboard.lock[key] = on;
  // Until the pump applies it, lock key presses toggle only the system state and leave the
  // program's value alone.
  g_keyboard.lock_waiting[key] = true;
}

void keyboard_apply_lock_keys() {
  KeyboardState& k = g_keyboard;
  for (int32_t key = 0; key < kLockKeyCount; ++key) {
    if (!k.lock_waiting[key]) continue;
    k.lock_waiting[key] = false;
    // Overwrites any toggle made while the value waited; the next press then toggles from the
    // program's value.
    k.system_lock[key] = k.lock[key];
  }
}

void keyboard_set_full_screen_switch(void (*toggle)()) { g_full_screen_switch = toggle; }

}  // namespace input
