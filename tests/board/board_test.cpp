#include "board/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board_fixture.h"

using namespace values;

namespace {

using namespace board;
using board_test::BoardDisplayTest;
using board_test::g_filled;
using board_test::g_sent;

// A board nothing is drawn on is composed black without its background
// ever being written; the first drawing writes it black around what it
// draws.
TEST_F(BoardDisplayTest, AnUnwrittenBackgroundComposesBlack) {
  make_board(2, 2);
  std::memset(g_board.composite, 7, 64 * 64);
  board_compose();
  EXPECT_TRUE(g_board.background_unwritten);
  EXPECT_EQ(composite(0, 0), kPaletteBlack);
  EXPECT_EQ(composite(63, 63), kPaletteBlack);
  background(1, 1) = 5;
  EXPECT_FALSE(g_board.background_unwritten);
  board_mark_all_dirty();
  board_compose();
  EXPECT_EQ(composite(1, 1), 5);
  EXPECT_EQ(composite(0, 0), kPaletteBlack);
  EXPECT_EQ(composite(40, 40), kPaletteBlack);
}

TEST_F(BoardDisplayTest, PreparingFillsTheBackgroundOnlyWhenTheSizeChanges) {
  make_board(3, 2);
  EXPECT_EQ(g_board.width, 96);
  EXPECT_EQ(g_board.height, 64);
  EXPECT_EQ(background(95, 63), kPaletteBlack);
  background(5, 5) = 7;
  make_board(3, 2);  // the same size again: the painting stays
  EXPECT_EQ(background(5, 5), 7);
  make_board(2, 3);  // as many pixels, another size
  EXPECT_EQ(background(5, 5), kPaletteBlack);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_TRUE(board_cell_dirty(x, y));
  EXPECT_TRUE(g_board.update.empty());
}

TEST_F(BoardDisplayTest, RectanglesMarkTheCellsTheyTouch) {
  struct Case {
    int32_t x0, y0, x1, y1;
    std::vector<std::pair<int32_t, int32_t>> cells;
  } cases[] = {
      {0, 0, 31, 31, {{0, 0}}},
      {31, 0, 32, 0, {{0, 0}, {1, 0}}},
      {-40, -5, 10, 33, {{0, 0}, {0, 1}}},  // divided towards zero, clamped
      {200, 200, 300, 300, {{3, 2}}},       // beyond the board: its last cell
      {64, 0, 32, 0, {}},                   // reversed: none
  };
  for (const Case& c : cases) {
    make_board(4, 3);
    std::memset(g_board.dirty, 0, 12);
    board_mark_rect_dirty(c.x0, c.y0, c.x1, c.y1);
    std::vector<std::pair<int32_t, int32_t>> marked;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x)
        if (board_cell_dirty(x, y)) marked.push_back({x, y});
    EXPECT_EQ(marked, c.cells) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST_F(BoardDisplayTest, ClassifiesPixelsByTransparentAndShadowIndices) {
  struct Case {
    std::vector<uint8_t> pixels;
    int32_t state;
  } cases[] = {
      {{0, 0, 0}, kStateTransparent},
      {{1, 1}, kStateMixed},  // a shadow alone still darkens what
                              // is under it
      {{0, 1}, kStateMixed},
      {{0, 80}, kStateMixed},
      {{80, 212}, kStateOpaque},
  };
  for (const Case& c : cases)
    EXPECT_EQ(board_classify(c.pixels.data(), static_cast<std::ptrdiff_t>(c.pixels.size())),
              c.state);
}

// One opaque icon and one with transparent and shadow pixels over a painted
// background.
TEST_F(BoardDisplayTest, ComposesIconsOverTheBackground) {
  make_board(2, 1);
  Icon opaque = icon_of(80);
  Icon holes = icon_of(0);
  holes->pixels[1] = kPaletteShadow;
  holes->pixels[2] = 134;
  map_set_cell_icon(g_maps[0], 0, 0, opaque);
  map_set_cell_icon(g_maps[0], 1, 0, holes);
  ValueTraits<Icon>::release(opaque);
  ValueTraits<Icon>::release(holes);
  for (int32_t x = 0; x < 64; ++x) background(x, 0) = 100;

  board_compose();
  EXPECT_EQ(composite(0, 0), 80);
  EXPECT_EQ(composite(32, 0), 100);
  EXPECT_EQ(composite(33, 0), kShadowTable[100]);
  EXPECT_EQ(composite(34, 0), 134);
  EXPECT_EQ(composite(35, 5), kPaletteBlack);  // the black background
  EXPECT_EQ(g_maps[0]->cell(0, 0).icon->state, kStateOpaque);
  EXPECT_EQ(g_maps[0]->cell(1, 0).icon->state, kStateMixed);
  EXPECT_FALSE(board_cell_dirty(0, 0) || board_cell_dirty(1, 0));
  EXPECT_EQ(g_board.update, (UpdateRect{0, 64, 0, 32}));

  // Only the dirty cell is composed again.
  background(0, 0) = 5;
  background(32, 0) = 6;
  board_clear_update();
  board_mark_cell_dirty(1, 0);
  board_compose();
  EXPECT_EQ(composite(32, 0), 6);
  EXPECT_EQ(g_board.update, (UpdateRect{32, 64, 0, 32}));
}

TEST_F(BoardDisplayTest, RedrawingWithoutChangesSendsNothing) {
  make_board(2, 2, icon_of(80));
  fit_zoom_1();
  board_compose();
  board_send_update();
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].width, 64);
  board_compose();
  board_send_update();
  EXPECT_EQ(g_sent.size(), 1u);
}

