/*
 * Builds a sprite's look with all its picture slots sharing the one empty picture.
 */
#include "board/sprite.h"

#include "core/memory.h"

using namespace values;

namespace board {

SpriteData* sprite_data_new(int32_t phases, int32_t directions) {
  if (phases < 1) phases = 1;
  if (directions < 1) directions = 1;
  int32_t count = phases * directions;
  SpriteData* data = static_cast<SpriteData*>(core::mem_allocate(sizeof(SpriteData)));
  *data = {1, phases, directions, 1, 55, 1000, 8.0, core::mem_allocate_array<Picture>(count)};
  Picture empty = PictureBlock::empty_block();
  // One reference per slot: 4 phases x 2 directions add 8 in one step.
  empty->refs += count;
  for (int32_t i = 0; i < count; ++i) data->pictures[i] = empty;
  return data;
}

}  // namespace board
