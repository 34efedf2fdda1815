// The key table: the codes programs see for the keys of a Linux keyboard,
// as Qt describes them (key, modifiers, scan code = evdev code + 8).
#include "input/key_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/identifiers.h"
#include "input/qt_keys.h"

using namespace engine;

namespace {

using namespace input;
using namespace input::qt;

// Checks the lookup from a key identity (Qt key, modifiers, native scan code) to a numeric key
// code, and the lookup from a constant's name to the same number. Most tests hand a table of rows
// to a shared helper, which asks for the code of each row and compares it with the expected
// number. The rows vary one part of the identity at a time, or leave the scan code at 0, to show
// which part decides. The last test joins the two lookups: it builds a keyboard from evdev codes,
// collects the codes it gives and holds the named constants against them.
constexpr uint32_t kKeypad = kKeypadModifier;

// The native scan code of an evdev code under X11 and Wayland.
constexpr uint32_t scan(uint32_t evdev) { return evdev + 8; }

// One expectation: the first field only labels failures, the next three form the identity passed
// to key_code, and the last is the expected result, where 0 means that the key has no code.
struct KeyCase {
  const char* key;
  int32_t qt_key;
  uint32_t modifiers;
  uint32_t scan_code;
  int32_t code;
};

void expect_codes(std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the trace above
    // tells which row failed.
    EXPECT_EQ(key_code({c.qt_key, c.modifiers, c.scan_code}), c.code);
  }
}

TEST(KeyCodes, LeftAndRightModifiersApart) {
  // Left and right Shift, Ctrl and Alt share a Qt key, so the scan code has to separate them:
  // kKeyShift gives 16 at evdev 42 but 161 at evdev 54. Meta is split the same way, into 91 and
  // 92, while kKeySuperL and kKeySuperR already differ as Qt keys.
  expect_codes({
      {"left Shift", kKeyShift, 0, scan(42), 16},
      {"right Shift", kKeyShift, kShiftModifier, scan(54), 161},
      {"left Ctrl", kKeyControl, 0, scan(29), 17},
      {"right Ctrl", kKeyControl, 0, scan(97), 163},
      {"left Alt", kKeyAlt, 0, scan(56), 18},
      {"right Alt", kKeyAlt, 0, scan(100), 165},
      {"AltGr", kKeyAltGr, kGroupSwitchModifier, scan(100), 165},
      {"left Windows", kKeySuperL, 0, scan(125), 91},
      {"right Windows", kKeySuperR, 0, scan(126), 92},
      {"Windows as Meta", kKeyMeta, 0, scan(125), 91},
      {"right Windows as Meta", kKeyMeta, 0, scan(126), 92},
      {"context menu", kKeyMenu, 0, scan(127), 93},
      // Events made by software carry no scan code: the left keys.
      {"Shift without scan code", kKeyShift, 0, 0, 16},
      {"Ctrl without scan code", kKeyControl, 0, 0, 17},
  });
}

