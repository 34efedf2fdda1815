#include "board/icon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/image_codec.h"
#include "board/palette.h"
#include "core/memory.h"

using namespace values;
using namespace board;

namespace {

using Bytes = std::vector<uint8_t>;

// Pixels bottom row first, every pixel its own index mod 224 (codec-friendly
// and distinct per position).
Bytes pattern() {
  Bytes p(kIconPixels);
  for (int32_t i = 0; i < kIconPixels; ++i) p[i] = static_cast<uint8_t>((i * 7 + i / 32) % 224);
  return p;
}

Bytes pixels_of(Icon icon) { return Bytes(icon_pixels(icon), icon_pixels(icon) + kIconPixels); }

uint32_t u32_at(const uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24;
}
uint16_t u16_at(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

bool row_bit(const uint8_t* plane, int32_t row, int32_t x) {
  return (plane[row * 4 + x / 8] >> (7 - x % 8)) & 1;
}

TEST(IconLoad, SharedHandlesDecompressOnceAndLoseTheBias) {
  const Bytes record = board::image_codec_encode(pattern(), kIconSize);
  Icon icon = icon_from_image(record.data(), static_cast<uint32_t>(record.size()));
  EXPECT_EQ(icon->state, kStateCompressed);
  // Two handles: the creator's count and one more.
  ValueTraits<Icon>::retain(icon);
  ValueTraits<Icon>::retain(icon);
  ValueTraits<Icon>::release(icon);
  EXPECT_EQ(icon->refs, core::kImageBackedRefs + 1);

  Icon second = icon;
  ValueTraits<Icon>::retain(second);
  EXPECT_EQ(pixels_of(icon), pattern());
  EXPECT_EQ(icon->state, kStateUnclassified);
  // The bias is gone, the two handles remain.
  EXPECT_EQ(icon->refs, 2);
  EXPECT_EQ(icon->compressed, nullptr);
  // A second use does not decode again: the pixels stay as changed.
  icon->pixels[0] = 99;
  icon_ensure_plain(second);
  EXPECT_EQ(second->pixels[0], 99);

  ValueTraits<Icon>::release(second);
  ValueTraits<Icon>::release(icon);  // the last handle frees the block
  EXPECT_EQ(core::mem_block_info(icon).size, 0);
}

TEST(IconLoad, ACompressedIconIsNeverFreed) {
  const Bytes record = board::image_codec_encode(pattern(), kIconSize);
  Icon icon = icon_from_image(record.data(), static_cast<uint32_t>(record.size()));
  // A buffer takes its handle and lets it go again: the bias remains.
  ValueTraits<Icon>::retain(icon);
  ValueTraits<Icon>::release(icon);
  EXPECT_EQ(icon->refs, core::kImageBackedRefs);
  EXPECT_GT(core::mem_block_info(icon).size, 0);
  EXPECT_EQ(icon->state, kStateCompressed);
  core::mem_free(icon);
}

TEST(IconLoad, DamagedRecordsLeaveTheRestTransparent) {
  const Bytes full = board::image_codec_encode(Bytes(kIconPixels, 80), kIconSize);
  struct Case {
    const char* what;
    Bytes record;
    int32_t coloured;  // leading pixels of index 80
  };
  const Case cases[] = {
      {"empty record", {}, 0},
      // The first word holds the literal's code and two runs of 22; the third
      // run's code needs the next word.
      {"only the first word and its literal", Bytes(full.begin(), full.begin() + 3), 45},
      {"whole record", full, kIconPixels},
      {"garbage refers before the start", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Icon icon = icon_from_image(c.record.data(), static_cast<uint32_t>(c.record.size()));
    const Bytes p = pixels_of(icon);
    for (int32_t i = 0; i < kIconPixels; ++i) ASSERT_EQ(p[i], i < c.coloured ? 80 : 0) << i;
    ValueTraits<Icon>::release(icon);
  }
}

TEST(IconPixels, RowZeroIsTheBottomRow) {
  Icon icon = icon_new();
  icon->pixels[0] = 5;                // bottom left
  icon->pixels[kIconPixels - 1] = 6;  // top right
  EXPECT_EQ(icon_pixel(icon, 0, 0), 5);
  EXPECT_EQ(icon_pixel(icon, 31, 31), 6);
  EXPECT_EQ(icon_pixel(icon, -1, 0), 0);
  EXPECT_EQ(icon_pixel(icon, 0, 32), 0);
  ValueTraits<Icon>::release(icon);
}

// System objects made by counting stand-ins.
struct Counts {
  int icons_made = 0, icons_destroyed = 0, cursors_made = 0, cursors_destroyed = 0;
  CursorImage last_cursor = {};
  Bytes last_file;
};
Counts g_counts;
int g_dummy_object;

const IconSystemMakers kCountingMakers = {
    [](const uint8_t* file, int32_t size) -> void* {
      ++g_counts.icons_made;
      g_counts.last_file.assign(file, file + size);
      return &g_dummy_object;
    },
    [](void*) { ++g_counts.icons_destroyed; },
    [](const CursorImage& image) -> void* {
      ++g_counts.cursors_made;
      g_counts.last_cursor = image;
      return &g_dummy_object;
    },
    [](void*) { ++g_counts.cursors_destroyed; },
};

class IconSystemObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    g_counts = {};
    icon_set_system_makers(kCountingMakers);
  }
  void TearDown() override { icon_set_system_makers({}); }
};

TEST_F(IconSystemObjects, MadeOnceCachedAndDestroyedWithTheBlock) {
  Icon icon = icon_new();
  EXPECT_EQ(icon_handle(icon), &g_dummy_object);
  EXPECT_EQ(icon_handle(icon), &g_dummy_object);
  EXPECT_EQ(icon_cursor_handle(icon), &g_dummy_object);
  EXPECT_EQ(icon_cursor_handle(icon), &g_dummy_object);
  EXPECT_EQ(g_counts.icons_made, 1);
  EXPECT_EQ(g_counts.cursors_made, 1);
  EXPECT_EQ(g_counts.last_file.size(), static_cast<size_t>(kIconFileSize));
  ValueTraits<Icon>::release(icon);
  EXPECT_EQ(g_counts.icons_destroyed, 1);
  EXPECT_EQ(g_counts.cursors_destroyed, 1);
}

TEST_F(IconSystemObjects, OverwritingAUniqueBlockDropsItsCaches) {
  Icon icon = icon_new();
  icon_handle(icon);
  icon_opacity(icon);
  Icon before = icon;
  uint8_t* pixels = icon_make_unique_for_overwrite(icon);
  EXPECT_EQ(icon, before);
  EXPECT_EQ(pixels, icon->pixels);
  EXPECT_EQ(g_counts.icons_destroyed, 1);
  EXPECT_EQ(icon->icon_cache, nullptr);
  EXPECT_EQ(icon->state, kStateUnclassified);
  ValueTraits<Icon>::release(icon);
}

TEST(IconOverwrite, ASharedBlockIsLeftToItsOtherHolders) {
  Icon original = icon_new();
  original->pixels[3] = 42;
  Icon handle = original;
  ValueTraits<Icon>::retain(handle);
  uint8_t* pixels = icon_make_unique_for_overwrite(handle);
  ASSERT_NE(handle, original);
  EXPECT_EQ(original->refs, 1);
  EXPECT_EQ(original->pixels[3], 42);
  EXPECT_EQ(handle->refs, 1);
  EXPECT_EQ(handle->state, kStateUnclassified);
  EXPECT_EQ(handle->icon_cache, nullptr);
  EXPECT_EQ(pixels, handle->pixels);

  // The empty icon is always shared.
  Icon empty = IconBlock::empty_block();
  ValueTraits<Icon>::retain(empty);
  icon_make_unique_for_overwrite(empty);
  EXPECT_NE(empty, IconBlock::empty_block());
  ValueTraits<Icon>::release(empty);
  ValueTraits<Icon>::release(handle);
  ValueTraits<Icon>::release(original);
}

TEST(IconOpacity, ClassifiedOnceAfterEachChange) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint8_t>> pixels;  // over a background
    uint8_t background;
    int32_t state;
  };
  const Case cases[] = {
      {"all colour", {}, 80, kStateOpaque},
      {"one transparent pixel", {{500, 0}}, 80, kStateMixed},
      {"one shadow pixel", {{0, 1}}, 80, kStateMixed},
      {"all transparent", {}, 0, kStateTransparent},
      // A shadow pixel darkens what lies under it, so it is drawn.
      {"only transparent and shadow", {{7, 1}}, 0, kStateMixed},
      {"one colour pixel", {{1023, 223}}, 0, kStateMixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Icon icon = icon_new();
    std::memset(icon->pixels, c.background, kIconPixels);
    for (auto [at, v] : c.pixels) icon->pixels[at] = v;
    EXPECT_EQ(icon_opacity(icon), c.state);
    EXPECT_EQ(icon->state, c.state);
    ValueTraits<Icon>::release(icon);
  }
  // A loaded icon is decompressed first.
  const Bytes record = board::image_codec_encode(Bytes(kIconPixels, 80), kIconSize);
  Icon loaded = icon_from_image(record.data(), static_cast<uint32_t>(record.size()));
  EXPECT_EQ(icon_opacity(loaded), kStateOpaque);
  core::mem_free(loaded);
}

