// The PNG codec of the platform layer: what it encodes decodes to the same
// pixels, straight alpha and row order included, and what is not a PNG or
// does not fit its size is refused.
#include "platform/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Png, RgbaPixelsSurviveEncodingWithStraightAlpha) {
  platform::RgbaImage image{3,
                            2,
                            {
                                255, 0,   0,   255,  // top row: red,
                                0,   255, 0,   128,  // half-transparent green,
                                0,   0,   255, 0,    // transparent blue
                                10,  20,  30,  255,  // bottom row
                                200, 100, 50,  77,  1, 2, 3, 254,
                            }};
  Bytes file;
  ASSERT_TRUE(platform::png_encode_rgba(image, file));
  platform::RgbaImage decoded;
  ASSERT_TRUE(platform::png_decode(file, decoded));
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
  EXPECT_EQ(decoded.pixels, image.pixels);
}

TEST(Png, IndexedPixelsDecodeToTheirTablesColours) {
  const std::vector<uint32_t> colours = {0x00000000, 0xFFFF0000, 0xFF00FF00, 0x800000FF};
  const Bytes indices = {0, 1, 2, 3, 3, 2};  // 2 x 3, top row first
  Bytes file;
  ASSERT_TRUE(platform::png_encode_indexed(2, 3, indices, colours, file));
  platform::RgbaImage decoded;
  ASSERT_TRUE(platform::png_decode(file, decoded));
  ASSERT_EQ(decoded.width, 2);
  ASSERT_EQ(decoded.height, 3);
  const Bytes expected = {
      0, 0,   0,   0,   255, 0,   0,   255,  // index 0 transparent, 1 red
      0, 255, 0,   255, 0,   0,   255, 128,  // 2 green, 3 half-transparent blue
      0, 0,   255, 128, 0,   255, 0,   255,
  };
  EXPECT_EQ(decoded.pixels, expected);
}

TEST(Png, RefusesWhatIsNotAPngOrDoesNotFitItsSize) {
  platform::RgbaImage decoded;
  EXPECT_FALSE(platform::png_decode(Bytes{}, decoded));
  EXPECT_FALSE(platform::png_decode(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'}, decoded));
  Bytes file;
  EXPECT_FALSE(platform::png_encode_rgba({2, 2, Bytes(15)}, file));
  EXPECT_FALSE(platform::png_encode_rgba({0, 1, Bytes{}}, file));
  EXPECT_FALSE(platform::png_encode_indexed(2, 1, Bytes(3), {0xFF000000}, file));
  EXPECT_FALSE(platform::png_encode_indexed(1, 1, Bytes(1), {}, file));
  EXPECT_FALSE(platform::png_encode_indexed(1, 1, Bytes(1), std::vector<uint32_t>(257), file));
}

}  // namespace