// Each keypad key gives one code, with Num Lock on (digits) and off
// (navigation); the grey keys beside keep theirs.
TEST(KeyCodes, KeypadIndependentOfNumLock) {
  struct Pad {
    const char* key;
    // The Qt keys that the same physical key reports in the two Num Lock states; both must lead to
    // the one value in code.
    int32_t num_lock_on, num_lock_off;
    uint32_t evdev;
    int32_t code;
    int32_t grey_key;  // the grey key of the same meaning, 0 when none
    uint32_t grey_evdev;
    int32_t grey_code;
  };
  // For example, evdev 79 arrives as '1' or as kKeyEnd, and both give 97 with the keypad flag. The
  // grey End at evdev 107 has the same Qt key without the flag and gives 35.
  const Pad pads[] = {
      {"keypad 0 / Ins", '0', kKeyInsert, 82, 96, kKeyInsert, 110, 45},
      {"keypad 1 / End", '1', kKeyEnd, 79, 97, kKeyEnd, 107, 35},
      {"keypad 2 / Down", '2', kKeyDown, 80, 98, kKeyDown, 108, 40},
      {"keypad 3 / PgDn", '3', kKeyPageDown, 81, 99, kKeyPageDown, 109, 34},
      {"keypad 4 / Left", '4', kKeyLeft, 75, 100, kKeyLeft, 105, 37},
      {"keypad 5", '5', kKeyClear, 76, 101, 0, 0, 0},
      {"keypad 6 / Right", '6', kKeyRight, 77, 102, kKeyRight, 106, 39},
      {"keypad 7 / Home", '7', kKeyHome, 71, 103, kKeyHome, 102, 36},
      {"keypad 8 / Up", '8', kKeyUp, 72, 104, kKeyUp, 103, 38},
      {"keypad 9 / PgUp", '9', kKeyPageUp, 73, 105, kKeyPageUp, 104, 33},
      {"keypad . / Del", '.', kKeyDelete, 83, 110, kKeyDelete, 111, 46},
  };
  for (const Pad& pad : pads) {
    SCOPED_TRACE(pad.key);
    EXPECT_EQ(key_code({pad.num_lock_on, kKeypad, scan(pad.evdev)}), pad.code);
    EXPECT_EQ(key_code({pad.num_lock_off, kKeypad, scan(pad.evdev)}), pad.code);
    // With no scan code the keypad flag alone must keep these keys apart from the main digits and
    // the grey keys.
    EXPECT_EQ(key_code({pad.num_lock_on, kKeypad, 0}), pad.code);
    EXPECT_EQ(key_code({pad.num_lock_off, kKeypad, 0}), pad.code);
    // Keypad 5 has no grey twin, so its zeros are placeholders and not a key to look up.
    if (pad.grey_key) {
      EXPECT_EQ(key_code({pad.grey_key, 0, scan(pad.grey_evdev)}), pad.grey_code);
      EXPECT_EQ(key_code({pad.grey_key, 0, 0}), pad.grey_code);
    }
  }
  // Enter needs no flag, since Qt gives the keypad and main keys different values: 173 against 13.
  // Clear does need it: 101 with the flag, 12 without. Point and comma at evdev 83 both give 110,
  // so the layout's decimal sign does not matter.
  expect_codes({
      {"keypad Enter", kKeyEnter, kKeypad, scan(96), 173},
      {"keypad Enter without the keypad flag", kKeyEnter, 0, 0, 173},
      {"main Enter", kKeyReturn, 0, scan(28), 13},
      {"keypad +", '+', kKeypad, scan(78), 107},
      {"keypad -", '-', kKeypad, scan(74), 109},
      {"keypad *", '*', kKeypad, scan(55), 106},
      {"keypad /", '/', kKeypad, scan(98), 111},
      {"keypad decimal comma", ',', kKeypad, scan(83), 110},
      {"keypad 5 without the flag (Clear)", kKeyClear, 0, 0, 12},
      {"Num Lock", kKeyNumLock, 0, scan(69), 144},
  });
}

// Letters follow the layout; digits and punctuation the key's place.
TEST(KeyCodes, LayoutsGiveTheSameCodesForTheSameKeys) {
  constexpr int32_t kEacute = 0xc9, kEcaron = 0x1cc, kCyrillicEf = 0x424, kAdiaeresis = 0xc4;
  // A Latin letter wins over its place: 'A' at evdev 16 gives 65, although Q sits there on a US
  // keyboard. For other characters the place decides, so '&' at evdev 2 gives 49, the code of '1',
  // and the Cyrillic letter at evdev 30 gives 65. Without a scan code, '!' and ':' fall back to
  // the US key that carries them, 49 and 186.
  expect_codes({
      {"A on a French keyboard (the place of Q)", 'A', 0, scan(16), 65},
      {"Q on a French keyboard (the place of A)", 'Q', 0, scan(30), 81},
      {"Z on a German keyboard (the place of Y)", 'Z', 0, scan(21), 90},
      {"French 2 (\xc3\xa9 unshifted)", kEacute, 0, scan(3), 50},
      {"French 1 (& unshifted)", '&', 0, scan(2), 49},
      {"Czech 2 (\xc4\x9b unshifted)", kEcaron, 0, scan(3), 50},
      {"US Shift+1", '!', kShiftModifier, scan(2), 49},
      {"Russian \xd1\x84 (the place of A)", kCyrillicEf, 0, scan(30), 65},
      {"German \xc3\x84 (the place of ')", kAdiaeresis, 0, scan(40), 222},
      {"ISO key between Shift and Z", '<', 0, scan(86), 226},
      {"Shift+1 without scan code", '!', kShiftModifier, 0, 49},
      {"colon without scan code", ':', kShiftModifier, 0, 186},
      {"Ctrl+letter", 'C', kControlModifier, scan(46), 67},
  });
}

