// Music: a reference-counted block holding the bytes of a standard MIDI file.
// Music loaded from the program image points into the image (count 0x40000000).
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "values/value_buffer.h"

struct MusicBlock {
  int32_t refs;
  int32_t size;      // bytes of the MIDI file
  int32_t reserved;  // not used by music
  uint8_t* data;     // for image-backed blocks: inside the read-only image

  static MusicBlock* empty_block();
  static void free_block(MusicBlock* block);
};

using Music = MusicBlock*;

template <>
struct ValueTraits<Music> : HandleTraits<MusicBlock> {};

// A block over size bytes of a MUSIC record in the image.
Music music_from_image(const uint8_t* bytes, uint32_t size);
