#include "board/drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "board/palette.h"
#include "layer_fixture.h"

using namespace values;
using namespace board;

namespace {

using drawing_fixture::kBack;
using drawing_fixture::kInk;
using drawing_fixture::Layer;

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(palette_start()); }
};

// ---- Pen dots ------------------------------------------------------------------

TEST_F(Drawing, PenDotsOfTheFixedWidths) {
  struct Case {
    int32_t w;
    const char* rows;  // 9 x 9 around the centre (4, 4)
  };
  const Case cases[] = {
      {0,
       ".........\n.........\n.........\n.........\n.........\n"
       ".........\n.........\n.........\n.........\n"},
      {-3,
       ".........\n.........\n.........\n.........\n.........\n"
       ".........\n.........\n.........\n.........\n"},
      {1,
       ".........\n.........\n.........\n.........\n....#....\n"
       ".........\n.........\n.........\n.........\n"},
      // The pixel, those to its right, above and above-right.
      {2,
       ".........\n.........\n.........\n....##...\n....##...\n"
       ".........\n.........\n.........\n.........\n"},
      {4,
       ".........\n.........\n....##...\n...####..\n...####..\n"
       "....##...\n.........\n.........\n.........\n"},
      {7,
       ".........\n...###...\n..#####..\n.#######.\n.#######.\n"
       ".#######.\n..#####..\n...###...\n.........\n"},
      {8,
       "...####..\n..######.\n.########\n.########\n.########\n"
       ".########\n..######.\n...####..\n.........\n"},
      {9,
       "..#####..\n.#######.\n#########\n#########\n#########\n"
       "#########\n#########\n.#######.\n..#####..\n"},
  };
  for (const Case& c : cases) {
    Layer layer(9, 9);
    board::draw_pen_dot(layer.canvas(), kInk, c.w, 4, 4);
    EXPECT_EQ(layer.picture(0, 0, 8, 8), c.rows) << "width " << c.w;
  }
}

// From width 10 the dot is every offset from -floor((w - 1) / 2) to
// floor(w / 2) inside the circle of diameter w, counted in half pixels.
TEST_F(Drawing, RoundPenDotsFollowTheCircle) {
  for (int32_t w = 10; w <= 41; ++w) {
    Layer layer(64, 64);
    board::draw_pen_dot(layer.canvas(), kInk, w, 30, 30);
    for (int32_t dy = -30; dy <= 33; ++dy)
      for (int32_t dx = -30; dx <= 33; ++dx) {
        const bool inside = dx >= -(w - 1) / 2 && dx <= w / 2 && dy >= -(w - 1) / 2 &&
                            dy <= w / 2 && 4 * dx * dx + 4 * dy * dy <= w * w;
        ASSERT_EQ(layer.at(30 + dx, 30 + dy) == kInk, inside)
            << "width " << w << " at " << dx << ", " << dy;
      }
  }
}

TEST_F(Drawing, PenDotsClipAndMarkTheirCells) {
  Layer layer(64, 64);
  board::draw_pen_dot(layer.canvas(), kInk, 3, 0, 63);
  EXPECT_EQ(layer.count(kInk), 4);
  EXPECT_TRUE(layer.dirty(0, 1));
  EXPECT_EQ(layer.dirty_count(), 1);
  // A dot across a cell corner marks the four cells.
  board::draw_pen_dot(layer.canvas(), kInk, 2, 31, 31);
  EXPECT_EQ(layer.dirty_count(), 4);
  // The widest dot is 20,000 pixels, whatever the width asked for.
  Layer wide(64, 64);
  board::draw_pen_dot(wide.canvas(), kInk, INT32_MAX, 9999 + 40, 32);
  EXPECT_EQ(wide.at(40, 32), kInk);
  EXPECT_EQ(wide.at(39, 32), kBack);
  EXPECT_TRUE(wide.padding_untouched());
}

// ---- Lines ---------------------------------------------------------------------

