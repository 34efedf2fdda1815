/*
 * Maps fixed identifier numbers to what the tools need to know about them: which data section
 * keeps a declaration's value, which character a digit item spells, and whether an item carries
 * its own name. Each function is a plain lookup on its argument without shared state, and the two
 * literal functions are inverses over digits, sign, point and exponent.
 */
#include "common/source_model.h"

namespace tools {

int32_t value_section(int32_t function_id) {
  switch (function_id) {
    case id::kReal:
    case 250:  // sprite_x
    case 251:  // sprite_y
    case 252:  // sprite_dir
    case 636:  // sprite_phase
    case 637:  // sprite_status
    case 256:  // list_index
    case 257:  // list_auto
      return core::kSectionReal;
    case id::kLogic:
    case 253:  // sprite_move
    case 254:  // sprite_vis
      return core::kSectionBool;
    case id::kText:
      return core::kSectionText;
    case 0:
    case id::kIcon:
      return core::kSectionPicture;
    case id::kMap:
      return core::kSectionMap;
    case id::kPicture:
      return core::kSectionBackgrnd;
    case id::kSprite:
      return core::kSectionSprite;
    case id::kSound:
      return core::kSectionSound;
    case id::kMusic:
      return core::kSectionMusic;
  }
  return -1;
}

char literal_char(int32_t function_id) {
  // Relies on the ten digit identifiers being consecutive: 20 gives '0' + 20 - 17, which is '3'.
  if (function_id >= id::kDigit0 && function_id <= id::kDigit0 + 9)
    return static_cast<char>('0' + function_id - id::kDigit0);
  if (function_id == id::kNumSign) return '-';
  if (function_id == id::kNumPoint) return '.';
  if (function_id == id::kNumExp) return 'E';
  return 0;
}

int32_t literal_char_id(char c) {
  if (c >= '0' && c <= '9') return id::kDigit0 + (c - '0');
  if (c == '-') return id::kNumSign;
  if (c == '.') return id::kNumPoint;
  if (c == 'E') return id::kNumExp;
  return -1;
}

bool named_head(int32_t function_id) {
  return function_id == id::kGroup || function_id == id::kComment || function_id == id::kNum ||
         function_id == id::kTextConst;
}

}  // namespace tools
