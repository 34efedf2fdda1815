// Identifiers that shape programs: groups, statements, slots, declarations,
// literals and the variables of the value kinds. The compiler and the
// engine's translation rules test items against these.
#pragma once

#include <cstdint>

#include "engine/identifiers.h"

namespace ids {

constexpr int32_t kPicture0 = 0;  // compiled like kPicture
constexpr int32_t kGroup = 1;
constexpr int32_t kIf = 2;
constexpr int32_t kIfCond = 3;
constexpr int32_t kThen = 4;
constexpr int32_t kElse = 5;
constexpr int32_t kWhile = 6;
constexpr int32_t kWhileCond = 7;
constexpr int32_t kWhileBody = 8;
constexpr int32_t kBreak = 9;
constexpr int32_t kNumSign = 10;
constexpr int32_t kCase = 11;
constexpr int32_t kCaseExpr = 12;
constexpr int32_t kCaseOn = 13;
constexpr int32_t kCaseEqu = 14;
constexpr int32_t kDefault = 15;
constexpr int32_t kNum = 16;
constexpr int32_t kNumPoint = 27;
constexpr int32_t kNumExp = 28;
constexpr int32_t kReal = 43;
constexpr int32_t kPicture = 44;
constexpr int32_t kSound = 45;
constexpr int32_t kMusic = 46;
constexpr int32_t kFunction = 47;
constexpr int32_t kMap = 48;
constexpr int32_t kSprite = 49;
constexpr int32_t kText = 51;
constexpr int32_t kIparam = 53;
constexpr int32_t kOparam = 54;
constexpr int32_t kList = 56;
constexpr int32_t kLogic = 63;
constexpr int32_t kTextConst = 64;
constexpr int32_t kTrue = 65;
constexpr int32_t kFalse = 66;
constexpr int32_t kReturn = 73;
constexpr int32_t kWait = 122;
constexpr int32_t kCommandLine = 244;
constexpr int32_t kReturnCode = 245;
constexpr int32_t kBackground = 246;
constexpr int32_t kRepeat = 247;
constexpr int32_t kRepeatNum = 248;
constexpr int32_t kSpriteX = 250;
constexpr int32_t kSpriteY = 251;
constexpr int32_t kSpriteDir = 252;
constexpr int32_t kSpriteMove = 253;
constexpr int32_t kSpriteVis = 254;
constexpr int32_t kListSize = 255;
constexpr int32_t kListIndex = 256;
constexpr int32_t kListAuto = 257;
constexpr int32_t kComment = 402;
constexpr int32_t kSpritePhase = 636;
constexpr int32_t kSpriteStatus = 637;

// The digit an identifier stands for (17 to 26 are 0 to 9), or -1.
constexpr int32_t kDigit0 = 17;
constexpr int32_t digit_value(int32_t id) {
  return id >= kDigit0 && id <= kDigit0 + 9 ? id - kDigit0 : -1;
}

// The variable identifier of each value kind.
constexpr int32_t variable_of(ResultKind kind) {
  switch (kind) {
    case ResultKind::kNumber:
      return kReal;
    case ResultKind::kLogic:
      return kLogic;
    case ResultKind::kText:
      return kText;
    case ResultKind::kIcon:
      return kPicture;
    case ResultKind::kMap:
      return kMap;
    case ResultKind::kPicture:
      return kBackground;
    case ResultKind::kSprite:
      return kSprite;
    case ResultKind::kSound:
      return kSound;
    case ResultKind::kMusic:
      return kMusic;
    default:
      return -1;
  }
}

// The local stack (result kind - 1) of a variable identifier, or -1.
constexpr int32_t variable_stack(int32_t id) {
  for (int k = 1; k < kResultKindCount; ++k) {
    if (variable_of(static_cast<ResultKind>(k)) == id) return k - 1;
  }
  return -1;
}

}  // namespace ids
