// The keyboard rules: the key-down table, the rings, the pause key, the Ctrl
// and Shift rules, the lock states and typing into the code page.
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_loop.h"
#include "input/input_functions.h"
#include "input/key_codes.h"
#include "ui/main_window.h"
#include "values/language.h"

using namespace values;
using namespace engine;
using namespace ui;

namespace {

using namespace input;

constexpr int32_t kA = 65, kQ = 81, kF10 = 121;

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { input_reset(); }
  void TearDown() override {
    input_reset();
    keyboard_set_full_screen_switch(nullptr);
    g_main_window = MainWindowState{};
    g_language.code_page = 1252;
  }

  static void press(int32_t code) { keyboard_key_down(code, false, false); }
  static void release(int32_t code) { keyboard_key_up(code, false); }

  static std::vector<int32_t> drain(KeyRing& ring) {
    std::vector<int32_t> codes;
    while (!ring.empty()) codes.push_back(ring.pop());
    return codes;
  }
  static std::string typed() {
    std::string bytes;
    while (!g_keyboard.characters.empty())
      bytes.push_back(static_cast<char>(g_keyboard.characters.pop()));
    return bytes;
  }
};

TEST_F(KeyboardTest, HeldKeysAreCountedOnce) {
  press(kA);
  press(kA);  // a repeat
  press(kQ);
  EXPECT_EQ(g_keyboard.down_count, 2);
  release(kA);
  release(kA);
  EXPECT_EQ(g_keyboard.down_count, 1);
  EXPECT_FALSE(g_keyboard.down[kA]);
  EXPECT_TRUE(g_keyboard.down[kQ]);
  EXPECT_EQ(drain(g_keyboard.keys), (std::vector<int32_t>{kA, kA, kQ}));
}

// A ring of 20 holds the newest 19 entries: a write that makes the
// positions equal drops the oldest.
TEST_F(KeyboardTest, RingsKeepTheNewestNineteen) {
  for (int32_t n : {19, 20, 21, 100}) {
    SCOPED_TRACE(n);
    KeyRing ring;
    for (int32_t i = 1; i <= n; ++i) ring.push(i);
    std::vector<int32_t> expected;
    for (int32_t i = n > 19 ? n - 18 : 1; i <= n; ++i) expected.push_back(i);
    EXPECT_EQ(drain(ring), expected);
    EXPECT_EQ(ring.pop(), 0);
  }
  for (int32_t i = 0; i < 25; ++i) keyboard_character(static_cast<uint8_t>('a' + i));
  EXPECT_EQ(typed(), "ghijklmnopqrstuvwxy");
}

TEST_F(KeyboardTest, PauseStopsUntilTheNextKeyWhichIsNotRecorded) {
  press(vk::kPause);
  EXPECT_TRUE(engine::run_loop_paused);
  EXPECT_TRUE(g_keyboard.keys.empty());
  // The pause key does not repeat itself out of the pause.
  keyboard_key_down(vk::kPause, false, true);
  EXPECT_TRUE(engine::run_loop_paused);
  press(kA);
  EXPECT_FALSE(engine::run_loop_paused);
  EXPECT_TRUE(g_keyboard.keys.empty());
  EXPECT_FALSE(g_keyboard.down[kA]);
  press(kA);
  EXPECT_EQ(drain(g_keyboard.keys), std::vector<int32_t>{kA});
  // Pause again while paused ends the pause.
  press(vk::kPause);
  press(vk::kPause);
  EXPECT_FALSE(engine::run_loop_paused);
}

// AltGr arrives as Ctrl followed by right Alt: the Ctrl is not the user's.
TEST_F(KeyboardTest, AltGrTakesBackItsCtrl) {
  press(vk::kCtrl);
  press(vk::kRightAlt);
  press(kQ);
  EXPECT_EQ(drain(g_keyboard.keys), (std::vector<int32_t>{vk::kRightAlt, kQ}));
  EXPECT_FALSE(g_keyboard.down[vk::kCtrl]);
  EXPECT_EQ(g_keyboard.down_count, 2);

  // A Ctrl that was held before stays held.
  input_reset();
  press(vk::kCtrl);
  press(vk::kCtrl);  // the system's Ctrl of AltGr, while the user holds Ctrl
  press(vk::kRightAlt);
  EXPECT_TRUE(g_keyboard.down[vk::kCtrl]);
  EXPECT_EQ(drain(g_keyboard.keys), (std::vector<int32_t>{vk::kCtrl, vk::kRightAlt}));
}

TEST_F(KeyboardTest, ReleasingOneShiftReleasesBothWhenNoneIsDown) {
  press(vk::kShift);
  press(vk::kRightShift);
  keyboard_key_up(vk::kShift, true);  // the right one is still down
  EXPECT_TRUE(g_keyboard.down[vk::kRightShift]);
  press(vk::kShift);
  keyboard_key_up(vk::kShift, false);
  EXPECT_FALSE(g_keyboard.down[vk::kRightShift]);
  EXPECT_EQ(g_keyboard.down_count, 0);

  press(vk::kShift);
  press(vk::kRightShift);
  keyboard_key_up(vk::kRightShift, false);
  EXPECT_FALSE(g_keyboard.down[vk::kShift]);
  EXPECT_EQ(g_keyboard.down_count, 0);
}