TEST_F(Drawing, HorizontalLineOfWidthThree) {
  // The three strands cover x 5 to 14, the 3 x 3 end dots 4 to 6 and 14 to 16.
  Layer layer(32, 12);
  board::draw_line(layer.canvas(), kInk, 3, 5, 5, 15, 5);
  EXPECT_EQ(layer.picture(0, 3, 17, 7),
            "..................\n"
            "....#############.\n"
            "....#############.\n"
            "....#############.\n"
            "..................\n");
}

TEST_F(Drawing, ThinLines) {
  struct Case {
    int32_t x1, y1, x2, y2;
    const char* rows;  // x 0 to 7, y 0 to 5
  };
  const Case cases[] = {
      // A diagonal is y-major; its strand starts one pixel in, the end dots
      // close it.
      {0, 0, 5, 5, ".....#..\n....#...\n...#....\n..#.....\n.#......\n#.......\n"},
      {5, 5, 0, 0, ".....#..\n....#...\n...#....\n..#.....\n.#......\n#.......\n"},
      // A falling diagonal.
      {0, 5, 5, 0, "#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n"},
      // Steep and shallow.
      {1, 0, 3, 5, "...#....\n...#....\n..#.....\n..#.....\n.#......\n.#......\n"},
      {0, 1, 7, 3, "........\n........\n......##\n..####..\n##......\n........\n"},
      // A single point: only the end dots.
      {3, 3, 3, 3, "........\n........\n...#....\n........\n........\n........\n"},
  };
  for (const Case& c : cases) {
    Layer layer(8, 6);
    board::draw_line(layer.canvas(), kInk, 1, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(layer.picture(0, 0, 7, 5), c.rows)
        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST_F(Drawing, LinesBelowWidthOneDrawNothing) {
  Layer layer(32, 32);
  for (int32_t w : {0, -1, INT32_MIN}) board::draw_line(layer.canvas(), kInk, w, 1, 1, 20, 9);
  EXPECT_EQ(layer.count(kInk), 0);
  EXPECT_EQ(layer.dirty_count(), 0);
}

// Clipping never changes a pixel: a line drawn on a small layer shows exactly
// the pixels the same line leaves in that corner of a layer large enough to
// hold all of it.
TEST_F(Drawing, ClippedLinesKeepTheirPixels) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(-60, 120), width(1, 14);
  for (int i = 0; i < 400; ++i) {
    const int32_t x1 = coordinate(random), y1 = coordinate(random);
    const int32_t x2 = coordinate(random), y2 = coordinate(random);
    const int32_t w = width(random);
    // Truncation towards zero is not shift-invariant across 0, so the two
    // layers share their origin and the large one reaches past every line.
    Layer large(200, 200);
    board::draw_line(large.canvas(), kInk, w, x1, y1, x2, y2);
    std::string expected = large.picture(0, 0, 23, 19);
    Layer small(24, 20);
    board::draw_line(small.canvas(), kInk, w, x1, y1, x2, y2);
    ASSERT_EQ(small.picture(0, 0, 23, 19), expected)
        << "width " << w << " from " << x1 << "," << y1 << " to " << x2 << "," << y2;
    ASSERT_TRUE(small.padding_untouched());
  }
}

TEST_F(Drawing, LinesMarkTheirBoxWidenedByHalfThePen) {
  Layer layer(256, 256);
  board::draw_line(layer.canvas(), kInk, 1, 40, 100, 90, 40);
  // Box 39 ... 91 by 39 ... 101: cells 1 to 2 across, 1 to 3 up.
  EXPECT_EQ(layer.dirty_count(), 6);
  EXPECT_TRUE(layer.dirty(1, 1) && layer.dirty(2, 3));
}

TEST_F(Drawing, HugeLinesStayOnTheLayer) {
  Layer layer(64, 48);
  // Wide enough to cover the whole layer from one corner of the coordinate
  // range to the other.
  board::draw_line(layer.canvas(), kInk, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(layer.count(kInk), 64 * 48);
  Layer thin(64, 48);
  board::draw_line(thin.canvas(), kInk, 1, INT32_MIN, 10, INT32_MAX, 10);
  EXPECT_EQ(thin.count(kInk), 64);
  board::draw_line(thin.canvas(), kInk, 1, INT32_MIN, INT32_MIN, INT32_MIN + 5, INT32_MAX);
  EXPECT_EQ(thin.count(kInk), 64);
  EXPECT_TRUE(layer.padding_untouched() && thin.padding_untouched());
}

// ---- Rectangles ----------------------------------------------------------------

TEST_F(Drawing, RectangleOutlines) {
  Layer layer(12, 10);
  board::draw_rectangle(layer.canvas(), kInk, 1, 7, 6, 2, 2);
  EXPECT_EQ(layer.picture(0, 0, 9, 7),
            "..........\n"
            "..######..\n"
            "..#....#..\n"
            "..#....#..\n"
            "..#....#..\n"
            "..######..\n"
            "..........\n"
            "..........\n");
  Layer thick(12, 10);
  board::draw_rectangle(thick.canvas(), kInk, 2, 2, 2, 8, 7);
  EXPECT_EQ(thick.picture(0, 0, 10, 9),
            "...........\n"
            "..########.\n"
            "..########.\n"
            "..##....##.\n"
            "..##....##.\n"
            "..##....##.\n"
            "..########.\n"
            "..########.\n"
            "...........\n"
            "...........\n");
}

TEST_F(Drawing, FilledRectanglesExcludeTheirRightAndTopEdges) {
  Layer layer(64, 64);
  board::draw_filled_rectangle(layer.canvas(), kInk, 3, 3, 1, 1);
  EXPECT_EQ(layer.count(kInk), 4);
  EXPECT_EQ(layer.at(1, 1), kInk);
  EXPECT_EQ(layer.at(3, 2), kBack);
  // The command's defaults: from 0 to 2,000,000 cells, the whole layer.
  board::draw_filled_rectangle(layer.canvas(), kPaletteRed, 0, 0, 64000000, 64000000);
  EXPECT_EQ(layer.count(kPaletteRed), 64 * 64);
  EXPECT_EQ(layer.dirty_count(), 4);
  // Empty once clamped.
  Layer empty(64, 64);
  board::draw_filled_rectangle(empty.canvas(), kInk, -50, 5, -1, 9);
  board::draw_filled_rectangle(empty.canvas(), kInk, 5, 5, 5, 9);
  EXPECT_EQ(empty.count(kInk), 0);
  EXPECT_EQ(empty.dirty_count(), 0);
  EXPECT_TRUE(layer.padding_untouched());
}

// ---- Flood fill ----------------------------------------------------------------

TEST_F(Drawing, FloodFillStaysInsideItsRegion) {
  Layer layer(40, 40);
  board::draw_rectangle(layer.canvas(), kInk, 1, 5, 5, 30, 30);
  // A wall that touches the outline only at a corner does not hold: the fill
  // goes through horizontal and vertical neighbours only, so the diagonal
  // gap between (10, 20) and (11, 21) keeps it in.
  layer.set(10, 20, kInk);
  board::flood_fill(layer.canvas(), kPaletteRed, 20, 20);
  EXPECT_EQ(layer.count(kPaletteRed), 24 * 24 - 1);
  EXPECT_EQ(layer.at(5, 5), kInk);
  EXPECT_EQ(layer.at(4, 4), kBack);
  EXPECT_EQ(layer.at(10, 20), kInk);
  // The fill's runs marked their cells.
  EXPECT_EQ(layer.dirty_count(), 1);
}

TEST_F(Drawing, FloodFillCases) {
  Layer layer(40, 40);
  board::flood_fill(layer.canvas(), kBack, 3, 3);  // the colour already there
  board::flood_fill(layer.canvas(), kInk, -1, 3);  // off the layer
  board::flood_fill(layer.canvas(), kInk, 3, 40);
  EXPECT_EQ(layer.count(kBack), 40 * 40);
  EXPECT_EQ(layer.dirty_count(), 0);
  board::flood_fill(layer.canvas(), kInk, 39, 39);
  EXPECT_EQ(layer.count(kInk), 40 * 40);
  EXPECT_EQ(layer.dirty_count(), 4);
  EXPECT_TRUE(layer.padding_untouched());
}

// A one-pixel corridor winding through the whole layer: a fill that recursed
// per pixel or per run would nest once for every turn.
TEST_F(Drawing, FloodFillOfAWindingCorridor) {
  const int32_t size = 1024;
  Layer layer(size, size);
  // Walls on every odd column, open alternately at the top and the bottom.
  for (int32_t x = 1; x < size; x += 2)
    for (int32_t y = 0; y < size; ++y) {
      const bool gap = ((x / 2) % 2 == 0) ? y == size - 1 : y == 0;
      if (!gap) layer.set(x, y, kInk);
    }
  board::flood_fill(layer.canvas(), kPaletteRed, 0, 0);
  EXPECT_EQ(layer.count(kPaletteRed), size * size - layer.count(kInk));
  EXPECT_EQ(layer.count(kBack), 0);
}

// ---- Circles -------------------------------------------------------------------

TEST_F(Drawing, CirclesOfTheSmallestRadii) {
  Layer layer(9, 9);
  board::draw_circle(layer.canvas(), kInk, 1, 4, 4, 0.0);
  board::draw_circle(layer.canvas(), kInk, 1, 4, 4, -3.0);
  board::draw_circle(layer.canvas(), kInk, 1, 4, 4, std::nan(""));
  board::draw_circle(layer.canvas(), kInk, 0, 4, 4, 1.0 / 32);
  EXPECT_EQ(layer.count(kInk), 0);
  // A radius of one pixel: a ring of radius 0.7, the four neighbours.
  board::draw_circle(layer.canvas(), kInk, 1, 4, 4, 1.0 / 32);
  EXPECT_EQ(layer.picture(2, 2, 6, 6), ".....\n..#..\n.#.#.\n..#..\n.....\n");
}

TEST_F(Drawing, CircleOfOneCell) {
  Layer layer(96, 96);
  board::draw_circle(layer.canvas(), kInk, 1, 48, 48, 1.0);
  // Diameter 64, one ring of radius 31.7, symmetric in both axes and the
  // diagonals, every pixel within a pixel of the ring and none missing from
  // any column.
  int32_t set = 0;
  for (int32_t y = 0; y < 96; ++y)
    for (int32_t x = 0; x < 96; ++x) {
      if (layer.at(x, y) != kInk) continue;
      ++set;
      const int32_t dx = x - 48, dy = y - 48;
      EXPECT_NEAR(std::hypot(dx, dy), 31.7, 1.0) << dx << ", " << dy;
      EXPECT_EQ(layer.at(48 - dx, 48 + dy), kInk);
      EXPECT_EQ(layer.at(48 + dx, 48 - dy), kInk);
      EXPECT_EQ(layer.at(48 + dy, 48 + dx), kInk);
    }
  EXPECT_GT(set, 150);
  for (int32_t x = 48 - 31; x <= 48 + 31; ++x) {
    int32_t in_column = 0;
    for (int32_t y = 48; y < 96; ++y) in_column += layer.at(x, y) == kInk;
    EXPECT_GE(in_column, 1) << "column " << x;
  }
  // The box from round(48 - 31.7 - 0.6) to round(48 + 31.7 + 0.6): 16 to 80.
  EXPECT_EQ(layer.dirty_count(), 9);
}

TEST_F(Drawing, ThickCirclesFillTheirRing) {
  Layer layer(64, 64);
  // Radius 0.5 cells (D 32) with pen 12: inner radius 16 - 5.8, rings every
  // 0.7 pixels out to 16 + 5.8.
  board::draw_circle(layer.canvas(), kInk, 12, 32, 32, 0.5);
  for (int32_t r : {11, 14, 18, 21}) {
    EXPECT_EQ(layer.at(32 + r, 32), kInk) << r;
    EXPECT_EQ(layer.at(32, 32 - r), kInk) << r;
  }
  EXPECT_EQ(layer.at(32 + 8, 32), kBack);
  EXPECT_EQ(layer.at(32 + 24, 32), kBack);
}

TEST_F(Drawing, ClippedCirclesKeepTheirPixels) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> centre(-40, 100), width(1, 12);
  std::uniform_real_distribution<double> radius(0.0, 2.0);
  for (int i = 0; i < 150; ++i) {
    const int32_t x = centre(random), y = centre(random), w = width(random);
    const double r = radius(random);
    Layer large(300, 300);
    board::draw_circle(large.canvas(), kInk, w, x, y, r);
    const std::string expected = large.picture(0, 0, 23, 19);
    Layer small(24, 20);
    board::draw_circle(small.canvas(), kInk, w, x, y, r);
    ASSERT_EQ(small.picture(0, 0, 23, 19), expected) << x << "," << y << " r " << r << " w " << w;
  }
}

TEST_F(Drawing, HugeCirclesStayQuick) {
  Layer layer(64, 48);
  // Rings from the centre out past the far corner, all drawn; those beyond
  // are never visited.
  board::draw_circle(layer.canvas(), kInk, INT32_MAX, 20, 20, 0.0);
  EXPECT_GT(layer.count(kInk), 64 * 48 * 3 / 4);
  // A centre far away: the rings that reach the layer are jumped to.
  Layer far(64, 48);
  board::draw_circle(far.canvas(), kInk, 3, -1000000, 20, 1000000 / 32.0);
  EXPECT_GT(far.count(kInk), 0);
  Layer none(64, 48);
  board::draw_circle(none.canvas(), kInk, 1, 20, 20, 1e300);
  board::draw_circle(none.canvas(), kInk, INT32_MAX, INT32_MIN, INT32_MAX, 1e7);
  EXPECT_TRUE(layer.padding_untouched() && far.padding_untouched() && none.padding_untouched());
}

// ---- Balls ---------------------------------------------------------------------

TEST_F(Drawing, BallsShadeTheirColourTowardsBlack) {
  Layer layer(64, 64);
  const uint8_t red = kPaletteRed;  // a group's base: six shades and black
  board::draw_ball(layer.canvas(), red, 40, 32, 32);
  // Its outline is the round dot of the same diameter.
  Layer dot(64, 64);
  board::draw_pen_dot(dot.canvas(), kInk, 40, 32, 32);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint8_t v = layer.at(x, y);
      if (dot.at(x, y) == kInk)
        EXPECT_TRUE((v >= red && v <= red + 5) || v == kPaletteBlack) << x << "," << y;
      else
        EXPECT_EQ(v, kBack) << x << "," << y;
    }
  // Brightest at the light point (10 to the left and above the centre),
  // darker with the distance from it.
  EXPECT_EQ(layer.at(22, 42), red);
  EXPECT_GT(layer.at(50, 14), layer.at(32, 32));
  // The last shade of a group has only black after it; black only itself.
  Layer dark(64, 64);
  board::draw_ball(dark.canvas(), kPaletteBlack, 40, 32, 32);
  EXPECT_EQ(dark.count(kPaletteBlack), 64 * 64);
}

TEST_F(Drawing, BallShadesFollowTheOrderedPattern) {
  // A grey ball's shades: 12 greys from white, A = floor(s n 2.2 / d) in
  // quarter shades, the quarter deciding between a shade and the next by the
  // pixel's row and column.
  Layer layer(128, 128);
  const int32_t d = 100, cx = 64, cy = 64;
  board::draw_ball(layer.canvas(), kPaletteWhite, d, cx, cy);
  const int32_t lx = cx - d / 4, ly = cy + d / 4;
  int checked = 0;
  for (int32_t y = cy - 49; y <= cy + 50; ++y)
    for (int32_t x = cx - 49; x <= cx + 50; ++x) {
      const int32_t dx = x - cx, dy = y - cy;
      if (4 * dx * dx + 4 * dy * dy > d * d) continue;
      const double s = std::sqrt(4.0 * (x - lx) * (x - lx) + 4.0 * (y - ly) * (y - ly));
      const int32_t a = static_cast<int32_t>(s * 12 * 2.2 / d);
      const bool odd_x = x % 2 != 0, odd_y = y % 2 != 0;
      const bool next = a % 4 == 1   ? odd_x && odd_y
                        : a % 4 == 2 ? odd_x != odd_y
                        : a % 4 == 3 ? odd_x || odd_y
                                     : false;
      const int32_t shade = std::min(a / 4 + (next ? 1 : 0), 11);
      ASSERT_EQ(layer.at(x, y), kPaletteWhite + shade) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 7000);
}

// ---- Triangles -----------------------------------------------------------------

TEST_F(Drawing, Triangles) {
  Layer layer(16, 16);
  board::draw_triangle(layer.canvas(), kInk, 0, 0, 10, 0, 0, 10);
  EXPECT_EQ(layer.count(kInk), 66);  // rows of 11, 10, ... 1 pixels
  EXPECT_EQ(layer.picture(0, 7, 11, 10),
            "#...........\n##..........\n###.........\n####........\n");
  // Three corners on one row: the span between the second and the third.
  Layer flat(16, 16);
  board::draw_triangle(flat.canvas(), kInk, 0, 5, 12, 5, 4, 5);
  EXPECT_EQ(flat.picture(0, 4, 13, 6), "..............\n....#########.\n..............\n");
  // A flat top: its top row spans the two upper corners.
  Layer top(16, 16);
  board::draw_triangle(top.canvas(), kInk, 5, 0, 1, 4, 9, 4);
  EXPECT_EQ(top.picture(0, 0, 10, 4),
            ".#########.\n"
            "..#######..\n"
            "...#####...\n"
            "....###....\n"
            ".....#.....\n");
}

TEST_F(Drawing, HugeTrianglesClip) {
  Layer layer(40, 30);
  board::draw_triangle(layer.canvas(), kInk, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, 0,
                       INT32_MAX);
  EXPECT_EQ(layer.count(kInk), 40 * 30);
  EXPECT_TRUE(layer.padding_untouched());
  EXPECT_EQ(layer.dirty_count(), 2);
}

// ---- Pictures ------------------------------------------------------------------

Picture make_picture(int32_t width, int32_t height, std::vector<uint8_t> pixels) {
  Picture p = picture_create(width, height);
  std::copy(pixels.begin(), pixels.end(), p->pixels);
  return p;
}

TEST_F(Drawing, PictureBlocks) {
  // 3 x 2: bottom row 10 11 12, top row 13 14 15.
  Picture opaque = make_picture(3, 2, {10, 11, 12, 13, 14, 15});
  Layer layer(64, 64);
  board::draw_picture_block(layer.canvas(), opaque, 4, 5, 0, 0, 2000000, 2000000);
  EXPECT_EQ(layer.at(4, 5), 10);
  EXPECT_EQ(layer.at(6, 6), 15);
  EXPECT_EQ(opaque->state, kStateOpaque);
  // A block from column 1, row 1 on, placed so that its first column is cut
  // off at the left: column 2 of row 1 lands at x 0.
  board::draw_picture_block(layer.canvas(), opaque, -1, 20, 1, 1, 5, 5);
  EXPECT_EQ(layer.at(0, 20), 15);
  EXPECT_EQ(layer.at(1, 20), kBack);
  EXPECT_EQ(layer.at(0, 21), kBack);
  // Blocks that are empty once clamped draw nothing.
  board::draw_picture_block(layer.canvas(), opaque, 30, 30, 3, 0, 5, 5);
  board::draw_picture_block(layer.canvas(), opaque, 30, 30, 0, 0, 0, 5);
  board::draw_picture_block(layer.canvas(), opaque, 64, 30, 0, 0, 5, 5);
  EXPECT_EQ(layer.count(kBack), 64 * 64 - 7);
  EXPECT_EQ(layer.dirty_count(), 1);
  ValueTraits<Picture>::release(opaque);

  // A mixed picture: 0 leaves the layer, 1 darkens it through the shadow table.
  Picture mixed = make_picture(3, 1, {0, 1, 80});
  Layer under(8, 8);
  for (int32_t x = 0; x < 8; ++x) under.set(x, 0, kPaletteWhite);
  board::draw_picture_block(under.canvas(), mixed, 0, 0, 0, 0, 3, 1);
  EXPECT_EQ(under.at(0, 0), kPaletteWhite);
  EXPECT_EQ(under.at(1, 0), kShadowTable[kPaletteWhite]);
  EXPECT_EQ(under.at(2, 0), 80);
  EXPECT_EQ(mixed->state, kStateMixed);
  ValueTraits<Picture>::release(mixed);
  // Shadow alone is mixed too: it darkens.
  Picture shadow = make_picture(1, 1, {1});
  board::draw_picture_block(under.canvas(), shadow, 5, 0, 0, 0, 1, 1);
  EXPECT_EQ(under.at(5, 0), kShadowTable[kPaletteWhite]);
  EXPECT_EQ(shadow->state, kStateMixed);
  ValueTraits<Picture>::release(shadow);
  // A transparent one changes nothing.
  Picture clear = make_picture(2, 2, {0, 0, 0, 0});
  board::draw_picture_block(under.canvas(), clear, 0, 0, 0, 0, 2, 2);
  EXPECT_EQ(under.at(0, 0), kPaletteWhite);
  EXPECT_EQ(clear->state, kStateTransparent);
  ValueTraits<Picture>::release(clear);
}

}  // namespace

