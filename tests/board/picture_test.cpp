/*
 * Checks pictures: decoding of stored records, copy-on-write, mirroring, masks, resizing,
 * resampling, brightness, rotation and conversion from icons and maps. Pictures are
 * reference-counted blocks, and an operation takes the holder's pointer by reference because it
 * may swap in a new block; the tests compare pointers and counts as well as pixels. Pixels are
 * listed bottom row first. Smooth resizing and brightness look colours up in the palette table,
 * which the fixture loads first. The last tests run the resize function inside a compiled program,
 * where negative sizes mirror the picture.
 */
#include "board/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "board/image_codec.h"
#include "board/palette.h"
#include "board/picture_functions.h"
#include "board/picture_resample.h"
#include "core/image_format.h"
#include "engine/program_fixture.h"

using namespace values;
using namespace engine;
using namespace board;

namespace {

using Pixels = std::vector<uint8_t>;

constexpr double kPi = std::numbers::pi;

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(palette_start()); }
};

// A new picture from its pixels, bottom row first.
Picture make(int32_t width, int32_t height, const Pixels& pixels) {
  // The copy below trusts the vector, so pixels must hold width * height entries and both sizes
  // must be at least 1. The caller owns the reference returned.
  Picture picture = picture_create(width, height);
  std::copy(pixels.begin(), pixels.end(), picture->pixels);
  return picture;
}

// Pixels 0, 1, 2 ... bottom row first, offset past the special indices.
Picture numbered(int32_t width, int32_t height) {
  Pixels pixels(static_cast<size_t>(width) * height);
  // Values run from 2 to 201 and then repeat, so a picture of more than 200 pixels holds the same
  // value at several places.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(2 + i % 200);
  return make(width, height, pixels);
}

Pixels pixels_of(Picture picture) {
  // A picture from a stored record has no plain pixels until it is decoded, so this must come
  // before the pointer is read.
  picture_ensure_plain(picture);
  return Pixels(picture->pixels, picture->pixels + picture->pixel_count());
}

// Row 0 is the bottom row. Nothing is decoded or range-checked here, so the picture must be plain
// and the position inside it.
uint8_t at(Picture picture, int32_t x, int32_t y) { return picture->row(y)[x]; }

void release(Picture& picture) { ValueTraits<Picture>::release(picture); }

// ---- Blocks -----------------------------------------------------------------

TEST_F(PictureTest, CreateRaisesSizesToOne) {
  Picture picture = picture_create(0, -5);
  EXPECT_EQ(picture->width, 1);
  EXPECT_EQ(picture->height, 1);
  EXPECT_EQ(picture->refs, 1);
  EXPECT_EQ(picture->state, kStateUnclassified);
  release(picture);
}

TEST_F(PictureTest, ImageBackedBlockDecodesOnFirstUse) {
  const Pixels pixels = {5, 5, 5, 9, 9, 9, 5, 5, 7, 7, 7, 80};  // 4 x 3
  const std::vector<uint8_t> record = board::image_codec_encode(pixels, 4);
  Picture picture = picture_from_image(4, 3, record.data(), static_cast<uint32_t>(record.size()));
  ValueTraits<Picture>::retain(picture);  // the buffer's reference
  // Until it is decoded, the block counts its holders on top of kImageBackedRefs, so one holder
  // reads as that constant plus 1.
  EXPECT_EQ(picture->state, kStateCompressed);
  EXPECT_EQ(picture->refs, core::kImageBackedRefs + 1);

  picture_ensure_plain(picture);
  EXPECT_EQ(picture->state, kStateUnclassified);
  // Decoding takes the constant off again and leaves the plain number of holders.
  EXPECT_EQ(picture->refs, 1);
  EXPECT_EQ(pixels_of(picture), pixels);
  release(picture);
}

TEST_F(PictureTest, ShortRecordLeavesTheRestTransparent) {
  // The record holds 2 pixels for a picture of 4. They fill the bottom row, and the top row
  // becomes 0.
  const std::vector<uint8_t> record = board::image_codec_encode(Pixels{7, 8}, 2);
  Picture picture = picture_from_image(2, 2, record.data(), static_cast<uint32_t>(record.size()));
  ValueTraits<Picture>::retain(picture);
  EXPECT_EQ(pixels_of(picture), (Pixels{7, 8, 0, 0}));
  release(picture);
}

TEST_F(PictureTest, ImageSizesBelowOneAreRaised) {
  // A null record of size 0 is accepted and gives one transparent pixel.
  Picture picture = picture_from_image(0, -3, nullptr, 0);
  ValueTraits<Picture>::retain(picture);
  EXPECT_EQ(picture->width, 1);
  EXPECT_EQ(picture->height, 1);
  EXPECT_EQ(pixels_of(picture), Pixels{0});
  release(picture);
}

// Every operation that changes pixels, applied to one of two holders of a
// block, leaves the other holder's pixels as they were; applied to the only
// holder, the in-place operations keep the block.
struct Operation {
  const char* name;
  // Takes the pointer by reference, since the operation may replace the holder's block.
  std::function<void(Picture&)> apply;
  bool in_place;  // works on a unique block without a new one
};

