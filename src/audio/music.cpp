#include "audio/music.h"

#include "core/memory.h"

MusicBlock* MusicBlock::empty_block() {
  static MusicBlock empty = {1, 0, 0, nullptr};
  return &empty;
}

void MusicBlock::free_block(MusicBlock* block) {
  mem::free(block->data);
  mem::free(block);
}

Music music_from_image(const uint8_t* bytes, uint32_t size) {
  Music music = static_cast<Music>(mem::allocate(sizeof(MusicBlock)));
  // Image data is read-only: blocks over it are never unique, so every
  // change makes a private copy first.
  *music = {image::kBackedRefs, static_cast<int32_t>(size), 0, const_cast<uint8_t*>(bytes)};
  return music;
}
