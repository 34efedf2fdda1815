// The keyboard as programs see it: which keys are held, the keys pressed and
// the characters typed since the program last read them, the pause key and
// the four lock states. Window events and input scripts feed it through the
// keyboard_* steps below, during the message pump; the program reads it
// between pump passes.
#pragma once

#include <cstdint>

namespace input {

// A ring of 20 codes. Empty when both positions are equal; a write that
// makes them equal drops the oldest entry, so it keeps the newest 19.
constexpr int32_t kRingSize = 20;

struct KeyRing {
  int32_t entries[kRingSize] = {};
  int32_t write = 0;
  int32_t read = 0;

  bool empty() const { return write == read; }
  void push(int32_t code);
  // The oldest entry, removed; 0 when empty.
  int32_t pop();
  // The newest entry, or 0 when empty.
  int32_t newest() const;
  // Removes the newest entry.
  void drop_newest();
  void clear() { write = read = 0; }
};

// The lock keys, in the order the pump applies program-set states.
enum LockKey : int32_t { kNumLock, kCapsLock, kScrollLock, kInsertLock, kLockKeyCount };

struct KeyboardState {
  uint8_t down[256] = {};  // 1 while the key of that code is held
  int32_t down_count = 0;
  KeyRing keys;
  KeyRing characters;  // bytes of typed characters in the current code page
  // Whether Ctrl was already held when its last press arrived.
  bool ctrl_was_down = false;
  // The lock states as the program reads them, and whether a state the
  // program set waits for the next pump pass.
  uint8_t lock[kLockKeyCount] = {};
  bool lock_waiting[kLockKeyCount] = {};
  // The toggle states as the system's keyboard state holds them: each press
  // of a lock key toggles its state, a program-set state replaces it. Only
  // the program sees them; the keyboard's lights are left alone.
  uint8_t system_lock[kLockKeyCount] = {};
};

extern KeyboardState g_keyboard;

// A fresh keyboard: nothing held or buffered, the locks off.
void keyboard_reset();

// The code of a lock key.
int32_t lock_key_code(LockKey key);

// A key press (also each automatic repeat while the key is held). `system`:
// Alt is held without Ctrl, as for the window system's menu keys. Returns
// true when the press is to be kept from the window (Alt, F10, Alt+Enter).
bool keyboard_key_down(int32_t code, bool system, bool auto_repeat);

// A key release; `shift_down`: whether the system still sees a Shift key
// held. Returns true when the release is to be kept from the window.
bool keyboard_key_up(int32_t code, bool shift_down);

// A typed character, as one byte (a character of a multi-byte code page
// arrives as its bytes, one after the other).
void keyboard_character(uint8_t byte);

// Typed text in UTF-8: each character converted into the program's current
// code page and appended; a character the code page cannot hold is dropped.
void keyboard_type_utf8(const char* text, int32_t length);

// The main window got or lost the focus: no key is held any longer (its
// release would go to another window), and the lock states are read again
// unless a program-set one waits.
void keyboard_focus_changed();

// What the window system reports of a lock key's state.
void keyboard_set_system_lock(LockKey key, bool on);

// The program sets a lock state: it reads the new state at once, and the
// system's state follows at the next pump pass.
void keyboard_set_lock(LockKey key, bool on);

// Applies the waiting program-set lock states (the pump, before messages).
void keyboard_apply_lock_keys();

// Alt+Enter in the main window switches full-screen mode through this
// function; until one is set it does nothing.
void keyboard_set_full_screen_switch(void (*toggle)());

}  // namespace input
