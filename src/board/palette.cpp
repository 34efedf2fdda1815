#include "board/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/xcd.h"
#include "core/memory.h"
#include "engine/exec.h"

namespace board {

uint8_t g_colour_table[kColourTableSize];
bool g_colour_table_ready = false;

namespace {

void (*g_damage_handler)() = nullptr;

}  // namespace

bool load_colour_table(const uint8_t* resource, std::ptrdiff_t size) {
  // Whatever the outcome, this is the table from now on: a failed load
  // leaves it all zero rather than decoding the built-in one later.
  g_colour_table_ready = true;
  std::memset(g_colour_table, 0, sizeof g_colour_table);
  if (resource == nullptr) return false;
  const XcdResult result = xcd_decode(resource, size, g_colour_table, kColourTableSize);
  // A table with gaps would turn colours into transparent pixels, and the
  // table is the run-time's own: anything short of a complete one is damage.
  const bool complete =
      result.written == kColourTableSize &&
      std::all_of(g_colour_table, g_colour_table + kColourTableSize,
                  [](uint8_t i) { return i >= kPaletteFirstColour && i < kPaletteUsed; });
  if (!complete) std::memset(g_colour_table, 0, sizeof g_colour_table);
  return complete;
}

bool palette_start() {
  if (load_colour_table(g_colour_table_resource, g_colour_table_resource_size)) return true;
  if (g_damage_handler) g_damage_handler();
  return false;
}

void palette_set_damage_handler(void (*handler)()) { g_damage_handler = handler; }

uint8_t colour_number_to_index(long double number) {
  // Rounds in the current mode, which start-up sets to nearest-even.
  const long double rounded = std::nearbyint(number);
  uint32_t bits = 0x80000000u;  // NaN and values outside 32 bits
  if (rounded >= -2147483648.0L && rounded <= 2147483647.0L) {
    bits = static_cast<uint32_t>(static_cast<int32_t>(rounded));
  }
  return nearest_index(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

uint8_t colour_param() { return colour_number_to_index(engine::double_param()); }

int64_t bitmap_colour_count(uint32_t colours_used, uint16_t bit_count) {
  if (colours_used != 0) return colours_used;
  return int64_t{1} << std::min<int>(bit_count, 32);
}

void map_bitmap_colours(const PaletteEntry* colours, int64_t count, uint8_t (&map)[kPaletteSize]) {
  if (count < 1 || count > kPaletteSize) return;
  const uint8_t* table = colour_table();
  for (int64_t i = 0; i < count; ++i) {
    const PaletteEntry& c = colours[i];
    if (c == kStandardPalette[kPaletteTransparent]) {
      map[i] = kPaletteTransparent;
    } else if (c == kStandardPalette[kPaletteShadow]) {
      map[i] = kPaletteShadow;
    } else {
      map[i] = nearest_index_in(table, c.red, c.green, c.blue);
    }
  }
  std::fill(map + count, map + kPaletteSize, kPaletteBlack);
}

void expand_pixels(const uint8_t* pixels, std::ptrdiff_t count, ExpandedPixel* out) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const uint8_t index = pixels[i];
    if (index == kPaletteTransparent) {
      out[i] = {0, 0, 0, 255, 0};
    } else if (index == kPaletteShadow) {
      out[i] = {0, 0, 0, 0, 255};
    } else {
      const PaletteEntry& c = kStandardPalette[index];
      out[i] = {c.blue, c.green, c.red, 0, 0};
    }
  }
}

namespace {

constexpr int kHalf = 128;

bool is_colour(const ExpandedPixel& p) { return p.transparency + p.shadow <= kHalf; }

uint8_t special_index(const ExpandedPixel& p) {
  return p.transparency > kHalf ? kPaletteTransparent : kPaletteShadow;
}

void contract_plain(const ExpandedPixel* image, std::ptrdiff_t count, uint8_t* pixels) {
  const uint8_t* table = colour_table();
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const ExpandedPixel& p = image[i];
    pixels[i] = is_colour(p) ? nearest_index_in(table, p.red, p.green, p.blue) : special_index(p);
  }
}

// Error diffusion over one error row of (blue, green, red) per column with a
// zero entry on either side. Moving left to right, the entry of a column is
// overwritten with the current row's error, so the correction of a pixel sums
// the error just made to its left and the previous row's errors above it and
// above to the right.
void contract_dithered(const ExpandedPixel* image, int32_t width, int32_t height, uint8_t* pixels) {
  const std::ptrdiff_t row_entries = 3 * (std::ptrdiff_t{width} + 2);
  int32_t* errors = core::mem_allocate_array<int32_t>(row_entries);
  std::fill(errors, errors + row_entries, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const std::ptrdiff_t i = std::ptrdiff_t{y} * width + x;
      const ExpandedPixel& p = image[i];
      int32_t* e = errors + 3 * (x + 1);
      if (!is_colour(p)) {
        pixels[i] = special_index(p);
        e[0] = e[1] = e[2] = 0;
        continue;
      }
      const int channels[3] = {p.blue, p.green, p.red};
      int corrected[3];
      for (int c = 0; c < 3; ++c) {
        const int spread = 5 * (e[c - 3] + e[c] + e[c + 3]) / 8;  // truncates towards zero
        corrected[c] = std::clamp(channels[c] - spread, 0, 255);
      }
      const uint8_t index =
          nearest_index(static_cast<uint8_t>(corrected[2]), static_cast<uint8_t>(corrected[1]),
                        static_cast<uint8_t>(corrected[0]));
      pixels[i] = index;
      const PaletteEntry& chosen = kStandardPalette[index];
      e[0] = chosen.blue - channels[0];
      e[1] = chosen.green - channels[1];
      e[2] = chosen.red - channels[2];
    }
  }
  core::mem_free(errors);
}

}  // namespace

void contract_pixels(const ExpandedPixel* image, int32_t width, int32_t height, uint8_t* pixels,
                     bool dither) {
  if (width <= 0 || height <= 0) return;
  if (dither) {
    contract_dithered(image, width, height, pixels);
  } else {
    contract_plain(image, std::ptrdiff_t{width} * height, pixels);
  }
}

}  // namespace board