int g_switches = 0;
void count_switch() { ++g_switches; }

TEST_F(KeyboardTest, MenuKeysAndAltEnterAreKeptFromTheWindow) {
  EXPECT_TRUE(keyboard_key_down(vk::kAlt, false, false));
  EXPECT_TRUE(keyboard_key_down(kF10, false, false));
  EXPECT_FALSE(keyboard_key_down(kA, true, false));
  EXPECT_TRUE(keyboard_key_up(vk::kAlt, false));
  EXPECT_FALSE(keyboard_key_up(kA, false));
  drain(g_keyboard.keys);

  // Without a switch Alt+Enter does nothing but is kept from the window.
  EXPECT_TRUE(keyboard_key_down(vk::kEnter, true, false));
  keyboard_set_full_screen_switch(count_switch);
  g_switches = 0;
  EXPECT_TRUE(keyboard_key_down(vk::kEnter, true, false));
  EXPECT_TRUE(keyboard_key_down(vk::kKeypadEnter, true, false));
  keyboard_key_down(vk::kEnter, true, true);  // held: no switching to and fro
  EXPECT_EQ(g_switches, 2);
  g_main_window.dialog_mode = true;
  EXPECT_TRUE(keyboard_key_down(vk::kEnter, true, false));
  EXPECT_EQ(g_switches, 2);
  EXPECT_TRUE(g_keyboard.keys.empty());
  EXPECT_FALSE(keyboard_key_down(vk::kEnter, false, false));
  EXPECT_EQ(drain(g_keyboard.keys), std::vector<int32_t>{vk::kEnter});
}

TEST_F(KeyboardTest, LockKeysToggleAndProgramSetStatesWaitForThePump) {
  press(vk::kCapsLock);
  release(vk::kCapsLock);
  EXPECT_EQ(g_keyboard.lock[kCapsLock], 1);
  keyboard_key_down(vk::kCapsLock, false, true);  // a repeat toggles nothing
  EXPECT_EQ(g_keyboard.lock[kCapsLock], 1);
  press(vk::kCapsLock);
  EXPECT_EQ(g_keyboard.lock[kCapsLock], 0);

  // The program's state is read back at once; a lock key pressed before
  // the pump applies it does not overwrite it.
  keyboard_set_lock(kNumLock, true);
  EXPECT_EQ(g_keyboard.lock[kNumLock], 1);
  EXPECT_EQ(g_keyboard.system_lock[kNumLock], 0);
  press(vk::kNumLock);
  EXPECT_EQ(g_keyboard.lock[kNumLock], 1);
  keyboard_apply_lock_keys();
  EXPECT_EQ(g_keyboard.system_lock[kNumLock], 1);
  press(vk::kNumLock);
  EXPECT_EQ(g_keyboard.lock[kNumLock], 0);

  // What the window system reports is read when a lock key is pressed or
  // the focus changes.
  keyboard_set_system_lock(kScrollLock, true);
  EXPECT_EQ(g_keyboard.lock[kScrollLock], 0);
  keyboard_focus_changed();
  EXPECT_EQ(g_keyboard.lock[kScrollLock], 1);
  press(vk::kInsert);
  EXPECT_EQ(g_keyboard.lock[kInsertLock], 1);
  const int32_t codes[kLockKeyCount] = {144, 20, 145, 45};
  for (LockKey key : {kNumLock, kCapsLock, kScrollLock, kInsertLock})
    EXPECT_EQ(lock_key_code(key), codes[key]);
}

TEST_F(KeyboardTest, FocusChangeReleasesEveryKey) {
  press(kA);
  press(vk::kShift);
  keyboard_focus_changed();
  EXPECT_EQ(g_keyboard.down_count, 0);
  EXPECT_FALSE(g_keyboard.down[kA]);
  // The presses stay in the ring; the release that follows changes nothing.
  release(kA);
  EXPECT_EQ(g_keyboard.down_count, 0);
  EXPECT_EQ(drain(g_keyboard.keys), (std::vector<int32_t>{kA, vk::kShift}));
}

TEST_F(KeyboardTest, TypingGoesIntoTheCurrentCodePage) {
  struct Case {
    int32_t code_page;
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {1250, "\xc4\x8d", "\xe8"},          // c with caron
      {1252, "\xc4\x8d", ""},              // not in the page: dropped
      {1252, "a?\xe2\x82\xac", "a?\x80"},  // a question mark typed stays
      {1252, "\x01\r\x1b", "\x01\r\x1b"},  // control characters pass
      {1251, "\xd1\x84x", "\xf4x"},        // Cyrillic ef
      {1252, "\xff\xc3", ""},              // not UTF-8
      {1252, "\xf0\x9f\x98\x80z", "z"},    // beyond the pages' characters
      {932, "\xe3\x81\x82", "\x82\xa0"},   // a double-byte character, byte by byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    g_language.code_page = c.code_page;
    keyboard_type_utf8(c.utf8.data(), static_cast<int32_t>(c.utf8.size()));
    EXPECT_EQ(typed(), c.bytes);
  }
}

}  // namespace
