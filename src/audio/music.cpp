#include "audio/music.h"

#include "core/memory.h"

using namespace values;

namespace audio {

Music music_from_image(const uint8_t* bytes, uint32_t size) {
  Music music = static_cast<Music>(core::mem_allocate(sizeof(MusicBlock)));
  // Image data is read-only: blocks over it are never unique, so every
  // change makes a private copy first.
  *music = {core::kImageBackedRefs, static_cast<int32_t>(size), 0, const_cast<uint8_t*>(bytes)};
  return music;
}

}  // namespace audio
