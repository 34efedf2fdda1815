#include "audio/music.h"

#include "core/memory.h"

Music music_from_image(const uint8_t* bytes, uint32_t size) {
  Music music = static_cast<Music>(mem::allocate(sizeof(MusicBlock)));
  // Image data is read-only: blocks over it are never unique, so every
  // change makes a private copy first.
  *music = {image::kBackedRefs, static_cast<int32_t>(size), 0, const_cast<uint8_t*>(bytes)};
  return music;
}
