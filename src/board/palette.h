// The standard palette and the colour conversions around it. Every image of
// the run-time (icons, pictures, sprite phases, the board) holds 8-bit indices
// into this one palette of 256 entries, 224 of them used: 0 is transparent,
// 1 is shadow, then 35 groups of a base colour and five darker shades, then
// 12 greys from white to black.
//
// The palette, the RGB table and the shadow table are fixed and computed at
// compile time. The colour table, which maps any 24-bit colour to its nearest
// palette index with one lookup, is stored compressed in the run-time and
// decoded at its first use (most runs draw nothing and never need it);
// nothing here changes afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace board {

// One palette colour in the byte order of 8-bit bitmap colour tables, so the
// palette can be written to and compared with such tables as it stands. As a
// little-endian word an entry reads 0x00RRGGBB.
struct PaletteEntry {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;  // always 0

  friend constexpr bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// Named indices.
constexpr int kPaletteTransparent = 0;
constexpr int kPaletteShadow = 1;
constexpr int kPaletteRed = 2;
constexpr int kPaletteYellow = 56;
constexpr int kPaletteGreen = 80;
constexpr int kPaletteBlue = 134;
constexpr int kPaletteWhite = 212;
constexpr int kPaletteBlack = 223;

// Layout.
constexpr int kPaletteSize = 256;
constexpr int kPaletteUsed = 224;  // entries 224 to 255 are black and unused
constexpr int kPaletteFirstColour = 2;
constexpr int kPaletteGroupCount = 35;
constexpr int kPaletteGroupSize = 6;  // a base colour and five shades
constexpr int kPaletteFirstGrey = 212;
constexpr int kPaletteGreyCount = 12;

// Colour numbers as programs see them: red + 256 green + 65536 blue.
constexpr int32_t colour_number(int red, int green, int blue) {
  return red + 256 * green + 65536 * blue;
}

inline constexpr uint8_t kPaletteBaseColours[kPaletteGroupCount][3] = {
    {255, 0, 0},     {255, 72, 72},   {255, 116, 116}, {255, 166, 158}, {255, 220, 210},
    {255, 114, 0},   {255, 198, 150}, {255, 182, 0},   {255, 192, 96},  {255, 255, 0},
    {255, 255, 128}, {255, 255, 192}, {178, 255, 0},   {0, 255, 0},     {128, 255, 128},
    {192, 255, 192}, {0, 255, 146},   {138, 255, 222}, {0, 255, 255},   {0, 186, 255},
    {124, 222, 255}, {0, 128, 255},   {0, 0, 255},     {72, 80, 255},   {128, 144, 255},
    {154, 192, 255}, {210, 238, 255}, {114, 0, 255},   {174, 0, 255},   {198, 162, 255},
    {255, 0, 255},   {255, 128, 255}, {255, 0, 138},   {255, 128, 192}, {255, 186, 210}};

// Shade s of a group scales the base colour by kShadeFactors[s] / 256.
inline constexpr int kPaletteShadeFactors[kPaletteGroupSize] = {256, 216, 176, 132, 88, 44};

constexpr PaletteEntry palette_rgb(int red, int green, int blue) {
  return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red), 0};
}

constexpr std::array<PaletteEntry, kPaletteSize> palette_make_standard() {
  std::array<PaletteEntry, kPaletteSize> p{};
  // Key colours that stand for transparent and shadow pixels in bitmaps.
  p[kPaletteTransparent] = palette_rgb(149, 34, 140);
  p[kPaletteShadow] = palette_rgb(97, 30, 111);
  for (int k = 0; k < kPaletteGroupCount; ++k) {
    for (int s = 0; s < kPaletteGroupSize; ++s) {
      auto shade = [&](int c) { return kPaletteBaseColours[k][c] * kPaletteShadeFactors[s] / 256; };
      p[kPaletteFirstColour + kPaletteGroupSize * k + s] =
          palette_rgb(shade(0), shade(1), shade(2));
    }
  }
  for (int g = 0; g < kPaletteGreyCount; ++g) {
    const int v = (2805 - 255 * g) / 11;
    p[kPaletteFirstGrey + g] = palette_rgb(v, v, v);
  }
  return p;
}

constexpr std::array<int32_t, kPaletteSize> palette_make_rgb_table(
    const std::array<PaletteEntry, kPaletteSize>& palette) {
  std::array<int32_t, kPaletteSize> t{};
  for (int i = kPaletteFirstColour; i < kPaletteUsed; ++i) {
    t[i] = colour_number(palette[i].red, palette[i].green, palette[i].blue);
  }
  return t;
}

