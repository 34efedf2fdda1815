// The values of Qt's key and modifier enumerations that the key table is
// written in. They are part of Qt's stable interface; the platform tests
// check each against Qt's own headers, so that the plain table needs none.
#pragma once

#include <cstdint>

namespace input {

namespace qt {

// Keys that produce printable ASCII have their character as their value:
// ' ' ... '~', with the letters in upper case ('A' ... 'Z').
constexpr int32_t kKeyEscape = 0x01000000;
constexpr int32_t kKeyTab = 0x01000001;
constexpr int32_t kKeyBacktab = 0x01000002;
constexpr int32_t kKeyBackspace = 0x01000003;
constexpr int32_t kKeyReturn = 0x01000004;
constexpr int32_t kKeyEnter = 0x01000005;  // the keypad's Enter
constexpr int32_t kKeyInsert = 0x01000006;
constexpr int32_t kKeyDelete = 0x01000007;
constexpr int32_t kKeyPause = 0x01000008;
constexpr int32_t kKeyPrint = 0x01000009;
constexpr int32_t kKeySysReq = 0x0100000a;
constexpr int32_t kKeyClear = 0x0100000b;  // keypad 5 with Num Lock off
constexpr int32_t kKeyHome = 0x01000010;
constexpr int32_t kKeyEnd = 0x01000011;
constexpr int32_t kKeyLeft = 0x01000012;
constexpr int32_t kKeyUp = 0x01000013;
constexpr int32_t kKeyRight = 0x01000014;
constexpr int32_t kKeyDown = 0x01000015;
constexpr int32_t kKeyPageUp = 0x01000016;
constexpr int32_t kKeyPageDown = 0x01000017;
constexpr int32_t kKeyShift = 0x01000020;
constexpr int32_t kKeyControl = 0x01000021;
constexpr int32_t kKeyMeta = 0x01000022;
constexpr int32_t kKeyAlt = 0x01000023;
constexpr int32_t kKeyCapsLock = 0x01000024;
constexpr int32_t kKeyNumLock = 0x01000025;
constexpr int32_t kKeyScrollLock = 0x01000026;
constexpr int32_t kKeyF1 = 0x01000030;  // F1 ... F35 follow in order
constexpr int32_t kKeyF24 = 0x01000047;
constexpr int32_t kKeySuperL = 0x01000053;
constexpr int32_t kKeySuperR = 0x01000054;
constexpr int32_t kKeyMenu = 0x01000055;
constexpr int32_t kKeyAltGr = 0x01001103;
constexpr int32_t kKeyCancel = 0x01020001;  // Ctrl+Pause (Break)

constexpr uint32_t kShiftModifier = 0x02000000;
constexpr uint32_t kControlModifier = 0x04000000;
constexpr uint32_t kAltModifier = 0x08000000;
constexpr uint32_t kMetaModifier = 0x10000000;
constexpr uint32_t kKeypadModifier = 0x20000000;
constexpr uint32_t kGroupSwitchModifier = 0x40000000;

}  // namespace qt

}  // namespace input