namespace {

// ---- Reading the layer ---------------------------------------------------------

// A layer whose pixel (x, y) is 2 + (x + 3y) mod 200.
void number_pixels(Layer& layer, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      layer.set(x, y, static_cast<uint8_t>(2 + (x + 3 * y) % 200));
}

TEST_F(Drawing, IconsFromTheLayer) {
  Layer layer(64, 40);
  number_pixels(layer, 64, 40);
  // Half a cell to the left: columns 8 to 23 hold the layer's first 16.
  Icon icon = board::icon_from_canvas(layer.canvas(), -16, 0);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      ASSERT_EQ(icon_pixel(icon, x, y), x >= 8 && x < 24 ? layer.at(x - 8, y) : 0) << x << "," << y;
  ValueTraits<Icon>::release(icon);
  // Near the top right corner: 5 columns and 8 rows, centred.
  icon = board::icon_from_canvas(layer.canvas(), 59, 32);
  EXPECT_EQ(icon_pixel(icon, 13, 12), layer.at(59, 32));
  EXPECT_EQ(icon_pixel(icon, 17, 19), layer.at(63, 39));
  EXPECT_EQ(icon_pixel(icon, 12, 12), 0);
  EXPECT_EQ(icon_pixel(icon, 13, 20), 0);
  ValueTraits<Icon>::release(icon);
  // A whole block is copied as it is.
  icon = board::icon_from_canvas(layer.canvas(), 5, 3);
  EXPECT_EQ(icon_pixel(icon, 0, 0), layer.at(5, 3));
  EXPECT_EQ(icon_pixel(icon, 31, 31), layer.at(36, 34));
  ValueTraits<Icon>::release(icon);
  // Off the layer: the empty icon.
  for (auto [x, y] : {std::pair{-32, 0}, {64, 0}, {0, 40}, {INT32_MIN, INT32_MIN}}) {
    icon = board::icon_from_canvas(layer.canvas(), x, y);
    EXPECT_EQ(icon, IconBlock::empty_block());
    ValueTraits<Icon>::release(icon);
  }
}

TEST_F(Drawing, PicturesFromTheLayer) {
  Layer layer(64, 40);
  number_pixels(layer, 64, 40);
  // The defaults: the whole layer.
  Picture p = board::picture_from_canvas(layer.canvas(), 0, 0, 64000000, 64000000);
  ASSERT_EQ(p->width, 64);
  ASSERT_EQ(p->height, 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(p->row(y)[x], layer.at(x, y));
  ValueTraits<Picture>::release(p);
  // Parts off the layer are black.
  p = board::picture_from_canvas(layer.canvas(), -2, 38, 4, 4);
  EXPECT_EQ(p->row(0)[0], kPaletteBlack);
  EXPECT_EQ(p->row(0)[2], layer.at(0, 38));
  EXPECT_EQ(p->row(1)[3], layer.at(1, 39));
  EXPECT_EQ(p->row(2)[2], kPaletteBlack);
  ValueTraits<Picture>::release(p);
  // Sizes below 1 give the empty picture; the largest sizes are kept within
  // what pictures hold.
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {INT32_MIN, 5}}) {
    p = board::picture_from_canvas(layer.canvas(), 0, 0, w, h);
    EXPECT_EQ(p, PictureBlock::empty_block());
    ValueTraits<Picture>::release(p);
  }
  p = board::picture_from_canvas(layer.canvas(), 0, 0, 99999, 1);
  EXPECT_EQ(p->width, kPictureMaxSize);
  EXPECT_EQ(p->row(0)[63], layer.at(63, 0));
  EXPECT_EQ(p->row(0)[64], kPaletteBlack);
  ValueTraits<Picture>::release(p);
}

