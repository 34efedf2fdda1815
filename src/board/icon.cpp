/*
 * Creates icon blocks, decompresses their pixels on first use, and turns them into icon files,
 * cursor planes and cached system handles. Code that reads pixels goes through icon_ensure_plain,
 * which moves a compressed block to the unclassified state; icon_opacity then replaces that state
 * with its result. System handles are made on demand by the functions in g_makers and kept in the
 * block until its pixels are overwritten or the block is released. For that,
 * icon_set_system_makers must run before handles are asked for.
 */
#include "board/icon.h"

#include <cstring>

#include "board/board.h"
#include "board/image_codec.h"
#include "board/palette.h"
#include "core/memory.h"

using namespace values;

namespace board {

namespace {

IconSystemMakers g_makers = {};

// Both pointers are cleared even when no destroy function is set, so a later handle request builds
// a new object from the current pixels.
void destroy_caches(Icon icon) {
  if (icon->icon_cache != nullptr && g_makers.destroy_icon != nullptr)
    g_makers.destroy_icon(icon->icon_cache);
  if (icon->cursor_cache != nullptr && g_makers.destroy_cursor != nullptr)
    g_makers.destroy_cursor(icon->cursor_cache);
  icon->icon_cache = nullptr;
  icon->cursor_cache = nullptr;
}

// Leaves the pixels uninitialised; the caller has to fill all of them.
Icon allocate_block() {
  Icon icon = static_cast<Icon>(core::mem_allocate(sizeof(IconBlock)));
  icon->refs = 1;
  icon->state = kStateUnclassified;
  icon->icon_cache = nullptr;
  icon->cursor_cache = nullptr;
  icon->reserved = 0;
  icon->compressed_size = 0;
  icon->compressed = nullptr;
  return icon;
}

// Low byte first, with higher bits dropped, which put_u32 relies on: 2216 (0x08A8) is stored as A8
// 08.
void put_u16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(uint8_t* at, uint32_t v) {
  put_u16(at, v);
  put_u16(at + 2, v >> 16);
}

// Sets the bit of pixel x (0 to 31, the first in bit 7) in a row of 4 bytes.
void set_row_bit(uint8_t* row, int32_t x) { row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }

// How a cursor shows a palette index: the mask bit and the colour bit.
struct CursorBits {
  bool mask;
  bool colour;
};

CursorBits cursor_bits(uint8_t v) {
  if (v == 0) return {true, false};  // transparent
  if (v <= 62) return {true, true};  // inverts the screen
  // Within each colour group the first three entries become white and the others black.
  if (v <= 127) return {false, (v - kPaletteFirstColour) % kPaletteGroupSize <= 2};
  if (v < kPaletteFirstGrey) return {true, false};
  return {false, v <= kPaletteFirstGrey + 5};  // light greys white, the rest black
}

// Pixels of these indices place the hot spot.
bool marks_hot_spot(uint8_t v) { return v >= 50 && v < kPaletteFirstGrey; }

}  // namespace

Icon icon_new() {
  Icon icon = allocate_block();
  std::memset(icon->pixels, 0, sizeof icon->pixels);
  return icon;
}

Icon icon_from_image(const uint8_t* bytes, uint32_t size) {
  Icon icon = icon_new();
  // The bias replaces the count of 1 rather than adding to it, so after icon_ensure_plain
  // subtracts it only references taken since then remain.
  icon->refs = core::kImageBackedRefs;
  icon->state = kStateCompressed;
  icon->compressed = bytes;
  icon->compressed_size = size;
  return icon;
}

void icon_ensure_plain(Icon icon) {
  if (icon->state != kStateCompressed) return;
  // The pixels are still the zeros of icon_from_image, so whatever a damaged
  // record does not reach stays transparent.
  image_codec_decode(icon->compressed, icon->compressed_size, kIconSize, icon->pixels, kIconPixels);
  icon->compressed = nullptr;
  icon->compressed_size = 0;
  icon->refs -= core::kImageBackedRefs;
  icon->state = kStateUnclassified;
}

uint8_t icon_pixel(Icon icon, int32_t x, int32_t y) {
  // The unsigned cast turns a negative coordinate into a huge one, so a single comparison covers
  // both ends.
  if (static_cast<uint32_t>(x) >= kIconSize || static_cast<uint32_t>(y) >= kIconSize) return 0;
  return icon_pixels(icon)[y * kIconSize + x];
}

uint8_t* icon_make_unique_for_overwrite(Icon& icon) {
  // A compressed block also takes this branch, because its bias keeps the count above 1. Releasing
  // cannot free the block here, as other references remain.
  if (icon->refs > 1) {
    ValueTraits<Icon>::release(icon);
    icon = allocate_block();
  } else {
    // The caches would show the old pixels.
    destroy_caches(icon);
    icon->state = kStateUnclassified;
  }
  return icon->pixels;
}

int32_t icon_opacity(Icon icon) {
  icon_ensure_plain(icon);
  // The values up to kStateTransparent are finished classifications, so the pixels are scanned
  // only once after a change.
  if (icon->state <= kStateTransparent) return icon->state;
  icon->state = board_classify(icon->pixels, kIconPixels);
  return icon->state;
}

// The parts fill the file exactly: 22 bytes of directory, 40 of header, 1024 of colours, 1024 of
// pixels and 128 of mask make 2238.
void icon_file_image(Icon icon, uint8_t (&file)[kIconFileSize]) {
  constexpr int32_t kDirectorySize = 22, kHeaderSize = 40, kColours = 256;
  constexpr int32_t kImageSize = kIconFileSize - kDirectorySize;
  constexpr int32_t kMaskRow = kIconSize / 8;
  std::memset(file, 0, sizeof file);
  // Directory: one 32 x 32 icon resource.
  put_u16(file + 2, 1);
  put_u16(file + 4, 1);
  file[6] = kIconSize;
  file[7] = kIconSize;
  put_u32(file + 14, kImageSize);
  put_u32(file + 18, kDirectorySize);
  // Bitmap header: the height counts the pixels and the mask.
  uint8_t* header = file + kDirectorySize;
  put_u32(header, kHeaderSize);
  put_u32(header + 4, kIconSize);
  put_u32(header + 8, 2 * kIconSize);
  put_u16(header + 12, 1);
  put_u16(header + 14, 8);
  put_u32(header + 20, kIconPixels);
  // Colour table, entry 0 left black: its pixels are masked out.
  uint8_t* colours = header + kHeaderSize;
  std::memcpy(colours + 4, kStandardPalette.data() + 1, (kColours - 1) * sizeof(PaletteEntry));
  uint8_t* pixels = colours + kColours * sizeof(PaletteEntry);
  // No row flip is needed, since icons and bitmaps both store the bottom row first.
  std::memcpy(pixels, icon_pixels(icon), kIconPixels);
  uint8_t* mask = pixels + kIconPixels;
  // Pixel 33, for example, is column 1 of row 1 and sets bit 0x40 of mask byte 4.
  for (int32_t i = 0; i < kIconPixels; ++i)
    if (pixels[i] == 0) set_row_bit(mask + (i / kIconSize) * kMaskRow, i % kIconSize);
}

CursorImage icon_cursor_image(Icon icon) {
  CursorImage cursor = {};
  cursor.hot_x = kIconSize / 2;
  cursor.hot_y = kIconSize / 2;
  const uint8_t* pixels = icon_pixels(icon);
  for (int32_t r = 0; r < kIconSize; ++r) {
    // Cursor rows run from the top, so icon row 0 lands in row 31.
    const int32_t row = kIconSize - 1 - r;
    for (int32_t x = 0; x < kIconSize; ++x) {
      const uint8_t v = pixels[r * kIconSize + x];
      const CursorBits bits = cursor_bits(v);
      if (bits.mask) set_row_bit(cursor.mask + row * 4, x);
      if (bits.colour) set_row_bit(cursor.colour + row * 4, x);
      // Later pixels override earlier ones, so the rightmost marked pixel of the topmost marked
      // row wins; with none, the hot spot stays at 16, 16.
      if (marks_hot_spot(v)) {
        cursor.hot_x = x;
        cursor.hot_y = row;
      }
    }
  }
  return cursor;
}

void icon_set_system_makers(const IconSystemMakers& makers) {
  g_makers = makers;
  // Registers the cleanup for released blocks; it looks up g_makers when it runs, so handles are
  // destroyed by the makers set at that time.
  icon_set_cache_release(destroy_caches);
}

const IconSystemMakers& icon_system_makers() { return g_makers; }

void* icon_handle(Icon icon) {
  // A failed attempt leaves the cache null, so the next call tries again.
  if (icon->icon_cache == nullptr && g_makers.make_icon != nullptr) {
    uint8_t file[kIconFileSize];
    icon_file_image(icon, file);
    icon->icon_cache = g_makers.make_icon(file, kIconFileSize);
  }
  return icon->icon_cache;
}

void* icon_cursor_handle(Icon icon) {
  if (icon->cursor_cache == nullptr && g_makers.make_cursor != nullptr)
    icon->cursor_cache = g_makers.make_cursor(icon_cursor_image(icon));
  return icon->cursor_cache;
}

}  // namespace board
