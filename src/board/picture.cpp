/*
 * Creates, decodes, shares and edits reference-counted picture blocks. A block starts either with
 * its own pixel buffer or as a pointer to compressed bytes, which are expanded on first need.
 * In-place edits go through writable, which decodes, copies a shared or empty block and resets the
 * state before a pixel changes. Handles are swapped through picture_replace, which gives up the
 * old block's reference.
 */
#include "board/picture.h"

#include <algorithm>
#include <cstring>

#include "board/image_codec.h"
#include "board/palette.h"
#include "core/memory.h"

using namespace values;

namespace board {

Picture picture_create(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The header is filled before the pixel buffer is requested, because pixel_count reads the
  // clamped sizes from it.
  Picture picture = static_cast<Picture>(core::mem_allocate(sizeof(PictureBlock)));
  *picture = {1, kStateUnclassified, width, height, 0, nullptr, nullptr};
  picture->pixels = static_cast<uint8_t*>(core::mem_allocate(picture->pixel_count()));
  return picture;
}

Picture picture_from_image(int32_t width, int32_t height, const uint8_t* bytes, uint32_t size) {
  // Only the pointer to the bytes is stored, so they must stay valid until picture_ensure_plain
  // has decoded them.
  Picture picture = static_cast<Picture>(core::mem_allocate(sizeof(PictureBlock)));
  *picture = {core::kImageBackedRefs,
              kStateCompressed,
              std::max(width, 1),
              std::max(height, 1),
              size,
              bytes,
              nullptr};
  return picture;
}

void picture_ensure_plain(Picture picture) {
  if (picture->state != kStateCompressed) return;
  const std::ptrdiff_t count = picture->pixel_count();
  uint8_t* pixels = static_cast<uint8_t*>(core::mem_allocate(count));
  std::memset(pixels, 0, count);
  image_codec_decode(picture->compressed, picture->compressed_size, picture->width, pixels, count);
  picture->pixels = pixels;
  picture->compressed = nullptr;
  picture->compressed_size = 0;
  // Only the bias goes; the holders' counts remain, so 2^30 + 2 becomes 2. The uniqueness test in
  // picture_make_unique relies on this.
  picture->refs -= core::kImageBackedRefs;
  picture->state = kStateUnclassified;
}

void picture_replace(Picture& picture, Picture fresh) {
  Picture old = picture;
  picture = fresh;
  ValueTraits<Picture>::release(old);
}

void picture_make_unique(Picture& picture) {
  picture_ensure_plain(picture);
  // The empty block is copied even at a count below 2, since other code compares against its
  // address.
  if (picture->refs < 2 && !picture_is_empty(picture)) return;
  Picture copy = picture_create(picture->width, picture->height);
  copy->state = picture->state;
  std::memcpy(copy->pixels, picture->pixels, picture->pixel_count());
  picture_replace(picture, copy);
}

void picture_set_empty(Picture& picture) { picture_assign(picture, PictureBlock::empty_block()); }

void picture_assign(Picture& target, Picture source) {
  // Retaining first makes self-assignment work: a count of 1 goes to 2 and back to 1 instead of
  // reaching 0 while still in use.
  ValueTraits<Picture>::retain(source);
  picture_replace(target, source);
}

namespace {

// Makes the value's block unique for a change of its pixels in place.
PictureBlock& writable(Picture& picture) {
  picture_make_unique(picture);
  // This follows picture_make_unique because a copy inherits the old state, which the coming edit
  // may make untrue.
  picture->state = kStateUnclassified;
  return *picture;
}

}  // namespace

void picture_mirror_horizontal(Picture& picture) {
  PictureBlock& p = writable(picture);
  for (int32_t y = 0; y < p.height; ++y) std::reverse(p.row(y), p.row(y) + p.width);
}

void picture_mirror_vertical(Picture& picture) {
  PictureBlock& p = writable(picture);
  // Stopping at half the height avoids swapping pairs back; with 5 rows, 0 and 4, then 1 and 3
  // change places, and row 2 stays.
  for (int32_t y = 0; y < p.height / 2; ++y)
    std::swap_ranges(p.row(y), p.row(y) + p.width, p.row(p.height - 1 - y));
}

void picture_apply_mask(Picture& picture, Picture mask) {
  // Holding the mask keeps its block alive when it is the picture's own.
  ValueTraits<Picture>::retain(mask);
  picture_ensure_plain(mask);
  // If both handles share a block, the extra reference forces a copy here, so the mask is read
  // from unedited pixels.
  PictureBlock& p = writable(picture);
  const int32_t masked_width = std::min(p.width, mask->width);
  for (int32_t y = 0; y < p.height; ++y) {
    uint8_t* row = p.row(y);
    if (y >= mask->height) {
      std::fill(row, row + p.width, kPaletteTransparent);
      continue;
    }
    const uint8_t* m = mask->row(y);
    for (int32_t x = 0; x < masked_width; ++x)
      if (m[x] == kPaletteTransparent) row[x] = kPaletteTransparent;
    // A picture 10 wide under a mask 6 wide loses columns 6 to 9; with a mask at least as wide,
    // the range is empty.
    std::fill(row + masked_width, row + p.width, kPaletteTransparent);
  }
  ValueTraits<Picture>::release(mask);
}

Picture picture_from_icon(Icon icon) {
  Picture picture = picture_create(kIconSize, kIconSize);
  std::memcpy(picture->pixels, icon_pixels(icon), kIconPixels);
  return picture;
}

Picture picture_from_map(Map map) {
  Picture picture = picture_create(map->width * kIconSize, map->height * kIconSize);
  for (int32_t r = 0; r < map->height; ++r) {
    for (int32_t c = 0; c < map->width; ++c) {
      const uint8_t* icon = icon_pixels(map->cell(c, r).icon);
      // Icon rows are contiguous but picture rows span the whole map, so each is copied
      // separately: row 3 of cell (2, 1) lands in picture row 35 from x = 64.
      for (int32_t y = 0; y < kIconSize; ++y)
        std::memcpy(picture->row(r * kIconSize + y) + c * kIconSize, icon + y * kIconSize,
                    kIconSize);
    }
  }
  return picture;
}

}  // namespace board
