// Key codes: the numbers programs see for keys. They are the virtual-key
// codes of the system the programs were written for, with left and right
// Shift, Ctrl and Alt apart, keypad codes that do not depend on Num Lock
// (keypad Enter 173) and the grey navigation keys keeping their own codes.
//
// The window system here describes a key by Qt's key value (what the key
// means in the current layout), Qt's modifiers (the keypad flag among them)
// and the native scan code (the evdev code + 8 under X11 and Wayland, 0 for
// events made by software). Letters follow the layout, as they did on the
// original system (the key labelled A gives 65 on any layout); digits and
// punctuation follow the key's position on a US keyboard, so that a Czech
// or French digit row still gives 49 ... 48; special keys follow their
// meaning, with the scan code telling the left and right modifiers apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace input {

// Codes the keyboard rules treat specially.
namespace vk {
constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kEnter = 13;
constexpr int32_t kShift = 16;
constexpr int32_t kCtrl = 17;
constexpr int32_t kAlt = 18;
constexpr int32_t kPause = 19;
constexpr int32_t kCapsLock = 20;
constexpr int32_t kEsc = 27;
constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kDown = 40;
constexpr int32_t kInsert = 45;
constexpr int32_t kF = 70;
constexpr int32_t kF3 = 114;
constexpr int32_t kF10 = 121;
constexpr int32_t kNumLock = 144;
constexpr int32_t kScrollLock = 145;
constexpr int32_t kRightShift = 161;
constexpr int32_t kRightCtrl = 163;
constexpr int32_t kRightAlt = 165;
constexpr int32_t kKeypadEnter = 173;
}  // namespace vk

// A key as the window system reports it.
struct KeyIdentity {
  int32_t qt_key = 0;
  uint32_t modifiers = 0;  // Qt's modifier bits
  uint32_t native_scan_code = 0;
};

// The program's code of the key, 1 ... 255; 0 for keys that have none
// (media keys, keys only other layouts have and that give no scan code).
int32_t key_code(const KeyIdentity& key);

// The key-code constants of the vocabulary (vk_f1 ... vk_space, vk_rwin ...
// vk_ralt): each identifier with the code it stands for.
struct KeyConstant {
  int16_t id;
  uint8_t code;
};
constexpr size_t kKeyConstantCount = 104;
std::span<const KeyConstant> key_constants();

// The code a vk_* name stands for, or 0 when the name is not one of them.
int32_t key_code_by_name(std::string_view name);

}  // namespace input