TEST(KeyCodes, SpecialKeys) {
  // Here the Qt key can overrule the place: evdev 119 gives 19 as Pause but 3 as Cancel. Backtab
  // folds into Tab, and SysReq into Print. Function keys count up from 112, so F12 is 112 + 11 =
  // 123 and F24 is 112 + 23 = 135.
  expect_codes({
      {"Esc", kKeyEscape, 0, scan(1), 27},
      {"Tab", kKeyTab, 0, scan(15), 9},
      {"Shift+Tab", kKeyBacktab, kShiftModifier, scan(15), 9},
      {"Backspace", kKeyBackspace, 0, scan(14), 8},
      {"Space", ' ', 0, scan(57), 32},
      {"Caps Lock", kKeyCapsLock, 0, scan(58), 20},
      {"Scroll Lock", kKeyScrollLock, 0, scan(70), 145},
      {"Pause", kKeyPause, 0, scan(119), 19},
      {"Ctrl+Pause (Break)", kKeyCancel, kControlModifier, scan(119), 3},
      {"Print", kKeyPrint, 0, scan(99), 42},
      {"Alt+Print", kKeySysReq, kAltModifier, scan(99), 42},
      {"F1", kKeyF1, 0, scan(59), 112},
      {"F12", kKeyF1 + 11, 0, scan(88), 123},
      {"F24", kKeyF24, 0, 0, 135},
  });
}

TEST(KeyCodes, KeysWithoutACodeGiveNone) {
  constexpr int32_t kKeyVolumeMute = 0x01000071, kKeyUnknown = 0x01ffffff;  // Qt's values
  // The Cyrillic value that gave 65 at evdev 30 gives 0 once the scan code cannot help. The raw
  // scan code 3 is less than the offset of 8, and an unsigned subtraction would wrap to a huge
  // index.
  expect_codes({
      {"mute (a media key)", kKeyVolumeMute, 0, scan(113), 0},
      {"unknown key", kKeyUnknown, 0, 0, 0},
      {"letter of another alphabet without scan code", 0x424, 0, 0, 0},
      {"scan code beyond the table", 0x424, 0, scan(200), 0},
      {"scan code below the native offset", 0x424, 0, 3, 0},
      {"no key at all", 0, 0, 0, 0},
  });
}

