// Picture: an 8-bit image of any size in the standard palette (backgrounds,
// sprite phases, picture boxes). A Picture value is a handle to a
// reference-counted block; blocks loaded from the program image keep their
// pixels compressed in the image (state 4, reference bias 2^30).
#pragma once

#include <cstdint>

#include "board/icon.h"
#include "values/value_buffer.h"

struct PictureBlock {
  int32_t refs;
  int32_t state;  // as for icons: 0 opaque ... 3 unclassified, 4 compressed
  int16_t width;  // at least 1
  int16_t height;
  // While the state is kStateCompressed: the record's codec bytes in the image.
  uint32_t compressed_size;
  const uint8_t* compressed;
  uint8_t* pixels;  // width x height, bottom row first; null while compressed

  static PictureBlock* empty_block();
  static void free_block(PictureBlock* block);
};

using Picture = PictureBlock*;

template <>
struct ValueTraits<Picture> : HandleTraits<PictureBlock> {};

// A block over compressed codec bytes in the image (count 2^30, state 4).
Picture picture_from_image(int16_t width, int16_t height, const uint8_t* bytes, uint32_t size);
