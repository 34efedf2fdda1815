// Icon: the 32 x 32 image of which boards are built. An Icon value is a
// handle to a reference-counted block. Icons loaded from the program image
// keep their pixels compressed inside the image (state 4) until first use;
// the reference bias of 2^30 keeps such blocks alive while they point there.
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "values/value_buffer.h"

constexpr int32_t kIconSize = 32;
constexpr int32_t kIconPixels = kIconSize * kIconSize;

// Pixel states; 0 to 2 are set by the board drawing on first use.
enum IconState : int32_t {
  kStateOpaque = 0,
  kStateMixed = 1,
  kStateTransparent = 2,
  kStateUnclassified = 3,
  kStateCompressed = 4,
};

struct IconBlock {
  int32_t refs;
  int32_t state;
  void* icon_cache;    // a system icon made from this icon, or null
  void* cursor_cache;  // a system cursor made from this icon, or null
  int32_t reserved;    // always 0
  // While the state is kStateCompressed: the record's codec bytes in the image.
  uint32_t compressed_size;
  const uint8_t* compressed;
  uint8_t pixels[kIconPixels];  // bottom row first; 0 transparent, 1 shadow

  static IconBlock* empty_block();
  static void free_block(IconBlock* block);
};

using Icon = IconBlock*;

template <>
struct ValueTraits<Icon> : HandleTraits<IconBlock> {};

// A new block (count 1, state 3, all pixels transparent).
Icon icon_new();

// A block over a PICTURE record's compressed bytes (count 2^30, state 4).
Icon icon_from_image(const uint8_t* bytes, uint32_t size);