// Every key-code constant of the vocabulary is the code of a key of the
// keyboard, and the names find their codes.
TEST(KeyCodes, ConstantsAreTheCodesOfTheirKeys) {
  struct Physical {
    // Empty for the keys made by the loops below, which count towards the produced codes but are
    // not compared by name.
    const char* name;
    KeyIdentity key;
  };
  std::vector<Physical> keys;
  // Evdev numbers run on along a row of letters, so position gives the code: Q is 16, W is 17 and
  // P, at index 9, is 25. The strings must therefore keep the keyboard's order.
  const char* letters = "QWERTYUIOP";
  for (int i = 0; letters[i]; ++i) keys.push_back({"", {letters[i], 0, scan(16 + i)}});
  letters = "ASDFGHJKL";
  for (int i = 0; letters[i]; ++i) keys.push_back({"", {letters[i], 0, scan(30 + i)}});
  letters = "ZXCVBNM";
  for (int i = 0; letters[i]; ++i) keys.push_back({"", {letters[i], 0, scan(44 + i)}});
  // The function keys are not contiguous in evdev: F1 to F10 are 59 to 68, then F11 and F12 are 87
  // and 88.
  for (int i = 0; i < 12; ++i)
    keys.push_back({"", {kKeyF1 + i, 0, scan(i < 10 ? 59 + i : 87 + i - 10)}});
  // The digit row starts at '1' (evdev 2) and ends with '0' (evdev 11), hence this order. The loop
  // stops at 10 to leave out the terminating null.
  const char digits[] = "1234567890";
  for (int i = 0; i < 10; ++i) keys.push_back({"", {digits[i], 0, scan(2 + i)}});
  // Indexed by the digit itself: keypad 0 is evdev 82 and keypad 7 is 71.
  const uint32_t pad_scan[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  for (int i = 0; i < 10; ++i) keys.push_back({"", {'0' + i, kKeypad, scan(pad_scan[i])}});
  const Physical others[] = {
      {"vk_num_dot", {'.', kKeypad, scan(83)}},
      {"vk_num_plus", {'+', kKeypad, scan(78)}},
      {"vk_num_minus", {'-', kKeypad, scan(74)}},
      {"vk_num_mul", {'*', kKeypad, scan(55)}},
      {"vk_num_div", {'/', kKeypad, scan(98)}},
      {"vk_num_enter", {kKeyEnter, kKeypad, scan(96)}},
      {"vk_numlock", {kKeyNumLock, 0, scan(69)}},
      {"vk_grave", {'`', 0, scan(41)}},
      {"vk_minus", {'-', 0, scan(12)}},
      {"vk_equal", {'=', 0, scan(13)}},
      {"vk_backslash", {'\\', 0, scan(43)}},
      {"vk_lbracket", {'[', 0, scan(26)}},
      {"vk_rbracket", {']', 0, scan(27)}},
      {"vk_semicolon", {';', 0, scan(39)}},
      {"vk_quote", {'\'', 0, scan(40)}},
      {"vk_comma", {',', 0, scan(51)}},
      {"vk_period", {'.', 0, scan(52)}},
      {"vk_slash", {'/', 0, scan(53)}},
      {"vk_esc", {kKeyEscape, 0, scan(1)}},
      {"vk_tab", {kKeyTab, 0, scan(15)}},
      {"vk_capslock", {kKeyCapsLock, 0, scan(58)}},
      {"vk_win", {kKeySuperL, 0, scan(125)}},
      {"vk_back", {kKeyBackspace, 0, scan(14)}},
      {"vk_enter", {kKeyReturn, 0, scan(28)}},
      {"vk_menu", {kKeyMenu, 0, scan(127)}},
      {"vk_left", {kKeyLeft, 0, scan(105)}},
      {"vk_right", {kKeyRight, 0, scan(106)}},
      {"vk_up", {kKeyUp, 0, scan(103)}},
      {"vk_down", {kKeyDown, 0, scan(108)}},
      {"vk_insert", {kKeyInsert, 0, scan(110)}},
      {"vk_delete", {kKeyDelete, 0, scan(111)}},
      {"vk_home", {kKeyHome, 0, scan(102)}},
      {"vk_end", {kKeyEnd, 0, scan(107)}},
      {"vk_pgup", {kKeyPageUp, 0, scan(104)}},
      {"vk_pgdn", {kKeyPageDown, 0, scan(109)}},
      {"vk_print", {kKeyPrint, 0, scan(99)}},
      {"vk_scrolllock", {kKeyScrollLock, 0, scan(70)}},
      {"vk_pause", {kKeyPause, 0, scan(119)}},
      {"vk_shift", {kKeyShift, 0, scan(42)}},
      {"vk_ctrl", {kKeyControl, 0, scan(29)}},
      {"vk_alt", {kKeyAlt, 0, scan(56)}},
      {"vk_space", {' ', 0, scan(57)}},
      {"vk_rwin", {kKeySuperR, 0, scan(126)}},
      {"vk_rshift", {kKeyShift, 0, scan(54)}},
      {"vk_rctrl", {kKeyControl, 0, scan(97)}},
      {"vk_ralt", {kKeyAlt, 0, scan(100)}},
  };
  // Copied, not moved, because the named rows are walked again on their own below.
  keys.insert(keys.end(), std::begin(others), std::end(others));

  std::set<int32_t> produced;
  for (const Physical& k : keys) produced.insert(key_code(k.key));
  std::set<std::string> names;
  for (const KeyConstant& constant : key_constants()) {
    const char* name = identifier_name(constant.id);
    // ASSERT ends the test here, since a null name could not be turned into a std::string in the
    // lines that follow.
    ASSERT_NE(name, nullptr) << constant.id;
    SCOPED_TRACE(name);
    names.insert(name);
    EXPECT_EQ(std::string(name).substr(0, 3), "vk_");
    EXPECT_EQ(key_code_by_name(name), constant.code);
    // Catches a constant whose number none of the listed keys yields; a new constant therefore
    // needs its key in the lists above.
    EXPECT_TRUE(produced.count(constant.code)) << "no key gives " << int(constant.code);
  }
  // The set drops duplicates, so equal sizes also prove that no two constants share a name.
  EXPECT_EQ(names.size(), kKeyConstantCount);
  // The named keys above give the code of the constant of their name.
  for (const Physical& k : others) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(key_code(k.key), key_code_by_name(k.name));
  }
  // Literal numbers tie the names to fixed values, where the loop above only compares two lookups
  // with each other.
  EXPECT_EQ(key_code_by_name("vk_f1"), 112);
  EXPECT_EQ(key_code_by_name("vk_num_enter"), 173);
  // Unknown names give 0, as keys without a code do. F13 has no name even though the key table
  // reaches F24, and the match is case-sensitive.
  for (const char* not_a_key : {"key_vkey", "vk_f13", "", "VK_A"})
    EXPECT_EQ(key_code_by_name(not_a_key), 0) << not_a_key;
}

}  // namespace
