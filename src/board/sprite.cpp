#include "board/sprite.h"

#include "core/memory.h"

SpriteData* SpriteData::empty_block() {
  static Picture pictures[1] = {[] {
    Picture picture = PictureBlock::empty_block();
    ++picture->refs;
    return picture;
  }()};
  static SpriteData empty = {1, 1, 1, 1, 55, 1000, 8.0, pictures};
  return &empty;
}

void SpriteData::free_block(SpriteData* block) {
  int32_t pictures = block->phases * block->directions;
  for (int32_t i = 0; i < pictures; ++i) ValueTraits<Picture>::release(block->pictures[i]);
  mem::free(block->pictures);
  mem::free(block);
}

SpriteData* sprite_data_new(int32_t phases, int32_t directions) {
  if (phases < 1) phases = 1;
  if (directions < 1) directions = 1;
  int32_t count = phases * directions;
  SpriteData* data = static_cast<SpriteData*>(mem::allocate(sizeof(SpriteData)));
  *data = {1, phases, directions, 1, 55, 1000, 8.0, mem::allocate_array<Picture>(count)};
  Picture empty = PictureBlock::empty_block();
  empty->refs += count;
  for (int32_t i = 0; i < count; ++i) data->pictures[i] = empty;
  return data;
}

Sprite sprite_new(SpriteData* data) {
  Sprite sprite = {};
  sprite.data = data;
  sprite.requested_phase = -1;
  sprite.status = -1.0;
  return sprite;
}