// A redraw with no dirty cell and no queued sprite leaves the composite and
// the update rectangle alone (a pixel written behind its back stays); each
// way of marking cells, and a sprite queued by itself, composes again.
TEST_F(BoardDisplayTest, AnIdleRedrawComposesNothingAndEveryChangeComposesAgain) {
  make_board(3, 2, icon_of(80));
  const int32_t walker = add_sprite();
  place(walker, look(8, 8, 134), 0, 0);
  board_compose();
  auto scribble = [] {
    g_board.composite[std::ptrdiff_t{40} * g_board.width + 40] = 7;
    g_board.composite[0] = 7;
    board_clear_update();
  };
  struct Case {
    const char* change;
    void (*make)(int32_t walker);
    uint8_t cell_pixel, sprite_pixel;  // composite (40, 40) and (0, 0) after it
  } cases[] = {
      {"none", [](int32_t) {}, 7, 7},
      {"one cell", [](int32_t) { board_mark_cell_dirty(1, 1); }, 80, 7},
      {"a rectangle", [](int32_t) { board_mark_rect_dirty(40, 40, 40, 40); }, 80, 7},
      {"every cell", [](int32_t) { board_mark_all_dirty(); }, 80, 134},
      {"a queued sprite", [](int32_t n) { board_queue_sprite(n); }, 7, 134},
  };
  for (const Case& c : cases) {
    scribble();
    c.make(walker);
    board_compose();
    EXPECT_EQ(composite(40, 40), c.cell_pixel) << c.change;
    EXPECT_EQ(composite(0, 0), c.sprite_pixel) << c.change;
    EXPECT_EQ(g_board.update.empty(), c.cell_pixel == 7 && c.sprite_pixel == 7) << c.change;
    // Once composed, the next redraw is idle again.
    scribble();
    board_compose();
    EXPECT_EQ(composite(40, 40), 7) << c.change;
    EXPECT_TRUE(g_board.update.empty()) << c.change;
  }
}

