// Identifiers that shape programs: groups, statements, slots, declarations,
// literals and the variables of the value kinds. The compiler and the
// engine's translation rules test items against these.
#pragma once

#include <cstdint>

#include "engine/identifiers.h"

namespace engine {

constexpr int32_t kIconVariableAltId = 0;  // compiled like kIconVariableId
constexpr int32_t kGroupId = 1;
constexpr int32_t kIfId = 2;
constexpr int32_t kIfCondId = 3;
constexpr int32_t kThenId = 4;
constexpr int32_t kElseId = 5;
constexpr int32_t kWhileId = 6;
constexpr int32_t kWhileCondId = 7;
constexpr int32_t kWhileBodyId = 8;
constexpr int32_t kBreakId = 9;
constexpr int32_t kNumSignId = 10;
constexpr int32_t kCaseId = 11;
constexpr int32_t kCaseExprId = 12;
constexpr int32_t kCaseOnId = 13;
constexpr int32_t kCaseEquId = 14;
constexpr int32_t kDefaultId = 15;
constexpr int32_t kNumId = 16;
constexpr int32_t kNumPointId = 27;
constexpr int32_t kNumExpId = 28;
constexpr int32_t kRealId = 43;
constexpr int32_t kIconVariableId = 44;
constexpr int32_t kSoundId = 45;
constexpr int32_t kMusicId = 46;
constexpr int32_t kFunctionId = 47;
constexpr int32_t kMapId = 48;
constexpr int32_t kSpriteId = 49;
constexpr int32_t kTextId = 51;
constexpr int32_t kIparamId = 53;
constexpr int32_t kOparamId = 54;
constexpr int32_t kListId = 56;
constexpr int32_t kLogicId = 63;
constexpr int32_t kTextConstId = 64;
constexpr int32_t kTrueId = 65;
constexpr int32_t kFalseId = 66;
constexpr int32_t kReturnId = 73;
constexpr int32_t kWaitId = 122;
constexpr int32_t kPictureVariableId = 246;
constexpr int32_t kRepeatId = 247;
constexpr int32_t kRepeatNumId = 248;
constexpr int32_t kSpriteXId = 250;
constexpr int32_t kSpriteYId = 251;
constexpr int32_t kSpriteDirId = 252;
constexpr int32_t kSpriteMoveId = 253;
constexpr int32_t kSpriteVisId = 254;
constexpr int32_t kListSizeId = 255;
constexpr int32_t kListIndexId = 256;
constexpr int32_t kListAutoId = 257;
constexpr int32_t kCommentId = 402;
constexpr int32_t kSpritePhaseId = 636;
constexpr int32_t kSpriteStatusId = 637;

// The digit an identifier stands for (17 to 26 are 0 to 9), or -1.
constexpr int32_t kDigit0Id = 17;
constexpr int32_t digit_value(int32_t id) {
  return id >= kDigit0Id && id <= kDigit0Id + 9 ? id - kDigit0Id : -1;
}

// The variable identifier of each value kind.
constexpr int32_t variable_id_of(ResultKind kind) {
  switch (kind) {
    case ResultKind::kNumber:
      return kRealId;
    case ResultKind::kLogic:
      return kLogicId;
    case ResultKind::kText:
      return kTextId;
    case ResultKind::kIcon:
      return kIconVariableId;
    case ResultKind::kMap:
      return kMapId;
    case ResultKind::kPicture:
      return kPictureVariableId;
    case ResultKind::kSprite:
      return kSpriteId;
    case ResultKind::kSound:
      return kSoundId;
    case ResultKind::kMusic:
      return kMusicId;
    default:
      return -1;
  }
}

// The local stack (result kind - 1) of a variable identifier, or -1.
constexpr int32_t variable_stack(int32_t id) {
  for (int k = 1; k < kResultKindCount; ++k) {
    if (variable_id_of(static_cast<ResultKind>(k)) == id) return k - 1;
  }
  return -1;
}

}  // namespace engine