TEST(IconFile, LayoutOfTheOneImage) {
  Icon icon = icon_new();
  std::memset(icon->pixels, 80, kIconPixels);
  icon->pixels[0] = 0;       // bottom row, first pixel
  icon->pixels[32 + 9] = 0;  // second row, tenth pixel
  icon->pixels[1023] = 212;  // top right
  uint8_t file[kIconFileSize];
  icon_file_image(icon, file);

  EXPECT_EQ(u16_at(file + 0), 0);
  EXPECT_EQ(u16_at(file + 2), 1);
  EXPECT_EQ(u16_at(file + 4), 1);
  EXPECT_EQ(file[6], 32);
  EXPECT_EQ(file[7], 32);
  EXPECT_EQ(u32_at(file + 14), 2216u);
  EXPECT_EQ(u32_at(file + 18), 22u);
  const uint8_t* header = file + 22;
  EXPECT_EQ(u32_at(header), 40u);
  EXPECT_EQ(u32_at(header + 4), 32u);
  EXPECT_EQ(u32_at(header + 8), 64u);
  EXPECT_EQ(u16_at(header + 12), 1);
  EXPECT_EQ(u16_at(header + 14), 8);
  EXPECT_EQ(u32_at(header + 16), 0u);
  EXPECT_EQ(u32_at(header + 20), 1024u);
  for (int i = 24; i < 40; ++i) EXPECT_EQ(header[i], 0) << i;

  const uint8_t* colours = file + 62;
  EXPECT_EQ(u32_at(colours), 0u);
  for (int i = 1; i < 256; ++i) {
    const PaletteEntry& e = kStandardPalette[i];
    ASSERT_EQ(colours[4 * i], e.blue);
    ASSERT_EQ(colours[4 * i + 1], e.green);
    ASSERT_EQ(colours[4 * i + 2], e.red);
    ASSERT_EQ(colours[4 * i + 3], 0);
  }
  EXPECT_EQ(std::memcmp(file + 1086, icon->pixels, kIconPixels), 0);

  const uint8_t* mask = file + 2110;
  int set = 0;
  for (int row = 0; row < 32; ++row)
    for (int x = 0; x < 32; ++x) set += row_bit(mask, row, x);
  EXPECT_EQ(set, 2);
  EXPECT_TRUE(row_bit(mask, 0, 0));
  EXPECT_TRUE(row_bit(mask, 1, 9));
  EXPECT_EQ(mask[4], 0x00);
  EXPECT_EQ(mask[5], 0x40);  // pixel 9 is the second of the row's second byte
  ValueTraits<Icon>::release(icon);
}