TEST_F(Drawing, ColoursOfTheLayer) {
  Layer layer(64, 40);
  layer.set(3, 4, kPaletteRed);
  EXPECT_EQ(board::canvas_colour(layer.canvas(), 3, 4), 255);
  EXPECT_EQ(board::canvas_colour(layer.canvas(), 0, 0), 0);  // black
  layer.set(0, 0, kPaletteWhite);
  EXPECT_EQ(board::canvas_colour(layer.canvas(), 0, 0), 16777215);
  for (auto [x, y] : {std::pair{-1, 0}, {64, 0}, {0, 40}, {INT32_MIN, 0}})
    EXPECT_EQ(board::canvas_colour(layer.canvas(), x, y), 0);
}

}  // namespace

namespace {

TEST_F(Drawing, ScreenPicturesBecomeNearestIndices) {
  Layer layer(40, 35);
  // 3 x 2 colours, rows from the top: red, white, black over blue, grey, a
  // colour between palette entries.
  const uint32_t colours[] = {0xFF0000, 0xFFFFFF, 0x000000, 0x0000FF, 0x8B8B8B, 0x123456};
  board::draw_screen_picture(layer.canvas(), colours, 3, 2);
  EXPECT_EQ(layer.at(0, 34), kPaletteRed);
  EXPECT_EQ(layer.at(1, 34), kPaletteWhite);
  EXPECT_EQ(layer.at(2, 34), kPaletteBlack);
  EXPECT_EQ(layer.at(0, 33), kPaletteBlue);
  EXPECT_EQ(layer.at(1, 33), 217);
  EXPECT_EQ(layer.at(2, 33), nearest_index(0x12, 0x34, 0x56));
  EXPECT_EQ(layer.at(3, 34), kBack);
  EXPECT_EQ(layer.dirty_count(), 4);
  // A picture larger than the layer is cut at its right and bottom.
  std::vector<uint32_t> large(static_cast<size_t>(50) * 50, 0xFFFFFF);
  board::draw_screen_picture(layer.canvas(), large.data(), 50, 50);
  EXPECT_EQ(layer.count(kPaletteWhite), 40 * 35);
  EXPECT_TRUE(layer.padding_untouched());
}

}  // namespace
