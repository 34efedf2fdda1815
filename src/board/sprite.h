// Sprites: the look of a sprite (SpriteData, shared and reference-counted)
// and its state on the board (Sprite, one record per sprite variable slot),
// both in values/records.h. Sprites 0 and 1 of the sprite buffer are the
// walkers.
#pragma once

#include <cstdint>

#include "board/picture.h"

namespace board {

// A new data block (count 1) with phases x directions empty pictures;
// phases and directions below 1 are taken as 1.
values::SpriteData* sprite_data_new(int32_t phases, int32_t directions);

}  // namespace board
