/*
 * Checks the palette: its fixed entries, the tables for colour numbers and shadows, the lookup
 * from RGB to the nearest index, and the conversion between indices and expanded pixels with and
 * without dithering. The lookup goes through a table of 64 x 64 x 64 colour cells unpacked from a
 * compressed resource. That table is global state, so tests which use it run in a fixture that
 * loads the built-in one before and after. The remaining tests read constant tables and need no
 * set-up.
 */
#include "board/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "board/xcd.h"

using namespace board;

namespace {

// Every test starts from the built-in colour table; tests that load another
// one put it back.
class Palette : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(palette_start()); }
  // A test may leave a table of nothing but 5s loaded, and tests outside this fixture would then
  // look colours up in it.
  void TearDown() override { ASSERT_TRUE(palette_start()); }
};

// Channels are int, so the distances and brighter values computed from them do not wrap at 255.
struct Rgb {
  int red, green, blue;
};

Rgb colour_of(int index) {
  const PaletteEntry& e = kStandardPalette[index];
  return {e.red, e.green, e.blue};
}

TEST(StandardPalette, Entries) {
  struct Case {
    int index;
    Rgb rgb;
  };
  // Colours come in groups of six shades from light to dark: 2 to 7 are the pure reds from 255
  // down to 43, and 8 starts the next group. Entries from 224 on are black.
  const Case cases[] = {
      {0, {149, 34, 140}},  // transparent key colour
      {1, {97, 30, 111}},   // shadow key colour
      {2, {255, 0, 0}},    {3, {215, 0, 0}},  {4, {175, 0, 0}},   {5, {131, 0, 0}},
      {6, {87, 0, 0}},     {7, {43, 0, 0}},   {8, {255, 72, 72}}, {9, {215, 60, 60}},
      {56, {255, 255, 0}}, {80, {0, 255, 0}}, {134, {0, 0, 255}}, {206, {255, 186, 210}},
      {211, {43, 31, 36}},  // last group, darkest shade
      {224, {0, 0, 0}},    {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const Rgb got = colour_of(c.index);
    EXPECT_EQ(c.rgb.red, got.red);
    EXPECT_EQ(c.rgb.green, got.green);
    EXPECT_EQ(c.rgb.blue, got.blue);
    EXPECT_EQ(0, kStandardPalette[c.index].reserved);
  }
  // The greys run from white at 212 down to black at 223.
  const int greys[kPaletteGreyCount] = {255, 231, 208, 185, 162, 139, 115, 92, 69, 46, 23, 0};
  for (int g = 0; g < kPaletteGreyCount; ++g) {
    const Rgb got = colour_of(kPaletteWhite + g);
    EXPECT_TRUE(got.red == greys[g] && got.green == greys[g] && got.blue == greys[g]) << g;
  }
}

TEST(StandardPalette, RgbTable) {
  struct Case {
    int index;
    int32_t number;
  };
  // The number is red + 256 * green + 65536 * blue. The key colours 0 and 1 give 0 instead of
  // their own RGB value.
  const Case cases[] = {{0, 0},          {1, 0},          {2, 255},
                        {80, 65280},     {134, 16711680}, {8, 255 + 72 * 256 + 72 * 65536},
                        {212, 16777215}, {223, 0},        {224, 0},
                        {255, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.number, index_to_colour_number(static_cast<uint8_t>(c.index))) << c.index;
  }
}

TEST(StandardPalette, ShadowTable) {
  struct Case {
    int index, shadowed;
  };
  // A shadow moves a colour one shade down its group of six, and the darkest shade turns black
  // (223): 6 becomes 7, but 7 and 13 become 223. Greys move two steps, 212 to 214, and stop at
  // black, so 221 and 222 both give 223.
  const Case cases[] = {{0, 223},   {1, 223},   {2, 3},     {6, 7},     {7, 223},   {8, 9},
                        {13, 223},  {210, 211}, {211, 223}, {212, 214}, {220, 222}, {221, 223},
                        {222, 223}, {223, 223}, {224, 223}, {255, 223}};
  for (const Case& c : cases) EXPECT_EQ(c.shadowed, kShadowTable[c.index]) << c.index;
}

TEST_F(Palette, ColourTableLookups) {
  struct Case {
    Rgb rgb;
    int index;
  };
  // A table cell spans four values of each channel. 252 and 255 both fall in cell 63, and 3 falls
  // in cell 0 with black.
  const Case cases[] = {
      {{255, 255, 255}, kPaletteWhite}, {{0, 0, 0}, kPaletteBlack},
      {{255, 0, 0}, kPaletteRed},       {{0, 0, 255}, kPaletteBlue},
      {{0, 255, 0}, kPaletteGreen},     {{255, 255, 0}, kPaletteYellow},
      {{252, 252, 252}, kPaletteWhite},  // the whole cell of white
      {{3, 3, 3}, kPaletteBlack},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.index,
              nearest_index(static_cast<uint8_t>(c.rgb.red), static_cast<uint8_t>(c.rgb.green),
                            static_cast<uint8_t>(c.rgb.blue)))
        << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
  }
  // Each channel loses its low two bits. Red then counts by 1, green by 64 and blue by 4096, so
  // white is at 63 + 4032 + 258048 = 262143, the last entry.
  EXPECT_EQ(1, colour_table_position(4, 0, 0));
  EXPECT_EQ(64, colour_table_position(0, 4, 0));
  EXPECT_EQ(4096, colour_table_position(0, 0, 4));
  EXPECT_EQ(kColourTableSize - 1, colour_table_position(255, 255, 255));
}