// The arguments are chosen so that each operation has work to do on the 3 x 2 and 32 x 32 pictures
// used below; a same size, a factor of 1 or a full turn would keep the block. A half turn keeps
// the size and can work in place, while a quarter turn swaps the sides and needs a new block.
const Operation kOperations[] = {
    {"mirror x", [](Picture& p) { picture_mirror_horizontal(p); }, true},
    {"mirror y", [](Picture& p) { picture_mirror_vertical(p); }, true},
    {"mask",
     [](Picture& p) {
       // A mask of one pixel covers only the bottom-left corner, so the rest of the picture is
       // cleared.
       Picture mask = make(1, 1, {9});
       picture_apply_mask(p, mask);
       release(mask);
     },
     true},
    {"brightness", [](Picture& p) { picture_brightness(p, 0.5, false); }, true},
    {"brightness dithered", [](Picture& p) { picture_brightness(p, 0.5, true); }, false},
    {"resize", [](Picture& p) { picture_resize(p, 5, 2, false, false); }, false},
    {"resize smooth", [](Picture& p) { picture_resize(p, 5, 2, true, true); }, false},
    {"quarter turn", [](Picture& p) { picture_rotate(p, kPi / 2, false, false); }, false},
    {"half turn", [](Picture& p) { picture_rotate(p, kPi, false, false); }, true},
    {"free turn", [](Picture& p) { picture_rotate(p, 0.3, false, false); }, false},
    {"free turn smooth", [](Picture& p) { picture_rotate(p, 0.3, true, true); }, false},
};

TEST_F(PictureTest, CopyOnWrite) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    Picture original = numbered(3, 2);
    const Pixels before = pixels_of(original);
    Picture copy = original;
    // Two holders now share the block, so the operation has to give copy a block of its own and
    // drop one reference from the original.
    ValueTraits<Picture>::retain(copy);
    op.apply(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->refs, 1);
    EXPECT_EQ(original->refs, 1);
    EXPECT_EQ(pixels_of(original), before);
    release(copy);

    // No retain here: unique takes over the last reference. That is why original is not released
    // again at the end of the loop.
    Picture unique = original;
    op.apply(unique);
    // Only the pointers are compared, since the old block may be gone when the operation made a
    // new one.
    EXPECT_EQ(unique == original, op.in_place);
    EXPECT_EQ(unique->refs, 1);
    EXPECT_EQ(unique->state, kStateUnclassified);
    release(unique);
  }
}

// The empty picture is shared by every empty value: no operation changes it.
TEST_F(PictureTest, OperationsNeverChangeTheEmptyPicture) {
  Picture empty = PictureBlock::empty_block();
  const Pixels before = pixels_of(empty);
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    Picture value = empty;
    ValueTraits<Picture>::retain(value);
    // Read after the retain above, so the operation must bring the count down by exactly one when
    // it lets the empty block go.
    const int32_t refs = empty->refs;
    op.apply(value);
    // This holds for the in-place operations too, because the empty block has other holders.
    EXPECT_NE(value, empty);
    EXPECT_EQ(empty->refs, refs - 1);
    release(value);
  }
  EXPECT_EQ(pixels_of(empty), before);
  EXPECT_EQ(empty->width, 32);
  EXPECT_EQ(empty->height, 32);
}

// A block loaded from the image and shared by a variable and a copy of it:
// changing the copy decodes the record once and leaves the variable's block.
TEST_F(PictureTest, CopyOnWriteOfAnImageBackedBlock) {
  const Pixels pixels = {2, 3, 4, 5, 6, 7};
  const std::vector<uint8_t> record = board::image_codec_encode(pixels, 3);
  Picture stored = picture_from_image(3, 2, record.data(), static_cast<uint32_t>(record.size()));
  ValueTraits<Picture>::retain(stored);
  Picture copy = stored;
  ValueTraits<Picture>::retain(copy);
  // The shared record is decoded in the stored block first, and the mirrored copy is then made
  // from it. So stored ends up plain with one holder, and its record need not be decoded again.
  picture_mirror_horizontal(copy);
  EXPECT_NE(copy, stored);
  EXPECT_EQ(stored->refs, 1);
  EXPECT_EQ(stored->state, kStateUnclassified);
  EXPECT_EQ(pixels_of(stored), pixels);
  EXPECT_EQ(pixels_of(copy), (Pixels{4, 3, 2, 7, 6, 5}));
  release(copy);
  release(stored);
}

TEST_F(PictureTest, AssignAndSetEmpty) {
  Picture a = numbered(2, 2);
  Picture b = PictureBlock::empty_block();
  ValueTraits<Picture>::retain(b);
  picture_assign(b, a);
  EXPECT_EQ(b, a);
  EXPECT_EQ(a->refs, 2);
  picture_assign(b, b);  // self-assignment keeps the block
  EXPECT_EQ(a->refs, 2);
  // The variable moves to the shared empty block and gives back its reference to the numbered one.
  picture_set_empty(b);
  EXPECT_TRUE(picture_is_empty(b));
  EXPECT_EQ(a->refs, 1);
  release(a);
  release(b);
}

// ---- Mirroring and masks ------------------------------------------------------

