#include "input/key_codes.h"

#include <array>

#include "engine/identifiers.h"
#include "input/qt_keys.h"

using namespace engine;

namespace input {

namespace {

struct QtKeyCode {
  int32_t qt_key;
  uint8_t code;
};

// Keys of the keypad (Qt's keypad flag set), with Num Lock on and off alike.
constexpr QtKeyCode kKeypad[] = {
    {'0', 96},
    {'1', 97},
    {'2', 98},
    {'3', 99},
    {'4', 100},
    {'5', 101},
    {'6', 102},
    {'7', 103},
    {'8', 104},
    {'9', 105},
    {qt::kKeyInsert, 96},  // Num Lock off
    {qt::kKeyEnd, 97},
    {qt::kKeyDown, 98},
    {qt::kKeyPageDown, 99},
    {qt::kKeyLeft, 100},
    {qt::kKeyClear, 101},
    {qt::kKeyRight, 102},
    {qt::kKeyHome, 103},
    {qt::kKeyUp, 104},
    {qt::kKeyPageUp, 105},
    {qt::kKeyDelete, 110},
    {'.', 110},
    {',', 110},  // the decimal key of layouts with a decimal comma
    {'+', 107},
    {'-', 109},
    {'*', 106},
    {'/', 111},
    {qt::kKeyEnter, vk::kKeypadEnter},
};

// Keys whose meaning is the same in every layout.
constexpr QtKeyCode kSpecial[] = {
    {qt::kKeyEscape, 27},
    {qt::kKeyTab, 9},
    {qt::kKeyBacktab, 9},  // Shift+Tab
    {qt::kKeyBackspace, vk::kBackspace},
    {qt::kKeyReturn, vk::kEnter},
    {qt::kKeyInsert, vk::kInsert},
    {qt::kKeyDelete, 46},
    {qt::kKeyPause, vk::kPause},
    {qt::kKeyCancel, 3},  // Ctrl+Pause is Break, not the pause key
    {qt::kKeyPrint, 42},
    {qt::kKeySysReq, 42},  // Alt+Print
    {qt::kKeyClear, 12},
    {qt::kKeyHome, 36},
    {qt::kKeyEnd, 35},
    {qt::kKeyLeft, 37},
    {qt::kKeyUp, 38},
    {qt::kKeyRight, 39},
    {qt::kKeyDown, 40},
    {qt::kKeyPageUp, 33},
    {qt::kKeyPageDown, 34},
    {qt::kKeyCapsLock, vk::kCapsLock},
    {qt::kKeyNumLock, vk::kNumLock},
    {qt::kKeyScrollLock, vk::kScrollLock},
    {qt::kKeyMenu, 93},
    {' ', 32},
};

// Modifier keys: the code of the left key, and the scan code and code of
// the right one. AltGr is the right Alt key of layouts that have it.
struct SidedKey {
  int32_t qt_key;
  uint8_t left;
  uint8_t right_scan;  // evdev code of the right key
  uint8_t right;
};
constexpr SidedKey kSided[] = {
    {qt::kKeyShift, vk::kShift, 54, vk::kRightShift},
    {qt::kKeyControl, vk::kCtrl, 97, vk::kRightCtrl},
    {qt::kKeyAlt, vk::kAlt, 100, vk::kRightAlt},
    {qt::kKeyAltGr, vk::kRightAlt, 100, vk::kRightAlt},
    {qt::kKeyMeta, 91, 126, 92},
    {qt::kKeySuperL, 91, 126, 92},
    {qt::kKeySuperR, 92, 126, 92},
};

// Codes by position: index = evdev code, the key of a US keyboard there.
// Used for the keys whose meaning depends on the layout (digits,
// punctuation, letters of other alphabets) and for keys Qt does not name.
constexpr std::array<uint8_t, 128> kByScanCode = [] {
  std::array<uint8_t, 128> t{};
  const uint8_t row1[] = {27, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187, 8};      // 1 ... 14
  const uint8_t row2[] = {9, 81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 219, 221, 13, 17};  // 15 ...
  const uint8_t row3[] = {65, 83, 68, 70, 71, 72, 74, 75, 76, 186, 222, 192, 16, 220};   // 30 ...
  const uint8_t row4[] = {90, 88, 67, 86, 66, 78, 77, 188, 190, 191, 161, 106, 18, 32, 20};  // 44
  for (size_t i = 0; i < sizeof row1; ++i) t[1 + i] = row1[i];
  for (size_t i = 0; i < sizeof row2; ++i) t[15 + i] = row2[i];
  for (size_t i = 0; i < sizeof row3; ++i) t[30 + i] = row3[i];
  for (size_t i = 0; i < sizeof row4; ++i) t[44 + i] = row4[i];
  for (int i = 0; i < 10; ++i) t[59 + i] = static_cast<uint8_t>(112 + i);  // F1 ... F10
  const uint8_t keypad[] = {144, 145, 103, 104, 105, 109, 100, 101, 102, 107, 97, 98, 99, 96, 110};
  for (size_t i = 0; i < sizeof keypad; ++i) t[69 + i] = keypad[i];  // Num Lock ... keypad .
  t[86] = 226;  // the extra key of ISO keyboards, between left Shift and Z
  t[87] = 122;  // F11
  t[88] = 123;  // F12
  t[96] = vk::kKeypadEnter;
  t[97] = vk::kRightCtrl;
  t[98] = 111;  // keypad /
  t[99] = 42;   // Print
  t[100] = vk::kRightAlt;
  const uint8_t grey[] = {36, 38, 33, 37, 39, 35, 40, 34, 45, 46};  // Home ... Delete
  for (size_t i = 0; i < sizeof grey; ++i) t[102 + i] = grey[i];
  t[119] = vk::kPause;
  t[125] = 91;  // left Windows key
  t[126] = 92;  // right Windows key
  t[127] = 93;  // context menu
  return t;
}();

// Digits and punctuation by character, for keys without a scan code: where
// the character lies on a US keyboard.
constexpr QtKeyCode kUsCharacters[] = {
    {'0', 48},  {'1', 49},  {'2', 50},  {'3', 51},  {'4', 52},  {'5', 53},   {'6', 54},
    {'7', 55},  {'8', 56},  {'9', 57},  {')', 48},  {'!', 49},  {'@', 50},   {'#', 51},
    {'$', 52},  {'%', 53},  {'^', 54},  {'&', 55},  {'*', 56},  {'(', 57},   {'`', 192},
    {'~', 192}, {'-', 189}, {'_', 189}, {'=', 187}, {'+', 187}, {'\\', 220}, {'|', 220},
    {'[', 219}, {'{', 219}, {']', 221}, {'}', 221}, {';', 186}, {':', 186},  {'\'', 222},
    {'"', 222}, {',', 188}, {'<', 188}, {'.', 190}, {'>', 190}, {'/', 191},  {'?', 191},
};

template <size_t N>
int32_t find(const QtKeyCode (&table)[N], int32_t qt_key) {
  for (const QtKeyCode& entry : table)
    if (entry.qt_key == qt_key) return entry.code;
  return 0;
}

// X11 and Wayland report the evdev code + 8; 0 (no scan code) and codes
// beyond the table give -1.
int32_t evdev_code(uint32_t native_scan_code) {
  if (native_scan_code < 8 || native_scan_code - 8 >= kByScanCode.size()) return -1;
  return static_cast<int32_t>(native_scan_code - 8);
}

// The key-code constants: vk_f1 (134) ... vk_space (233), then vk_rwin
// (350) ... vk_ralt (353).
constexpr int16_t kFirstConstant = 134;
constexpr uint8_t kConstantCodes[] = {
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,  // F1 ... F12
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,
    78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  // A ... Z
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105,                // keypad 0 ... 9
    110, 107, 109, 106, 111,                                         // keypad . + - * /
    173,                                                             // keypad Enter
    144,                                                             // Num Lock
    49,  50,  51,  52,  53,  54,  55,  56,  57,  48,                 // 1 ... 9, 0
    192, 189, 187, 220, 219, 221, 186, 222, 188, 190, 191,           // ` - = \ [ ] ; ' , . /
    27,  9,   20,  91,  8,   13,  93,  // Esc, Tab, Caps Lock, Windows, Backspace, Enter, menu
    37,  39,  38,  40,                 // Left, Right, Up, Down
    45,  46,  36,  35,  33,  34,       // Insert, Delete, Home, End, Page Up, Page Down
    42,  145, 19,                      // Print, Scroll Lock, Pause
    16,  17,  18,  32,                 // Shift, Ctrl, Alt, Space
};
constexpr int16_t kFirstRightConstant = 350;
constexpr uint8_t kRightConstantCodes[] = {92, 161, 163, 165};  // Windows, Shift, Ctrl, Alt

static_assert(kFirstConstant + sizeof kConstantCodes - 1 == 233);
static_assert(sizeof kConstantCodes + sizeof kRightConstantCodes == kKeyConstantCount);

constexpr std::array<KeyConstant, kKeyConstantCount> kConstants = [] {
  std::array<KeyConstant, kKeyConstantCount> t{};
  size_t n = 0;
  for (size_t i = 0; i < sizeof kConstantCodes; ++i)
    t[n++] = {static_cast<int16_t>(kFirstConstant + i), kConstantCodes[i]};
  for (size_t i = 0; i < sizeof kRightConstantCodes; ++i)
    t[n++] = {static_cast<int16_t>(kFirstRightConstant + i), kRightConstantCodes[i]};
  return t;
}();

}  // namespace

int32_t key_code(const KeyIdentity& key) {
  const int32_t evdev = evdev_code(key.native_scan_code);
  if ((key.modifiers & qt::kKeypadModifier) || key.qt_key == qt::kKeyEnter) {
    if (int32_t code = find(kKeypad, key.qt_key)) return code;
  }
  for (const SidedKey& sided : kSided)
    if (sided.qt_key == key.qt_key) return evdev == sided.right_scan ? sided.right : sided.left;
  if (key.qt_key >= 'A' && key.qt_key <= 'Z') return key.qt_key;
  if (key.qt_key >= qt::kKeyF1 && key.qt_key <= qt::kKeyF24) return 112 + key.qt_key - qt::kKeyF1;
  if (int32_t code = find(kSpecial, key.qt_key)) return code;
  if (evdev >= 0 && kByScanCode[evdev] != 0) return kByScanCode[evdev];
  return find(kUsCharacters, key.qt_key);
}

std::span<const KeyConstant> key_constants() { return kConstants; }

int32_t key_code_by_name(std::string_view name) {
  const int32_t id = identifier_by_name(name);
  for (const KeyConstant& constant : kConstants)
    if (constant.id == id) return constant.code;
  return 0;
}

}  // namespace input