TEST_F(Palette, EveryColourFindsItsOwnIndex) {
  // A cell holds one index, so this works only while no two of these palette colours share a cell.
  for (int i = kPaletteFirstColour; i < kPaletteUsed; ++i) {
    const Rgb c = colour_of(i);
    EXPECT_EQ(i, nearest_index(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                               static_cast<uint8_t>(c.blue)));
  }
  // The key colours are not found again: the table never yields 0 or 1.
  for (int special : {kPaletteTransparent, kPaletteShadow}) {
    const Rgb c = colour_of(special);
    EXPECT_GE(nearest_index(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                            static_cast<uint8_t>(c.blue)),
              kPaletteFirstColour);
  }
}

// Every entry is a palette colour nearest to the centre of its cell.
TEST_F(Palette, ColourTableHoldsNearestColours) {
  // Cell r covers the values 4r to 4r + 3, whose centre is 4r + 1.5. The squared distance is
  // enough for comparing.
  auto distance = [](int index, int r, int g, int b) {
    const Rgb c = colour_of(index);
    const double dr = c.red - (4 * r + 1.5), dg = c.green - (4 * g + 1.5),
                 db = c.blue - (4 * b + 1.5);
    return dr * dr + dg * dg + db * db;
  };
  int checked = 0;
  // The steps of 3 and 5 keep the test short while red runs through all its cells: 22 * 13 * 64 =
  // 18304 cells are checked.
  for (int b = 0; b < 64; b += 3) {
    for (int g = 0; g < 64; g += 5) {
      for (int r = 0; r < 64; ++r) {
        const int entry = g_colour_table[colour_table_position(r << 2, g << 2, b << 2)];
        ASSERT_GE(entry, kPaletteFirstColour);
        ASSERT_LT(entry, kPaletteUsed);
        const double d = distance(entry, r, g, b);
        for (int i = kPaletteFirstColour; i < kPaletteUsed; ++i) {
          // Less or equal lets the table pick either colour when two are equally near.
          ASSERT_LE(d, distance(i, r, g, b)) << r << "," << g << "," << b << " vs " << i;
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

TEST_F(Palette, ColourNumbers) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Case {
    long double number;
    int index;
  };
  // The number is rounded to a 32-bit integer and its low 24 bits give the colour. Values outside
  // that range become 0x80000000, whose low 24 bits are zero, hence black.
  const Case cases[] = {
      {16777215, kPaletteWhite},
      {255, kPaletteRed},
      {16711680, kPaletteBlue},
      {16777215 + 16777216.0L, kPaletteWhite},  // bits above 23 are ignored
      {-1, kPaletteWhite},                      // 0xFFFFFFFF
      {-16777216, kPaletteBlack},               // 0xFF000000
      {254.6L, kPaletteRed},                    // 255
      {255.5L, kPaletteBlack},                  // ties to even: 256, green 1
      {-0.5L, kPaletteBlack},                   // ties to even: 0, not -1
      {1e12L, kPaletteBlack},                   // outside 32 bits: -2147483648
      {nan, kPaletteBlack},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.index, colour_number_to_index(c.number)) << static_cast<double>(c.number);
  }
}

TEST_F(Palette, BitmapColours) {
  // Entries 6 to 15 stay all zero and must map to black.
  std::vector<PaletteEntry> colours(16, PaletteEntry{0, 0, 0, 0});
  colours[0] = kStandardPalette[kPaletteTransparent];
  colours[1] = kStandardPalette[kPaletteShadow];
  colours[2] = kStandardPalette[kPaletteTransparent];
  colours[2].reserved = 1;  // not an exact copy
  colours[3] = kStandardPalette[kPaletteShadow];
  colours[3].red ^= 1;
  colours[4] = {255, 255, 255, 0};
  colours[5] = {255, 0, 0, 0};  // blue, in table order

  uint8_t map[kPaletteSize];
  // 77 marks the entries that the call has not written.
  std::fill(std::begin(map), std::end(map), 77);
  map_bitmap_colours(colours.data(), 16, map);
  EXPECT_EQ(kPaletteTransparent, map[0]);
  EXPECT_EQ(kPaletteShadow, map[1]);
  // The key colours are recognised by all four bytes. This copy differs in the reserved byte, so
  // it is looked up as an ordinary colour.
  EXPECT_EQ(nearest_index(149, 34, 140), map[2]);
  // Flipping the lowest bit turned red 97 into 96.
  EXPECT_EQ(nearest_index(96, 30, 111), map[3]);
  EXPECT_EQ(kPaletteWhite, map[4]);
  EXPECT_EQ(kPaletteBlue, map[5]);
  EXPECT_EQ(kPaletteBlack, map[6]);
  // Indices beyond the bitmap's 16 colours are filled with black, so a stray pixel value still has
  // a mapping.
  for (int i = 16; i < kPaletteSize; ++i) ASSERT_EQ(kPaletteBlack, map[i]) << i;

  std::vector<PaletteEntry> many(300, PaletteEntry{255, 255, 255, 0});
  // Counts outside 1 to 256 leave the map untouched. The last one is far larger than the 300
  // colours passed, so it must be refused before anything is read.
  for (int64_t count : {int64_t{0}, int64_t{257}, int64_t{1} << 24}) {
    std::fill(std::begin(map), std::end(map), 77);
    map_bitmap_colours(many.data(), count, map);
    for (uint8_t m : map) ASSERT_EQ(77, m) << count;
  }

  // A count of 0 stands for as many colours as the bit depth allows, 2 to the power 4 here. A
  // count that is given wins over the depth, and for 40 bits the result is 2 to the power 32.
  EXPECT_EQ(16, bitmap_colour_count(0, 4));
  EXPECT_EQ(256, bitmap_colour_count(0, 8));
  EXPECT_EQ(10, bitmap_colour_count(10, 8));
  EXPECT_EQ(int64_t{1} << 32, bitmap_colour_count(0, 40));
}

// Takes red first, while the struct stores blue first.
ExpandedPixel pixel(int red, int green, int blue, int transparency = 0, int shadow = 0) {
  return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red),
          static_cast<uint8_t>(transparency), static_cast<uint8_t>(shadow)};
}

TEST_F(Palette, ExpandAndContractEveryIndex) {
  std::vector<uint8_t> indices;
  for (int i = 0; i < kPaletteUsed; ++i) indices.push_back(static_cast<uint8_t>(i));
  std::vector<ExpandedPixel> expanded(indices.size());
  expand_pixels(indices.data(), static_cast<std::ptrdiff_t>(indices.size()), expanded.data());

  auto same = [](const ExpandedPixel& a, const ExpandedPixel& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red &&
           a.transparency == b.transparency && a.shadow == b.shadow;
  };
  // The two special indices expand to black, with the full 255 in their own channel.
  EXPECT_TRUE(same(pixel(0, 0, 0, 255, 0), expanded[kPaletteTransparent]));
  EXPECT_TRUE(same(pixel(0, 0, 0, 0, 255), expanded[kPaletteShadow]));
  EXPECT_TRUE(same(pixel(255, 72, 72), expanded[8]));
  EXPECT_TRUE(same(pixel(0, 0, 255), expanded[kPaletteBlue]));

  // Exact palette colours leave no error to spread, so both ways give the
  // indices back; 14 x 16 makes the error row run over several rows.
  for (bool dither : {false, true}) {
    std::vector<uint8_t> back(indices.size(), 99);
    contract_pixels(expanded.data(), 14, 16, back.data(), dither);
    EXPECT_EQ(indices, back) << dither;
  }
}

TEST_F(Palette, ContractThresholds) {
  struct Case {
    int transparency, shadow, index;
  };
  // Transparency above 128 wins, whatever the shadow is. Otherwise a sum above 128 gives shadow:
  // 100 + 28 = 128 stays red, 100 + 29 = 129 is shadow even though transparency is the larger
  // part.
  const Case cases[] = {
      {100, 28, kPaletteRed},        {100, 29, kPaletteShadow},       {128, 0, kPaletteRed},
      {129, 0, kPaletteTransparent}, {129, 255, kPaletteTransparent}, {0, 128, kPaletteRed},
      {0, 129, kPaletteShadow},      {255, 255, kPaletteTransparent},
  };
  for (bool dither : {false, true}) {
    for (const Case& c : cases) {
      const ExpandedPixel p = pixel(255, 0, 0, c.transparency, c.shadow);
      uint8_t index = 99;
      contract_pixels(&p, 1, 1, &index, dither);
      EXPECT_EQ(c.index, index) << c.transparency << "+" << c.shadow << " dither " << dither;
    }
  }
}

// Worked by hand over the red shades 255, 215 (index 3), 175 (index 4):
// 195 and below find 175, 196 and above 215.
TEST_F(Palette, DitheringSpreadsErrors) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<ExpandedPixel> image;
    std::vector<uint8_t> expected;
  };
  const ExpandedPixel red200 = pixel(200, 0, 0);
  const ExpandedPixel shadow = pixel(0, 0, 0, 0, 255);
  // In row 0 only the left neighbour counts, with 5/8 of its error. 200 becomes 215, error 15;
  // 75/8 truncates to 9, and 200 - 9 = 191 becomes 175, error -25; -125/8 truncates to -15, and
  // 200 + 15 = 215 fits exactly, which leaves 215 - 200 = 15 as the error.
  const Case cases[] = {
      // Row 0 errors +15 -25 +15; row 1 sums the new left error with the
      // errors above and above right; the shadow pixel zeroes its column,
      // which row 2 sees above its middle pixel.
      {"3 x 3 with a shadow pixel",
       3,
       3,
       {red200, red200, red200, red200, shadow, red200, red200, red200, red200},
       {3, 4, 3, 3, 1, 4, 4, 3, 3}},
      // 180 -> 175, error -5, correction -25/8 truncated to -3: 192 + 3 = 195
      // -> 175; error -17 from the pixel's own value, not the corrected one:
      // -85/8 -> -10, 185 + 10 = 195 -> 175.
      {"truncation and uncorrected errors",
       3,
       1,
       {pixel(180, 0, 0), pixel(192, 0, 0), pixel(185, 0, 0)},
       {4, 4, 4}},
      // Corrections clamp to the channel range: blue 0 - 3 stays 0 (black).
      {"clamping", 2, 1, {pixel(0, 0, 250), pixel(0, 0, 0)}, {kPaletteBlue, kPaletteBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> out(c.expected.size(), 99);
    contract_pixels(c.image.data(), c.width, c.height, out.data(), true);
    EXPECT_EQ(c.expected, out);
  }
}

TEST_F(Palette, DamagedResourcesAreRejected) {
  // A table of 5s is valid, since 5 is a used colour, and any lookup then answers 5.
  std::vector<uint8_t> table(kColourTableSize, 5);
  auto compressed = [](const std::vector<uint8_t>& t) {
    return board::xcd_encode(t.data(), static_cast<std::ptrdiff_t>(t.size()));
  };
  const std::vector<uint8_t> good = compressed(table);
  ASSERT_TRUE(load_colour_table(good.data(), static_cast<std::ptrdiff_t>(good.size())));
  EXPECT_EQ(5, nearest_index(1, 2, 3));

  std::vector<uint8_t> with_gap = table;
  with_gap[1000] = kPaletteTransparent;
  std::vector<uint8_t> above_range = table;
  // The bad value sits in the very last entry, so the check has to reach the end of the table.
  above_range[kColourTableSize - 1] = kPaletteUsed;
  const std::vector<uint8_t> short_table(table.begin(), table.end() - 1);

  struct Case {
    const char* what;
    std::vector<uint8_t> resource;
  };
  const Case cases[] = {
      {"missing", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + board::kXcdHeaderSize)},
      {"cut short",
       std::vector<uint8_t>(g_colour_table_resource,
                            g_colour_table_resource + g_colour_table_resource_size / 2)},
      {"ends early", compressed(short_table)},
      {"transparent entry", compressed(with_gap)},
      {"entry above 223", compressed(above_range)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty vector need not return a null pointer, so the missing resource passes null
    // explicitly.
    EXPECT_FALSE(load_colour_table(c.resource.empty() ? nullptr : c.resource.data(),
                                   static_cast<std::ptrdiff_t>(c.resource.size())));
    // A failed load must not leave the earlier table of 5s or a partly decoded one in use: lookups
    // answer 0.
    EXPECT_EQ(0, nearest_index(255, 255, 255));
  }
}

TEST_F(Palette, TheBuiltInTableIsDecodedAtItsFirstUse) {
  // As at start-up: nothing decoded yet.
  std::fill(g_colour_table, g_colour_table + kColourTableSize, uint8_t{0});
  g_colour_table_ready = false;
  // The lookup itself has to notice the cleared flag and decode the table. Without that it would
  // answer the 0 just filled in.
  EXPECT_EQ(kPaletteWhite, nearest_index(255, 255, 255));
  EXPECT_TRUE(g_colour_table_ready);
  EXPECT_EQ(kPaletteBlack, colour_table()[colour_table_position(0, 0, 0)]);
}

}  // namespace