TEST_F(PictureTest, Mirrors) {
  // 3 x 3, bottom row first: 2 3 4 / 5 6 7 / 8 9 10.
  Picture x = numbered(3, 3);
  picture_mirror_horizontal(x);
  EXPECT_EQ(pixels_of(x), (Pixels{4, 3, 2, 7, 6, 5, 10, 9, 8}));
  Picture y = numbered(3, 3);
  picture_mirror_vertical(y);
  EXPECT_EQ(pixels_of(y), (Pixels{8, 9, 10, 5, 6, 7, 2, 3, 4}));
  // With an even height there is no middle row, so both rows must change places. In the 3 x 3 case
  // the middle row 5 6 7 stays.
  Picture even = numbered(2, 2);
  picture_mirror_vertical(even);
  EXPECT_EQ(pixels_of(even), (Pixels{4, 5, 2, 3}));
  release(x);
  release(y);
  release(even);
}

TEST_F(PictureTest, MaskClearsTransparentAndUncoveredPixels) {
  struct Case {
    const char* name;
    int32_t width, height;
    Pixels mask;
    Pixels expected;  // of the numbered 3 x 2 picture 2 3 4 / 5 6 7
  };
  // The mask is laid on the bottom-left corner. Only index 0 clears a pixel; the shadow index 1 in
  // the first mask keeps the 6. In the larger mask the second row starts at entry 4, so the rows
  // must be stepped by the mask's own width, and its extra column and row have no effect.
  const Case cases[] = {
      {"same size", 3, 2, {9, 0, 9, 0, 1, 9}, {2, 0, 4, 0, 6, 7}},
      {"narrower", 2, 2, {9, 9, 9, 9}, {2, 3, 0, 5, 6, 0}},
      {"lower", 3, 1, {9, 9, 0}, {2, 3, 0, 0, 0, 0}},
      {"larger", 4, 3, {0, 9, 9, 0, 9, 9, 9, 0, 0, 0, 0, 0}, {0, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = numbered(3, 2);
    Picture mask = make(c.width, c.height, c.mask);
    picture_apply_mask(picture, mask);
    EXPECT_EQ(pixels_of(picture), c.expected);
    release(picture);
    release(mask);
  }
}

TEST_F(PictureTest, PictureMaskedWithItself) {
  Picture picture = make(2, 1, {0, 9});
  Picture copy = picture;
  ValueTraits<Picture>::retain(copy);
  // Picture and mask are the same block. Since it is shared, the result goes to a new block and
  // the mask is not changed while it is read.
  picture_apply_mask(copy, picture);
  EXPECT_EQ(pixels_of(copy), (Pixels{0, 9}));
  EXPECT_EQ(pixels_of(picture), (Pixels{0, 9}));
  release(copy);
  release(picture);
}

// ---- Resizing -------------------------------------------------------------

TEST_F(PictureTest, ResizeToTheSameSizeKeepsTheBlock) {
  Picture picture = numbered(4, 3);
  Picture copy = picture;
  ValueTraits<Picture>::retain(copy);
  // The size check comes before the smooth path, so the pixels are not resampled and the shared
  // block is not copied.
  picture_resize(copy, 4, 3, true, true);
  EXPECT_EQ(copy, picture);
  release(copy);
  release(picture);
}

TEST_F(PictureTest, ResizeNearestPicksSourcePixels) {
  struct Case {
    int32_t from, to;
    std::vector<int32_t> sources;
  };
  // Pixel i takes the source pixel at i * from / to, rounded down: for 2 to 5 the positions 0,
  // 0.4, 0.8, 1.2 and 1.6 give 0 0 0 1 1. For 3 to 9, a product rounded to double would reach 1 at
  // i = 3 and pick source 1 too early.
  const Case cases[] = {
      {10, 5, {0, 2, 4, 6, 8}},
      {2, 5, {0, 0, 0, 1, 1}},
      // 3 / 9 is a double just below 1/3: the products 3 x ratio and 6 x
      // ratio stay just below 1 and 2 in extended precision.
      {3, 9, {0, 0, 0, 0, 1, 1, 1, 2, 2}},
      {5, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    // The same lengths are tried as a row and as a column, so both axes must use the same rule.
    for (bool columns : {true, false}) {
      Picture picture = columns ? numbered(c.from, 1) : numbered(1, c.from);
      picture_resize(picture, columns ? c.to : 1, columns ? 1 : c.to, false, false);
      ASSERT_EQ(picture->pixel_count(), c.to);
      // Source pixel k holds 2 + k here, as no line is longer than 200.
      for (int32_t i = 0; i < c.to; ++i) EXPECT_EQ(picture->pixels[i], 2 + c.sources[i]) << i;
      release(picture);
    }
  }
}

TEST_F(PictureTest, ResizeNearestTenToFiveTakesEverySecondPixel) {
  Picture picture = numbered(10, 10);
  Picture original = picture;
  ValueTraits<Picture>::retain(original);
  // Dithering is asked for without smoothing. It must have no effect, since the pixels are picked
  // unchanged.
  picture_resize(picture, 5, 5, false, true);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(at(picture, x, y), at(original, 2 * x, 2 * y));
  release(picture);
  release(original);
}

TEST_F(PictureTest, SmoothResizeKeepsUniformPictures) {
  struct Case {
    uint8_t index;
    int32_t width, height;
  };
  // The indices cover transparent, shadow, green, white and black. Several sizes grow one side and
  // shrink the other, so both directions of the filter are used in one call.
  const Case cases[] = {{0, 7, 3}, {0, 2, 9}, {1, 5, 5}, {80, 7, 3}, {212, 1, 20}, {223, 9, 2}};
  for (const Case& c : cases) {
    for (bool dither : {false, true}) {
      SCOPED_TRACE(std::to_string(c.index) + (dither ? " dithered" : ""));
      Picture picture = make(4, 4, Pixels(16, c.index));
      picture_resize(picture, c.width, c.height, true, dither);
      EXPECT_EQ(picture->width, c.width);
      EXPECT_EQ(picture->height, c.height);
      // Palette colours are met exactly, so dithering has no error to spread and both runs must
      // give the same single index.
      EXPECT_EQ(pixels_of(picture), Pixels(c.width * c.height, c.index));
      release(picture);
    }
  }
}

// ---- Resampling -------------------------------------------------------------

// Expected values worked out with exact rational arithmetic from the filter
// (and 50-digit decimals for the square root of the transparency case).
struct ResampleCase {
  const char* name;
  std::vector<ExpandedPixel> line;
  std::vector<ExpandedPixel> expected;
};

bool same(const ExpandedPixel& a, const ExpandedPixel& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red &&
         a.transparency == b.transparency && a.shadow == b.shadow;
}

// Prints the channels in the struct's order, blue first, so a failure can be compared with the
// tables below.
std::string text(const ExpandedPixel& p) {
  return "(" + std::to_string(p.blue) + "," + std::to_string(p.green) + "," +
         std::to_string(p.red) + "," + std::to_string(p.transparency) + "," +
         std::to_string(p.shadow) + ")";
}

// Blue comes first: the first pixel has red 200, green 10 and blue 0.
const std::vector<ExpandedPixel> kColours = {
    {0, 10, 200, 0, 0}, {100, 20, 0, 0, 0}, {200, 240, 50, 0, 0}, {50, 0, 255, 0, 0}};
// One opaque pixel, one transparent and one shadow, so each result mixes colour with pixels that
// have none.
const std::vector<ExpandedPixel> kEdge = {
    {200, 100, 40, 0, 0}, {0, 0, 0, 255, 0}, {0, 0, 0, 0, 255}};

// The filter can go past its neighbours: the last pixel of the first case has blue 41, though the
// sources next to it are 200 and 50. Channels therefore have to stay within 0 to 255, as its green
// 0 and red 255 do.
const ResampleCase kResampleCases[] = {
    {"grow 4 to 7",
     kColours,
     {{6, 11, 188, 0, 0},
      {52, 8, 86, 0, 0},
      {116, 54, 6, 0, 0},
      {179, 186, 27, 0, 0},
      {160, 177, 111, 0, 0},
      {73, 37, 225, 0, 0},
      {41, 0, 255, 0, 0}}},
    {"shrink 4 to 2", kColours, {{44, 23, 119, 0, 0}, {128, 112, 95, 0, 0}}},
    // Colour next to transparency and shadow is raised by the share lost.
    {"grow transparent edge 3 to 5",
     kEdge,
     {{194, 97, 39, 15, 0},
      {128, 64, 26, 160, 0},
      {0, 0, 0, 207, 52},
      {0, 0, 0, 52, 206},
      {0, 0, 0, 0, 255}}},
    {"shrink transparent edge 3 to 2", kEdge, {{172, 86, 34, 73, 0}, {39, 19, 8, 123, 123}}},
    // Halfway between two pixels of equal weight: 100.5 and 101.5 round to
    // the even neighbours.
    {"ties to even",
     {{100, 101, 0, 0, 0}, {101, 102, 0, 0, 0}},
     {{100, 101, 0, 0, 0}, {100, 102, 0, 0, 0}, {101, 102, 0, 0, 0}, {101, 102, 0, 0, 0}}},
};

TEST(Resample, RowsAndColumnsFollowTheFilter) {
  for (const ResampleCase& c : kResampleCases) {
    SCOPED_TRACE(c.name);
    const int32_t n = static_cast<int32_t>(c.line.size());
    const int32_t m = static_cast<int32_t>(c.expected.size());
    // Two identical rows, and the same line as two identical columns.
    std::vector<ExpandedPixel> rows(c.line);
    // The second row shows that rows are handled separately and that the step from one to the next
    // is right.
    rows.insert(rows.end(), c.line.begin(), c.line.end());
    std::vector<ExpandedPixel> columns;
    // Writing every pixel twice gives a picture 2 wide and n high, whose two columns are both the
    // line.
    for (const ExpandedPixel& p : c.line) columns.insert(columns.end(), {p, p});
    std::vector<ExpandedPixel> by_rows(2 * m), by_columns(2 * m);
    // Here the width goes from n to m at height 2. The column call below keeps width 2 and takes
    // the height from n to m.
    resample_rows(rows.data(), n, 2, m, by_rows.data());
    resample_columns(columns.data(), 2, n, m, by_columns.data());
    for (int32_t i = 0; i < m; ++i) {
      EXPECT_TRUE(same(by_rows[i], c.expected[i])) << i << ": " << text(by_rows[i]);
      EXPECT_TRUE(same(by_rows[m + i], c.expected[i])) << i;
      // Result i of a column lies at 2 * i, or 2 * i + 1 for the second column, because the output
      // is 2 wide.
      EXPECT_TRUE(same(by_columns[2 * i], c.expected[i])) << i << ": " << text(by_columns[2 * i]);
      EXPECT_TRUE(same(by_columns[2 * i + 1], c.expected[i])) << i;
    }
  }
}

// A large reduction gives every destination pixel many taps; a uniform line
// must stay uniform (the weights are normalised).
TEST(Resample, LargeReductionOfAUniformLine) {
  std::vector<ExpandedPixel> line(1000, ExpandedPixel{17, 130, 250, 0, 0});
  std::vector<ExpandedPixel> out(3);
  // Each result pixel covers about 333 source pixels, so small errors in the weights would add up
  // and shift the colour.
  resample_rows(line.data(), 1000, 1, 3, out.data());
  for (const ExpandedPixel& p : out) EXPECT_TRUE(same(p, line[0])) << text(p);
}

TEST_F(PictureTest, SmoothResizeOfATransparentPictureStaysTransparent) {
  Picture picture = make(5, 3, Pixels(15, kPaletteTransparent));
  // The width grows and the height shrinks. No colour is left to weigh at all, which is the
  // extreme of the transparent edges above.
  picture_resize(picture, 12, 2, true, true);
  EXPECT_EQ(pixels_of(picture), Pixels(24, kPaletteTransparent));
  release(picture);
}

// ---- Brightness ----------------------------------------------------------------

// The palette's colours with transparent and shadow pixels among them.
Picture colours() {
  return make(4, 2,
              {kPaletteTransparent, kPaletteShadow, kPaletteRed, 8, kPaletteWhite, 100,
               kPaletteBlack, 150});
}

TEST_F(PictureTest, BrightnessFactorsThatAreTheSame) {
  struct Case {
    double factor, same_as;
  };
  // The sign of a factor is ignored, and factors above 1000 count as 1000.
  const Case cases[] = {{-2, 2}, {5000, 1000}, {-0.25, 0.25}};
  Picture original = colours();
  for (const Case& c : cases) {
    for (bool dither : {false, true}) {
      SCOPED_TRACE(std::to_string(c.factor) + (dither ? " dithered" : ""));
      Picture a = colours(), b = colours();
      picture_brightness(a, c.factor, dither);
      picture_brightness(b, c.same_as, dither);
      EXPECT_EQ(pixels_of(a), pixels_of(b));
      // Makes sure that the factor did something; two calls without effect would also agree.
      EXPECT_NE(pixels_of(a), pixels_of(original));
      release(a);
      release(b);
    }
  }
  release(original);
}

TEST_F(PictureTest, BrightnessOfOneChangesNothing) {
  for (double factor : {1.0, -1.0}) {
    Picture picture = colours();
    Picture copy = picture;
    ValueTraits<Picture>::retain(copy);
    picture_brightness(copy, factor, true);
    // Factors of 1 and -1 return before the shared block is copied, even with dithering.
    EXPECT_EQ(copy, picture);
    release(copy);
    release(picture);
  }
}

TEST_F(PictureTest, BrightnessMapsEveryColour) {
  struct Case {
    const char* name;
    double factor;
    bool dither;
    Pixels expected;
  };
  const uint8_t half_white = nearest_index(128, 128, 128);
  // In the doubled case each channel is multiplied and then limited to 255: index 8 is (255, 72,
  // 72) and becomes (255, 144, 144), which is looked up again. The first two pixels are
  // transparent and shadow and keep their index at any factor.
  const Case cases[] = {
      // Zero makes every colour black; transparency and shadow stay.
      {"zero", 0, false, {0, 1, 223, 223, 223, 223, 223, 223}},
      {"zero dithered", 0, true, {0, 1, 223, 223, 223, 223, 223, 223}},
      // A factor that is not a number counts as zero.
      {"not a number",
       std::numeric_limits<double>::quiet_NaN(),
       false,
       {0, 1, 223, 223, 223, 223, 223, 223}},
      // Channels beyond 255 take the colour table's last coordinate: red
      // (255, 0, 0) doubled stays red, white stays white.
      {"double",
       2,
       false,
       {0, 1, kPaletteRed, nearest_index(255, 144, 144), kPaletteWhite,
        nearest_index(std::min(255, 2 * kStandardPalette[100].red),
                      std::min(255, 2 * kStandardPalette[100].green),
                      std::min(255, 2 * kStandardPalette[100].blue)),
        kPaletteBlack,
        nearest_index(std::min(255, 2 * kStandardPalette[150].red),
                      std::min(255, 2 * kStandardPalette[150].green),
                      std::min(255, 2 * kStandardPalette[150].blue))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = colours();
    picture_brightness(picture, c.factor, c.dither);
    EXPECT_EQ(pixels_of(picture), c.expected);
    release(picture);
  }
  // Half of white: 127.5 rounds to 128 (ties to even).
  Picture white = make(1, 1, {kPaletteWhite});
  picture_brightness(white, 0.5, false);
  EXPECT_EQ(at(white, 0, 0), half_white);
  release(white);
}

// ---- Rotation ----------------------------------------------------------------

TEST_F(PictureTest, AnglesThatChangeNothing) {
  // Whole turns in either direction count as no turn. So does 0.00005, because angles very close
  // to a multiple of a quarter turn are treated as exact; kPi is itself rounded, so a strict
  // comparison would miss such turns.
  for (double angle : {0.0, 2 * kPi, -2 * kPi, 0.00005, -256 * kPi, 4 * kPi}) {
    SCOPED_TRACE(angle);
    Picture picture = numbered(3, 2);
    Picture copy = picture;
    ValueTraits<Picture>::retain(copy);
    // Smoothing and dithering are on, yet the shared block must be kept.
    picture_rotate(copy, angle, true, true);
    EXPECT_EQ(copy, picture);
    release(copy);
    release(picture);
  }
}

TEST_F(PictureTest, QuarterAndHalfTurns) {
  struct Case {
    double angle;
    int32_t width, height;
    Pixels expected;  // of the numbered 3 x 2 picture 2 3 4 / 5 6 7
  };
  // A positive angle turns counter-clockwise. For 90 degrees the old pixel (x, y) goes to (1 - y,
  // x), for 270 degrees to (y, 2 - x). The case with 0.00009 added still counts as an exact
  // quarter turn.
  const Case cases[] = {
      // Old (0, 1) = 5 goes to new (0, 0), old (2, 0) = 4 to new (1, 2).
      {kPi / 2, 2, 3, {5, 2, 6, 3, 7, 4}},
      {kPi / 2 + 0.00009, 2, 3, {5, 2, 6, 3, 7, 4}},
      {-3 * kPi / 2, 2, 3, {5, 2, 6, 3, 7, 4}},
      {3 * kPi / 2, 2, 3, {4, 7, 3, 6, 2, 5}},
      {-kPi / 2, 2, 3, {4, 7, 3, 6, 2, 5}},
      // The bottom-left pixel becomes the top-right one.
      {kPi, 3, 2, {7, 6, 5, 4, 3, 2}},
      {-kPi, 3, 2, {7, 6, 5, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Picture picture = numbered(3, 2);
    // Exact turns only move pixels, so the smooth and dither flags must not change any value.
    picture_rotate(picture, c.angle, true, true);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(pixels_of(picture), c.expected);
    release(picture);
  }
}

// The rotation as its polar form states it, one source pixel per new pixel:
// each new pixel relative to the centre, its angle less the turn and its
// radius give the source position.
struct Reference {
  int32_t width, height;
  Pixels pixels;
};

Reference rotate_by_polar_form(Picture picture, long double angle) {
  // This keeps the double's value of pi, the same as kPi, so that multiples of kPi reduce to the
  // expected remainder.
  const long double pi = std::numbers::pi;
  long double a = angle;
  while (a < 0) a += 256 * pi;
  // The remaining turn, from 0 up to but not including a full turn. The step of 256 * pi above is
  // 128 full turns and does not alter it.
  const long double l = std::fmod(a, 2 * pi);
  const int32_t w = picture->width, h = picture->height;
  // The angle of the picture's diagonal, and d is its length. With them d * cos(l - big_a) equals
  // w * cos(l) + h * sin(l), the width of the box around the turned picture in the first quarter.
  const long double big_a = std::atan2(static_cast<long double>(h), w);
  const long double d =
      std::sqrt(static_cast<long double>(w) * w + static_cast<long double>(h) * h);
  const int q = static_cast<int>(std::floor(l / (pi / 2)));
  // One row per quarter turn, with signs chosen so that both sides come out positive. Adding 0.4
  // before rounding to the nearest raises most fractions: a side of 5.66 becomes 6.06 and then 6,
  // and 11.31 becomes 11.71 and then 12.
  const long double sizes[4][2] = {
      {d * std::cos(l - big_a) + 0.4L, d * std::sin(l + big_a) + 0.4L},
      {0.4L - d * std::cos(l + big_a), d * std::sin(l - big_a) + 0.4L},
      {0.4L - d * std::cos(l - big_a), 0.4L - d * std::sin(l + big_a)},
      {d * std::cos(l + big_a) + 0.4L, 0.4L - d * std::sin(l - big_a)}};
  Reference r;
  r.width = static_cast<int32_t>(std::nearbyint(sizes[q][0]));
  r.height = static_cast<int32_t>(std::nearbyint(sizes[q][1]));
  for (int32_t y = 0; y < r.height; ++y) {
    for (int32_t x = 0; x < r.width; ++x) {
      // The halves are whole-number divisions, so the centre of a 6 wide result is pixel 3 and
      // that of a 4 wide source is pixel 2.
      const long double dx = x - r.width / 2, dy = y - r.height / 2;
      // The turn is subtracted, which goes back from the new pixel to its source. Every new pixel
      // thus gets one value and no holes appear.
      const long double alpha = std::atan2(dy, dx) - l;
      const long double rho = std::sqrt(dx * dx + dy * dy);
      const long double sx = std::nearbyint(rho * std::cos(alpha)) + w / 2;
      const long double sy = std::nearbyint(rho * std::sin(alpha)) + h / 2;
      // The range is tested before the conversion to int32_t; positions outside the source become
      // transparent.
      const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      r.pixels.push_back(inside ? at(picture, static_cast<int32_t>(sx), static_cast<int32_t>(sy))
                                : kPaletteTransparent);
    }
  }
  return r;
}

TEST_F(PictureTest, FreeTurnsFollowThePolarForm) {
  // The angles reach all four quarters, negative turns and many full turns. 0.00015 and 2 * pi -
  // 0.0002 lie just outside the tolerance for exact turns and must take the general path.
  const double angles[] = {kPi / 6, kPi / 4,      kPi / 3, 1.0,  2.0,  kPi * 0.75, 3.5,
                           4.2,     kPi * 1.75,   6.0,     -0.3, -2.5, 0.00015,    2 * kPi - 0.0002,
                           100.0,   kPi / 3 + kPi};
  const int32_t sizes[][2] = {{1, 1}, {2, 1}, {3, 2}, {5, 5}, {8, 3}, {13, 21}, {40, 17}};
  for (const auto& size : sizes) {
    for (double angle : angles) {
      SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " by " +
                   std::to_string(angle));
      Picture picture = numbered(size[0], size[1]);
      // Computed first, because the rotation below replaces the picture.
      const Reference expected = rotate_by_polar_form(picture, angle);
      picture_rotate(picture, angle, false, false);
      // A picture has sides of at least 1, so the bare formula is raised before the comparison.
      EXPECT_EQ(picture->width, std::max(1, expected.width));
      EXPECT_EQ(picture->height, std::max(1, expected.height));
      if (expected.width >= 1 && expected.height >= 1) {
        EXPECT_EQ(pixels_of(picture), expected.pixels);
      }
      release(picture);
    }
  }
}

// A square turned by an eighth: 4 x 4 has the diagonal 5.66, so 6 x 6.
TEST_F(PictureTest, EighthTurnOfASquare) {
  Picture picture = make(4, 4, Pixels(16, kPaletteGreen));
  picture_rotate(picture, kPi / 4, false, false);
  ASSERT_EQ(picture->width, 6);
  ASSERT_EQ(picture->height, 6);
  // The corners lie outside the turned square, the centre inside.
  EXPECT_EQ(at(picture, 0, 0), kPaletteTransparent);
  EXPECT_EQ(at(picture, 5, 5), kPaletteTransparent);
  EXPECT_EQ(at(picture, 0, 5), kPaletteTransparent);
  EXPECT_EQ(at(picture, 3, 3), kPaletteGreen);
  // The offset is (0, -3), which turned back is (-2.12, -2.12). Rounded and added to the source
  // centre 2, that is source pixel (0, 0), just inside.
  EXPECT_EQ(at(picture, 3, 0), kPaletteGreen);
  release(picture);
}

// Smooth turns double the picture, turn it and halve the result smoothly.
TEST_F(PictureTest, SmoothFreeTurn) {
  Picture picture = make(4, 4, Pixels(16, kPaletteGreen));
  picture_rotate(picture, kPi / 4, true, false);
  // Doubled to 8 x 8, turned to 12 x 12 (11.31 + 0.4 rounds to 12), halved.
  EXPECT_EQ(picture->width, 6);
  EXPECT_EQ(picture->height, 6);
  EXPECT_EQ(at(picture, 3, 3), kPaletteGreen);
  EXPECT_EQ(at(picture, 0, 0), kPaletteTransparent);
  release(picture);
}

// Angles that are not numbers turn into a single transparent pixel; a very
// large negative angle is reduced without raising it step by step.
TEST_F(PictureTest, AnglesBeyondNumbers) {
  // Adding full turns to minus infinity would never make it positive, so such a value must be
  // caught before any stepwise reduction.
  for (double angle :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(angle);
    Picture picture = numbered(3, 2);
    picture_rotate(picture, angle, false, false);
    EXPECT_EQ(picture->width, 1);
    EXPECT_EQ(picture->height, 1);
    EXPECT_EQ(pixels_of(picture), Pixels{kPaletteTransparent});
    release(picture);
  }
  Picture picture = numbered(3, 2);
  picture_rotate(picture, -1e300, false, false);
  // Near 1e300 adding 256 * pi does not change a double at all. The test asks only that the call
  // returns with a valid picture, not for a certain angle.
  EXPECT_GE(picture->width, 1);
  release(picture);
}

// ---- Icons and maps --------------------------------------------------------

TEST_F(PictureTest, FromIconCopiesItsPixels) {
  Icon icon = icon_new();
  // Values run from 2 to 223, all used colours without the two special ones.
  for (int32_t i = 0; i < kIconPixels; ++i) icon->pixels[i] = static_cast<uint8_t>(i % 222 + 2);
  Picture picture = picture_from_icon(icon);
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->height, 32);
  EXPECT_EQ(pixels_of(picture), Pixels(icon->pixels, icon->pixels + kIconPixels));
  release(picture);
  ValueTraits<Icon>::release(icon);
}

// Map row 0 lies at the bottom: the icon of cell (c, r) covers x = 32c ...
// 32c + 31, y = 32r ... 32r + 31, with the icon's own bottom row at 32r.
TEST_F(PictureTest, FromMapPlacesEachCellsIcon) {
  Map map = map_create(3, 2);
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      Icon icon = icon_new();
      // Gives the six cells the values 2, 3, 4, 12, 13 and 14, so swapped rows or columns show.
      std::fill(icon->pixels, icon->pixels + kIconPixels, static_cast<uint8_t>(10 * r + c + 2));
      icon->pixels[0] = 200;  // the icon's bottom-left pixel
      // The cell holds a reference to the empty icon, which has to be given back before the
      // pointer is overwritten. The cell then takes over the new icon's only reference, so the
      // icon is not released here but with the map.
      ValueTraits<Icon>::release(map->cell(c, r).icon);
      map->cell(c, r).icon = icon;
    }
  }
  Picture picture = picture_from_map(map);
  ASSERT_EQ(picture->width, 96);
  ASSERT_EQ(picture->height, 64);
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      // The marked pixel shows that the icon is not mirrored or upside down. The pixel beside it
      // and the cell's top-right corner show that the cell is filled to its ends.
      EXPECT_EQ(at(picture, 32 * c, 32 * r), 200);
      EXPECT_EQ(at(picture, 32 * c + 1, 32 * r), 10 * r + c + 2);
      EXPECT_EQ(at(picture, 32 * c + 31, 32 * r + 31), 10 * r + c + 2);
    }
  }
  release(picture);
  ValueTraits<Map>::release(map);
}

// ---- Functions ----------------------------------------------------------------

using fixture::I;
using fixture::Item;
using fixture::num;
using fixture::slot;

// picture_resize of a stored picture, run in a compiled program; sizes in
// pixels are given as cells (pixels / 32, exact in binary).
class ResizeFunction : public PictureTest {
 protected:
  // Registers the translation of the picture functions, which the programs built in resize need
  // when they are compiled.
  ResizeFunction() { register_picture_translations(); }
  // The pictures that the program variables added to the global buffer would otherwise remain for
  // the next test.
  ~ResizeFunction() override { g_pictures.destroy(); }

  Pixels resize(Picture source, int32_t width, int32_t height, int32_t& new_width,
                int32_t& new_height) {
    // Builds a program with two picture variables and a main that assigns the resized source to
    // result. Slot 691 takes the picture, 693 the width and 694 the height, in cells: -2 pixels
    // are passed as -0.0625.
    fixture::Program p;
    p.global(picture_var("source", source));
    p.global(picture_var("result", PictureBlock::empty_block()));
    p.function("main", {}, {});
    p.body("main",
           {p.set("result", I(692, {slot(691, {p.ref("source")}), slot(693, {num(width / 32.0)}),
                                    slot(694, {num(height / 32.0)})}))});
    p.compile();
    p.run();
    // The variable's data index leads to the block in the global buffer. The block is only
    // borrowed, so its pixels are copied out and nothing is released.
    Picture result = g_pictures.get(p.global_section().info[p.index_of("result")].data_index);
    new_width = result->width;
    new_height = result->height;
    return pixels_of(result);
  }

 private:
  static Item picture_var(const std::string& label, Picture value) {
    Item v = I(engine::kPictureVariableId);
    v.label = label;
    // The item carries the section and the index of the block in g_pictures rather than the block
    // itself, which is how the program finds it again.
    v.data_section = core::kSectionBackgrnd;
    v.data_index = g_pictures.add(value);
    return v;
  }
};

// A negative size mirrors: before enlarging, after reducing. Nearest pixel
// sampling shows the order: 3 to 2 takes sources 0 and 1, 3 to 5 sources
// 0, 0, 1, 1, 2.
TEST_F(ResizeFunction, NegativeSizesMirrorBeforeEnlargingAndAfterReducing) {
  struct Case {
    const char* name;
    int32_t width, height;  // of the source, pixels 2, 3, 4 along its length
    int32_t to_width, to_height;
    Pixels expected;
  };
  // Reducing 2 3 4 to two pixels takes 2 3, mirrored 3 2; mirroring first would give 4 3.
  // Enlarging mirrors to 4 3 2 first and then gives 4 4 3 3 2; mirroring afterwards would give 4 3
  // 3 2 2.
  const Case cases[] = {
      {"reduce x", 3, 1, -2, 1, {3, 2}},
      {"enlarge x", 3, 1, -5, 1, {4, 4, 3, 3, 2}},
      {"reduce y", 1, 3, 1, -2, {3, 2}},
      {"enlarge y", 1, 3, 1, -5, {4, 4, 3, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture source = numbered(c.width, c.height);
    int32_t w = 0, h = 0;
    EXPECT_EQ(resize(source, c.to_width, c.to_height, w, h), c.expected);
    // The sign only asks for mirroring, so the new picture has the positive size.
    EXPECT_EQ(w, std::abs(c.to_width));
    EXPECT_EQ(h, std::abs(c.to_height));
    release(source);
  }
}

// 64 x 32 to width -4 cells: the height follows as -64, so the picture is
// mirrored both ways before it is doubled.
TEST_F(ResizeFunction, ProportionalNegativeSize) {
  Picture source = numbered(64, 32);
  int32_t w = 0, h = 0;
  // The width is -4 cells. A height of 2000000 cells is not taken as a size but asks for the
  // height in proportion: 32 * (-128 / 64) = -64.
  const Pixels result = resize(source, -128, 2000000 * 32, w, h);
  ASSERT_EQ(w, 128);
  ASSERT_EQ(h, 64);
  // Mirrored both ways, the source's top-right pixel (63, 31) comes first, and doubling repeats
  // it. By the numbering it holds 2 + 2047 % 200 = 49 and its left neighbour 48, so the two can be
  // told apart.
  EXPECT_EQ(result[0], at(source, 63, 31));
  EXPECT_EQ(result[1], at(source, 63, 31));
  EXPECT_EQ(result[2], at(source, 62, 31));
  EXPECT_EQ(result.back(), at(source, 0, 0));
  release(source);
}

}  // namespace