TEST_F(BoardDisplayTest, SendsOnlyTheUpdateRectangleRowsFromTheTop) {
  make_board(2, 2, icon_of(80));
  fit_zoom_1();
  board_compose();
  board_clear_update();
  g_board.composite[0] = 5;            // bottom-left pixel
  g_board.composite[63 * 64 + 0] = 6;  // top-left pixel
  board_grow_update(0, 2, 62, 64);     // the two bottom rows, two columns
  g_board.offset_x = 3;
  g_board.offset_y = 4;
  board_send_update();
  ASSERT_EQ(g_sent.size(), 1u);
  const board_test::Sent& s = g_sent[0];
  EXPECT_EQ(s.x, 3);
  EXPECT_EQ(s.y, 4 + 62);
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 2);
  EXPECT_EQ(s.pixels, (std::vector<uint8_t>{80, 80, 5, 80}));
  EXPECT_TRUE(g_board.update.empty());
}

TEST_F(BoardDisplayTest, ZoomFollowsTheBoardArea) {
  struct Case {
    int32_t cells_across, cells_up, area_width, area_height;
    bool full_screen;
    double zoom;
    int32_t display_width, display_height, offset_x, offset_y;
  } cases[] = {
      {20, 16, 636, 508, false, 1.0, 640, 512, -2, -2},  // cut by 2 pixels at each side
      {20, 16, 960, 768, false, 1.5, 960, 768, 0, 0},
      {20, 16, 1024, 820, false, 51 / 32.0, 1020, 816, 2, 2},
      {20, 16, 1024, 820, true, 1.5, 960, 768, 32, 26},
      {20, 16, 0, 0, false, 1 / 32.0, 20, 16, -10, -8},  // never below 1/32
      {1, 1, 2000, 1000, false, 31.375, 1004, 1004, 498, -2},
  };
  for (const Case& c : cases) {
    make_board(c.cells_across, c.cells_up);
    board_fit_area(c.area_width, c.area_height, c.full_screen);
    EXPECT_EQ(g_board.zoom, c.zoom) << c.area_width;
    EXPECT_EQ(g_board.display_width, c.display_width);
    EXPECT_EQ(g_board.display_height, c.display_height);
    EXPECT_EQ(g_board.offset_x, c.offset_x);
    EXPECT_EQ(g_board.offset_y, c.offset_y);
    EXPECT_EQ(g_board.scaling, c.zoom != 1.0);
  }
}

TEST_F(BoardDisplayTest, ScaledUpdatesAreWidenedByOneBoardPixel) {
  make_board(1, 1);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) g_board.composite[y * 32 + x] = static_cast<uint8_t>(x + 2);
  board_fit_area(60, 60, false);
  ASSERT_EQ(g_board.zoom, 2.0);
  ASSERT_EQ(g_board.offset_x, -2);

  board_update_all();
  board_send_update();
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].x, -2);
  EXPECT_EQ(g_sent[0].width, 64);
  EXPECT_EQ(g_sent[0].height, 64);
  // Display x shows board x round(x / 2), ties to even, at most 31.
  for (int32_t x = 0; x < 64; ++x)
    EXPECT_EQ(g_sent[0].pixels[x], std::min(static_cast<int32_t>(std::nearbyint(x / 2.0)), 31) + 2)
        << x;

  // Board columns 10 and 11, rows 4 and 5 from the top: display columns
  // from that of board column 9 to that of column 13, rows likewise from 3
  // to 7 (one board pixel more at each side).
  g_sent.clear();
  board_grow_update(10, 12, 4, 6);
  board_send_update();
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].x, -2 + 18);
  EXPECT_EQ(g_sent[0].width, 26 - 18);
  EXPECT_EQ(g_sent[0].y, -2 + 6);
  EXPECT_EQ(g_sent[0].height, 14 - 6);
}

