#include "board/picture.h"

#include "core/memory.h"

PictureBlock* PictureBlock::empty_block() {
  static uint8_t pixels[kIconPixels] = {};
  static PictureBlock empty = {1, kStateUnclassified, kIconSize, kIconSize, 0, nullptr, pixels};
  return &empty;
}

void PictureBlock::free_block(PictureBlock* block) {
  mem::free(block->pixels);
  mem::free(block);
}

Picture picture_from_image(int16_t width, int16_t height, const uint8_t* bytes, uint32_t size) {
  Picture picture = static_cast<Picture>(mem::allocate(sizeof(PictureBlock)));
  *picture = {image::kBackedRefs, kStateCompressed, width, height, size, bytes, nullptr};
  return picture;
}