// A shadow darkens a colour by one shade and a grey by two steps; the last
// shade of a group, the darkest greys and the special and unused indices
// become black.
constexpr std::array<uint8_t, kPaletteSize> palette_make_shadow_table() {
  std::array<uint8_t, kPaletteSize> t{};
  for (int i = 0; i < kPaletteSize; ++i) {
    int darker = kPaletteBlack;
    if (i >= kPaletteFirstColour && i < kPaletteFirstGrey) {
      const bool last_shade =
          (i - kPaletteFirstColour) % kPaletteGroupSize == kPaletteGroupSize - 1;
      if (!last_shade) darker = i + 1;
    } else if (i >= kPaletteFirstGrey && i + 2 <= kPaletteBlack) {
      darker = i + 2;
    }
    t[i] = static_cast<uint8_t>(darker);
  }
  return t;
}

// The 256 entries, also the colours the display shows for indices 0 to 255.
inline constexpr std::array<PaletteEntry, kPaletteSize> kStandardPalette =
    board::palette_make_standard();

// The colour number of each palette index; 0 for 0, 1 and 224 to 255.
inline constexpr std::array<int32_t, kPaletteSize> kRgbTable =
    board::palette_make_rgb_table(kStandardPalette);

// The index drawn where a shadow pixel covers a pixel of index i.
inline constexpr std::array<uint8_t, kPaletteSize> kShadowTable =
    board::palette_make_shadow_table();

// Colour table: 64 x 64 x 64 entries, each the nearest palette index (2 to
// 223, never transparent or shadow) to the colours of its cell. Blue selects
// the 4,096-byte plane, green the 64-byte row, red the byte.
constexpr int32_t kColourTableSize = 64 * 64 * 64;

constexpr int32_t colour_table_position(uint8_t red, uint8_t green, uint8_t blue) {
  return (blue >> 2) * 4096 + (green >> 2) * 64 + (red >> 2);
}

extern uint8_t g_colour_table[kColourTableSize];
extern bool g_colour_table_ready;

// The colour table in its compressed (XCD) form, generated at build time.
extern const uint8_t g_colour_table_resource[];
extern const std::ptrdiff_t g_colour_table_resource_size;

// Decodes the built-in colour-table resource now. False when it is missing
// or damaged: the table is then all zero and the damage handler, if one is
// set, is called.
bool palette_start();

// What a damaged built-in table does when it is first needed; start-up ends
// the run with core::kExitCannotStart there.
void palette_set_damage_handler(void (*handler)());

// Decodes resource[0, size) (an XCD stream) into the colour table. False,
// with the table left all zero, unless the stream fills the whole table with
// indices 2 to 223.
bool load_colour_table(const uint8_t* resource, std::ptrdiff_t size);

// The colour table, decoded from the built-in resource at the first call.
inline const uint8_t* colour_table() {
  if (!g_colour_table_ready) [[unlikely]]
    palette_start();
  return g_colour_table;
}

// The nearest palette index to a colour; loops over many pixels take the
// table once and look up in it.
inline uint8_t nearest_index_in(const uint8_t* table, uint8_t red, uint8_t green, uint8_t blue) {
  return table[colour_table_position(red, green, blue)];
}
inline uint8_t nearest_index(uint8_t red, uint8_t green, uint8_t blue) {
  return nearest_index_in(colour_table(), red, green, blue);
}

// The palette index of a program's colour number: rounded to an integer
// (nearest, ties to even; a value outside 32 bits counts as -2147483648), of
// which bits 0 to 7 are red, 8 to 15 green and 16 to 23 blue.
uint8_t colour_number_to_index(long double number);

// The next parameter item as a colour number, as the palette index nearest
// to its colour.
uint8_t colour_param();

inline int32_t index_to_colour_number(uint8_t index) { return kRgbTable[index]; }

// The number of colours of a foreign bitmap's colour table from its header:
// the colours-used field, or 2 to the power of the bit count when it is 0.
int64_t bitmap_colour_count(uint32_t colours_used, uint16_t bit_count);

// Maps the first count colours of a foreign 8-bit bitmap's colour table to
// palette indices and the rest of map to black. Exact copies of the
// transparent and shadow key colours map to 0 and 1, every other colour to
// its nearest index. A count outside 1 to 256 leaves map unchanged.
void map_bitmap_colours(const PaletteEntry* colours, int64_t count, uint8_t (&map)[kPaletteSize]);

// The five-channel form of a pixel used by the smooth picture operations.
struct ExpandedPixel {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t transparency;
  uint8_t shadow;
};

// out[i] = the expanded form of pixels[i]: index 0 is fully transparent,
// index 1 full shadow, any other index its palette colour.
void expand_pixels(const uint8_t* pixels, std::ptrdiff_t count, ExpandedPixel* out);

// Converts a width x height expanded image back into palette indices: above
// half transparency a pixel becomes transparent, else above half shadow it
// becomes shadow, else the nearest colour. With dither, the colour error of
// each pixel is spread over the next row (error diffusion).
void contract_pixels(const ExpandedPixel* image, int32_t width, int32_t height, uint8_t* pixels,
                     bool dither);

}  // namespace board