TEST_F(BoardDisplayTest, PaintingFillsTheBandsAroundTheBoardAndSendsItAll) {
  make_board(20, 16, icon_of(80));
  board_fit_area(1024, 900, false);  // zoom 51/32: 1020 x 816 at (2, 42)
  board_compose();
  board_clear_update();
  board_paint(1024, 900, 0x123456, false);
  EXPECT_EQ(g_board.update, (UpdateRect{0, 640, 0, 512}));
  board_send_update();
  struct Band {
    int32_t x, y, width, height;
  } bands[] = {{0, 0, 1024, 42}, {0, 858, 1024, 42}, {0, 0, 2, 858}, {1022, 0, 2, 858}};
  ASSERT_EQ(g_filled.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_filled[i].x, bands[i].x) << i;
    EXPECT_EQ(g_filled[i].y, bands[i].y) << i;
    EXPECT_EQ(g_filled[i].width, bands[i].width) << i;
    EXPECT_EQ(g_filled[i].height, bands[i].height) << i;
    EXPECT_EQ(g_filled[i].colour, 0x123456u);
  }
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].x, 2);
  EXPECT_EQ(g_sent[0].y, 42);
  EXPECT_EQ(g_sent[0].width, 1020);
  EXPECT_EQ(g_sent[0].height, 816);

  // A board cut at every side has no bands.
  g_filled.clear();
  fit_zoom_1();
  board_paint(636, 508, 0, false);
  EXPECT_TRUE(g_filled.empty());
  board_paint(636, 508, 0, true);  // dialog mode: the whole client area
  ASSERT_EQ(g_filled.size(), 1u);
  EXPECT_EQ(g_filled[0].width, 636);
}

TEST_F(BoardDisplayTest, SnappingKeepsTheZoomOnItsSteps) {
  make_board(20, 16);  // 640 x 512
  // Frame 10 x 30 pixels around the client area, no status bar.
  struct Case {
    OuterRect proposed;
    int32_t edge;
    int32_t status;
    OuterRect snapped;
  } cases[] = {
      // 650 x 542 outer is exactly zoom 1: unchanged.
      {{0, 0, 650, 542}, 8, 0, {0, 0, 650, 542}},
      // Client 700 x 512: zoom (1 + 1.09375) / 2 = 1.046875, on its step
      // 34/32, shows 680 x 544; the right edge moves the right side and
      // the bottom.
      {{0, 0, 710, 542}, 2, 0, {0, 0, 690, 574}},
      // The left edge moves the left side and the top.
      {{100, 100, 810, 642}, 1, 0, {120, 68, 810, 642}},
      // A status bar of 20 pixels is not board area.
      {{0, 0, 650, 562}, 6, 20, {0, 0, 650, 562}},
  };
  for (const Case& c : cases) {
    OuterRect r = board_snap_sizing(c.proposed, c.edge, 10, 30, c.status, false);
    EXPECT_EQ(r, c.snapped) << c.proposed.right << " edge " << c.edge;
  }
  // Full-screen steps of 1/4: 1.046875 rounds to 1.
  EXPECT_EQ(board_snap_sizing({0, 0, 710, 542}, 2, 10, 30, 0, true), (OuterRect{0, 0, 650, 542}));
}

TEST_F(BoardDisplayTest, ClientPositionsBecomeBoardUnits) {
  make_board(4, 4);  // 128 x 128
  board_fit_area(276, 252, false);
  ASSERT_EQ(g_board.zoom, 2.0);
  ASSERT_EQ(g_board.offset_x, 10);
  ASSERT_EQ(g_board.offset_y, -2);
  BoardPoint bottom_left = board_client_to_cells(10, -2 + 255);
  EXPECT_DOUBLE_EQ(bottom_left.x, 0.0);
  EXPECT_DOUBLE_EQ(bottom_left.y, 0.0);
  BoardPoint p = board_client_to_cells(10 + 64, -2 + 256 - 64 - 1);
  EXPECT_DOUBLE_EQ(p.x, 1.0);
  EXPECT_DOUBLE_EQ(p.y, 1.0);
}

}  // namespace
