#include "platform/font_engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/application.h"

namespace {

class FontEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::application_start("test", true); }
};

std::u16string u16(const char* s) {
  return std::u16string(s, s + std::char_traits<char>::length(s));
}

platform::Font* make(const char* face, platform::FontFamily family, int32_t height = 16,
                     int32_t width = 0, bool bold = false) {
  const std::u16string name = u16(face);
  platform::FontRequest request;
  request.face = name.data();
  request.face_length = static_cast<int32_t>(name.size());
  request.family = family;
  request.height = height;
  request.width = width;
  request.bold = bold;
  return platform::font_create(request);
}

// The ink of a text drawn at (x, y) into a mask of the given size.
struct Drawn {
  int32_t width, height;
  std::vector<uint8_t> pixels;
  int32_t ink() const {
    int32_t n = 0;
    for (uint8_t p : pixels) n += p != 0;
    return n;
  }
  // The box of the ink: left, top, right, bottom (inclusive), or all -1.
  std::vector<int32_t> box() const {
    int32_t l = width, t = height, r = -1, b = -1;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (pixels[static_cast<size_t>(y) * width + x] != 0) {
          l = std::min(l, x);
          r = std::max(r, x);
          t = std::min(t, y);
          b = std::max(b, y);
        }
    if (r < 0) return {-1, -1, -1, -1};
    return {l, t, r, b};
  }
};

Drawn draw(const platform::Font* font, const char* text, int32_t x, int32_t y, int32_t width = 200,
           int32_t height = 100) {
  Drawn d{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
  const std::u16string t = u16(text);
  platform::font_draw(font, t.data(), static_cast<int32_t>(t.size()), x, y,
                      {d.pixels.data(), width, height, width});
  return d;
}

TEST_F(FontEngine, NamedFacesResolveToMetricCompatibleOnes) {
  struct Case {
    const char* face;
    platform::FontFamily family;
    const char* expected;
  };
  const Case cases[] = {
      {"Arial", platform::FontFamily::sans, "Liberation Sans"},
      {"Times New Roman", platform::FontFamily::serif, "Liberation Serif"},
      {"Courier New", platform::FontFamily::fixed, "Liberation Mono"},
  };
  for (const Case& c : cases) {
    platform::Font* font = make(c.face, c.family);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::string(platform::font_family_name(font)), c.expected) << c.face;
    platform::font_destroy(font);
  }
}

TEST_F(FontEngine, MissingFacesFallBackToTheirFamily) {
  std::set<std::string> names;
  for (auto family :
       {platform::FontFamily::sans, platform::FontFamily::serif, platform::FontFamily::fixed}) {
    for (const char* face : {"No Such Face Anywhere", ""}) {
      platform::Font* font = make(face, family);
      names.insert(platform::font_family_name(font));
      EXPECT_GT(draw(font, "Hg", 2, 2).ink(), 20) << face;
      platform::font_destroy(font);
    }
  }
  // One generic face per family, the same with and without a name.
  EXPECT_EQ(names.size(), 3u);
}

// The height is the cell's: ascent and descent together; the width is the
// average character's, 0 keeping the face's own.
TEST_F(FontEngine, CellHeightAndWidth) {
  platform::Font* font = make("Arial", platform::FontFamily::sans, 40);
  EXPECT_EQ(platform::font_cell_height(font), 40);
  const std::vector<int32_t> box = draw(font, "Hg", 0, 0).box();
  EXPECT_GE(box[1], 4);   // the cell's top lies above the capitals
  EXPECT_LE(box[3], 39);  // and its bottom below the descenders
  EXPECT_GE(box[3], 34);
  platform::Font* narrow = make("Arial", platform::FontFamily::sans, 40, 5);
  platform::Font* wide = make("Arial", platform::FontFamily::sans, 40, 40);
  const int32_t natural = platform::font_text_width(font, u"Hello", 5);
  EXPECT_LT(platform::font_text_width(narrow, u"Hello", 5), natural / 2);
  EXPECT_GT(platform::font_text_width(wide, u"Hello", 5), natural * 3 / 2);
  EXPECT_EQ(platform::font_text_width(font, u"", 0), 0);
  platform::font_destroy(font);
  platform::font_destroy(narrow);
  platform::font_destroy(wide);
}

// Glyph pixels are set or not; nothing outside the glyphs changes.
TEST_F(FontEngine, DrawingSetsWholePixelsOnly) {
  platform::Font* font = make("Times New Roman", platform::FontFamily::serif, 30);
  const Drawn d = draw(font, "Quartz", 5, 5);
  for (uint8_t p : d.pixels) ASSERT_TRUE(p == 0 || p == 255);
  EXPECT_GT(d.ink(), 100);
  platform::font_destroy(font);
}

// The escapement turns the baseline counter-clockwise about the cell's
// top-left corner: at 90 degrees the text runs upwards, the cell to the
// right of the corner.
TEST_F(FontEngine, EscapementTurnsAboutTheCorner) {
  platform::FontRequest request;
  request.height = 20;
  request.escapement = 900;
  platform::Font* font = platform::font_create(request);
  const std::vector<int32_t> box = draw(font, "Hello", 50, 90).box();
  EXPECT_GE(box[0], 50);
  EXPECT_LE(box[2], 50 + 20);
  EXPECT_LE(box[3], 90);
  EXPECT_LT(box[1], 90 - 30);
  platform::font_destroy(font);
}

// Text far outside the mask, long texts and the tallest fonts stay defined.
TEST_F(FontEngine, ExtremeRequests) {
  platform::FontRequest request;
  request.height = INT32_MAX;
  platform::Font* tall = platform::font_create(request);
  EXPECT_EQ(platform::font_cell_height(tall), platform::kMaxFontHeight);
  // A full block covers the mask from far inside its glyph.
  std::vector<uint8_t> mask(100 * 50, 0);
  platform::font_draw(tall, u"\u2588", 1, -2000, -3000, {mask.data(), 100, 50, 100});
  for (uint8_t p : mask) ASSERT_EQ(p, 255);
  platform::font_destroy(tall);
  request.height = 16;
  platform::Font* font = platform::font_create(request);
  const std::u16string text(100000, u'x');
  EXPECT_GT(platform::font_text_width(font, text.data(), 100000), 100000);
  EXPECT_EQ(draw(font, "far away", 100000, -50000).ink(), 0);
  platform::font_destroy(font);
}

}  // namespace
