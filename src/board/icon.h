// Icon: the 32 x 32 image of which boards are built, also the picture of
// icon buttons and window icons and the source of mouse cursors. An Icon
// value is a handle to a reference-counted block (values/records.h), shared
// by copying and written only when unique.
//
// Icons loaded from the program image keep their pixels compressed inside
// the image (state kStateCompressed) until first use; such a block starts
// with the bias core::kImageBackedRefs on its count, so that it can never be
// freed while it points into the image. Decompressing removes the bias.
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "values/records.h"

namespace board {

// A new block (count 1, state 3, all pixels transparent).
values::Icon icon_new();

// A block over a PICTURE record's codec bytes (count 2^30, state 4).
values::Icon icon_from_image(const uint8_t* bytes, uint32_t size);

// Decompresses a loaded icon in place on its first use: decodes the record
// (line width 32) into the pixels, removes the count's bias and sets state 3.
// A damaged record leaves the pixels it does not reach transparent. Every
// reader of pixels calls it first; plain icons are left alone.
void icon_ensure_plain(values::Icon icon);

// The pixels, decompressed first when needed.
inline const uint8_t* icon_pixels(values::Icon icon) {
  icon_ensure_plain(icon);
  return icon->pixels;
}

// The pixel at column x, row y (row 0 at the bottom); 0 outside the icon.
uint8_t icon_pixel(values::Icon icon, int32_t x, int32_t y);

// Prepares the handle's block to receive a complete new set of pixels: a
// shared block loses the handle's reference and the handle gets a new block
// (count 1, state 3, no caches, pixels not initialised); a unique block is
// kept, with its caches dropped and state 3. Returns the pixels to write.
uint8_t* icon_make_unique_for_overwrite(values::Icon& icon);

// The opacity state (0, 1 or 2), classified on the first call after a
// change of pixels and remembered in the block.
int32_t icon_opacity(values::Icon icon);

// Conversions to system objects. The platform layer supplies the makers;
// the results are cached in the block and destroyed with it. Without makers
// there are no system objects.

// A 32 x 32 icon file of one 8-bit image (2,238 bytes): the standard
// palette with entry 0 black, the pixels, and a mask of the transparent ones.
constexpr int32_t kIconFileSize = 2238;
void icon_file_image(values::Icon icon, uint8_t (&file)[kIconFileSize]);

// The two planes of a monochrome 32 x 32 cursor, rows top first, the first
// pixel of a byte in bit 7: mask bit 1 and colour bit 0 is transparent, 1
// and 1 inverts the screen, 0 and 1 is white, 0 and 0 black.
struct CursorImage {
  uint8_t mask[128];
  uint8_t colour[128];
  int32_t hot_x;  // column
  int32_t hot_y;  // row from the top
};
CursorImage icon_cursor_image(values::Icon icon);

struct IconSystemMakers {
  void* (*make_icon)(const uint8_t* file, int32_t size);  // null when none results
  void (*destroy_icon)(void* icon);
  void* (*make_cursor)(const CursorImage& image);  // null when none results
  void (*destroy_cursor)(void* cursor);
};
void icon_set_system_makers(const IconSystemMakers& makers);
const IconSystemMakers& icon_system_makers();

// The cached system icon or cursor, made on the first call; null when it
// cannot be made.
void* icon_handle(values::Icon icon);
void* icon_cursor_handle(values::Icon icon);

}  // namespace board