TEST(IconCursor, PlanesFromEachRangeOfIndices) {
  struct Case {
    uint8_t v;
    bool mask, colour;
  };
  const Case cases[] = {
      // 63 to 127: white in the three lighter shades of a group, else black.
      {0, true, false},   {1, true, true},     {62, true, true},    {63, false, true},
      {64, false, true},  {65, false, false},  {66, false, false},  {68, false, true},
      {69, false, true},  {127, false, false}, {128, true, false},  {211, true, false},
      {212, false, true}, {217, false, true},  {218, false, false}, {255, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.v));
    Icon icon = icon_new();
    // Bottom icon row, column 5: cursor row 31.
    icon->pixels[5] = c.v;
    const CursorImage cursor = icon_cursor_image(icon);
    EXPECT_EQ(row_bit(cursor.mask, 31, 5), c.mask);
    EXPECT_EQ(row_bit(cursor.colour, 31, 5), c.colour);
    ValueTraits<Icon>::release(icon);
  }
}

TEST(IconCursor, HotSpot) {
  // Greys 212 to 217 alone: white there, transparent elsewhere, hot spot in
  // the centre.
  Icon grey = icon_new();
  grey->pixels[0] = 212;
  grey->pixels[33] = 217;
  CursorImage cursor = icon_cursor_image(grey);
  EXPECT_EQ(cursor.hot_x, 16);
  EXPECT_EQ(cursor.hot_y, 16);
  for (int row = 0; row < 32; ++row) {
    for (int x = 0; x < 32; ++x) {
      const bool white = (row == 31 && x == 0) || (row == 30 && x == 1);
      ASSERT_EQ(row_bit(cursor.mask, row, x), !white) << row << " " << x;
      ASSERT_EQ(row_bit(cursor.colour, row, x), white) << row << " " << x;
    }
  }
  ValueTraits<Icon>::release(grey);

  // The last pixel of 50 to 211 in storage order wins: the one highest up.
  Icon marked = icon_new();
  marked->pixels[2 * 32 + 3] = 50;    // icon row 2: cursor row 29
  marked->pixels[10 * 32 + 7] = 211;  // icon row 10: cursor row 21
  marked->pixels[20 * 32 + 1] = 49;   // does not count
  cursor = icon_cursor_image(marked);
  EXPECT_EQ(cursor.hot_x, 7);
  EXPECT_EQ(cursor.hot_y, 21);
  ValueTraits<Icon>::release(marked);
}

TEST(IconEmpty, SharedTransparentBlock) {
  Icon empty = IconBlock::empty_block();
  EXPECT_EQ(empty, IconBlock::empty_block());
  // Any classification cached on the shared block by earlier use in the
  // process can only have found it transparent.
  EXPECT_TRUE(empty->state == kStateUnclassified || empty->state == kStateTransparent)
      << empty->state;
  EXPECT_EQ(icon_opacity(empty), kStateTransparent);
  EXPECT_EQ(empty->icon_cache, nullptr);
  for (uint8_t v : empty->pixels) ASSERT_EQ(v, 0);
  EXPECT_GE(empty->refs, 1);
}

}  // namespace
