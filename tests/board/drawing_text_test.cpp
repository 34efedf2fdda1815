#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "board/drawing.h"
#include "fonts/fonts.h"
#include "layer_fixture.h"
#include "platform/application.h"
#include "platform/font_engine.h"

using namespace board;

namespace {

using drawing_fixture::kBack;
using drawing_fixture::kInk;
using drawing_fixture::Layer;

class DrawingText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::application_start("test", true); }
  void SetUp() override {
    ASSERT_TRUE(palette_start());
    fonts::font_cache_create();
  }
  void TearDown() override { fonts::font_cache_release(); }

  void text(Layer& layer, const std::u16string& s, int32_t x, int32_t y, int32_t h = 20,
            double angle = 0, board::TextStyle style = {}, int32_t box = 0,
            double width_factor = 0) {
    board::draw_text(layer.canvas(), kInk, s.data(), static_cast<int32_t>(s.size()), x, y, angle, h,
                     width_factor, style, box);
  }
};

// The first line's cell hangs from h pixels above (x, y): its rows are y + 1
// to y + h, from x on.
TEST_F(DrawingText, TheCellStandsOnThePosition) {
  Layer layer(200, 100);
  text(layer, u"Hg", 10, 30);
  const std::vector<int32_t> box = layer.ink_box();
  EXPECT_GE(box[0], 10);
  EXPECT_LE(box[0], 13);
  EXPECT_GE(box[1], 31);  // the descender stays in the cell
  EXPECT_LE(box[1], 34);
  EXPECT_LE(box[3], 50);
  EXPECT_GE(box[3], 44);  // the capital reaches near the cell's top
  // Only glyph pixels change, and the whole layer is marked.
  EXPECT_EQ(layer.count(kInk) + layer.count(kBack), 200 * 100);
  EXPECT_EQ(layer.dirty_count(), 7 * 4);
  EXPECT_TRUE(layer.padding_untouched());
}

TEST_F(DrawingText, LinesGoDownByTheHeight) {
  Layer one(200, 150), two(200, 150);
  text(one, u"H", 10, 100);
  text(two, u"\r\nH", 10, 100);
  const std::vector<int32_t> first = one.ink_box(), second = two.ink_box();
  EXPECT_EQ(second[3], first[3] - 20);
  EXPECT_EQ(second[0], first[0]);
  // A line break at the end makes no empty line; an empty text draws nothing.
  Layer same(200, 150);
  text(same, u"H\r\n", 10, 100);
  EXPECT_EQ(same.ink_box(), first);
  Layer none(200, 150);
  text(none, u"", 10, 100);
  EXPECT_EQ(none.count(kInk), 0);
}

// The default font at 16 pixels, upright, of width factor 1 and plain, sits
// its lines closer and lower, by whether it is bold and fixed.
TEST_F(DrawingText, TheDefaultFontsSpacing) {
  struct Case {
    bool bold, fixed;
    int32_t spacing, drop;
  };
  const Case cases[] = {
      {false, false, 13, 3}, {false, true, 10, 6}, {true, true, 15, 1}, {true, false, 16, 0}};
  for (const Case& c : cases) {
    board::TextStyle style;
    style.bold = c.bold;
    style.fixed = c.fixed;
    Layer plain(200, 150), lowered(200, 150), second(200, 150);
    // The same font without the adjustment: a width factor a little above 1
    // gives the same width.
    text(plain, u"H", 10, 100, 16, 0, style, 0, 1.000001);
    text(lowered, u"H", 10, 100, 0, 0, style, 0, 1);
    text(second, u"\r\nH", 10, 100, 16, 0, style, 0, 1);
    EXPECT_EQ(lowered.ink_box()[3], plain.ink_box()[3] - c.drop) << c.bold << c.fixed;
    EXPECT_EQ(second.ink_box()[3], lowered.ink_box()[3] - c.spacing) << c.bold << c.fixed;
  }
}

TEST_F(DrawingText, LinesAreCentredInTheTextBox) {
  Layer left(300, 60), centred(300, 60), wider(300, 60);
  text(left, u"Wide", 10, 10);
  text(centred, u"Wide", 10, 10, 20, 0, {}, 200);
  const int32_t ink_width = left.ink_box()[2] - left.ink_box()[0];
  const int32_t shift = centred.ink_box()[0] - left.ink_box()[0];
  EXPECT_NEAR(shift, (200 - ink_width) / 2, 4);
  EXPECT_EQ(centred.ink_box()[1], left.ink_box()[1]);
  // A line wider than the box is not moved.
  text(wider, u"Wide", 10, 10, 20, 0, {}, 5);
  EXPECT_EQ(wider.ink_box(), left.ink_box());
}

// At a quarter turn the text runs upwards from (x, y) with its cell to the
// left of x: the corner lies h pixels "up", which the turn points left.
TEST_F(DrawingText, TurnedText) {
  Layer layer(200, 200);
  text(layer, u"Hello", 100, 50, 20, std::numbers::pi / 2);
  const std::vector<int32_t> box = layer.ink_box();
  EXPECT_GE(box[0], 80);
  EXPECT_LE(box[2], 100);
  EXPECT_GE(box[1], 50);
  EXPECT_GT(box[3], 80);
  // Half a turn: upside down, to the left of x and below y + h.
  Layer half(200, 200);
  text(half, u"Hello", 100, 100, 20, std::numbers::pi);
  const std::vector<int32_t> h = half.ink_box();
  EXPECT_LE(h[2], 100);
  EXPECT_LT(h[0], 70);
  EXPECT_GE(h[1], 80);
  EXPECT_LE(h[3], 100);
}

TEST_F(DrawingText, BadInputStaysDefined) {
  Layer layer(100, 60);
  const std::u16string long_text(100000, u'x');
  text(layer, long_text, 0, 10);
  EXPECT_GT(layer.count(kInk), 200);
  EXPECT_LE(layer.ink_box()[3], 30);
  // The largest heights put the cell's corner far above the layer (the font
  // itself is made no taller than the engine's limit); angles that are not
  // numbers put it at -2147483648.
  Layer huge(100, 60);
  text(huge, u"\u2588", 0, 0, INT32_MAX);
  text(huge, u"\u2588", 0, 0, INT32_MIN);
  text(huge, u"x", INT32_MIN, INT32_MAX, INT32_MIN);
  text(huge, u"\u2588", 10, 10, 20, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(huge.count(kInk), 0);
  text(huge, u"x", 10, 10, 20, 1e300, {}, 0, 1e300);
  text(huge, u"x", 10, 10, 20, 0, {}, INT32_MAX, -std::numeric_limits<double>::infinity());
  // The tallest font's block, its cell's top at row 50.
  Layer tall(100, 60);
  text(tall, u"\u2588", 0, 50 - platform::kMaxFontHeight, platform::kMaxFontHeight);
  EXPECT_GE(tall.count(kInk), 100 * 50);
  EXPECT_EQ(tall.ink_box()[1], 0);
  EXPECT_TRUE(layer.padding_untouched() && huge.padding_untouched() && tall.padding_untouched());
}

}  // namespace
