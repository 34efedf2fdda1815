// The sprite clip rectangle: sprites are drawn only inside it. Sides in
// board pixels, set by the clip commands within +-kSpriteClipLimit.
#pragma once

#include <cstdint>

namespace board {

constexpr int32_t kSpriteClipLimit = 32000000;

struct SpriteClip {
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = kSpriteClipLimit;
  int32_t top = kSpriteClipLimit;
};

extern SpriteClip g_sprite_clip;

}  // namespace board
