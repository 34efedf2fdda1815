// The board in the main window on the offscreen platform: showing at the
// first redraw, what a redraw converts into the window's picture, the bands
// around the board, a screen with two device pixels per pixel, the status
// bar, the window's states and sizes.
#include "ui/board_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/palette.h"
#include "board/sprites.h"
#include "main_window_fixture.h"
#include "platform/event_loop.h"
#include "values/globals.h"

using namespace values;
using namespace board;
using namespace ui;

namespace {

// Drives the main window on the offscreen platform and checks the pixels it renders along with its
// size and state. The fixture fills a map of 6 x 5 cells with one icon, prepares the board and
// creates the window; a test then changes the map or the window, redraws or settles, and compares
// single pixels of a rendered picture with palette colours. Board, maps, sprites and window are
// globals, so each test starts from a new board and releases it afterwards. The last test needs no
// window and checks only how a dragged edge is recognised.
constexpr uint8_t kGrass = 80;

class BoardWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(palette_start());
    set_board(6, 5);  // 192 x 160: zoom 1 in a client of its size
    while (g_sprites.count < 2) g_sprites.add_empty();
    // Comes after the map is set and before the window is created. Tests that put in another map
    // repeat this call and then refit the window.
    board::board_prepare();
    create();
  }
  void TearDown() override {
    release_board();
    MainWindowTest::TearDown();
  }

  // Fills every cell with one icon, so a pixel anywhere on the board has the same known colour.
  // The icon's local reference is dropped once the map holds it. Cells are 32 pixels wide and
  // high.
  static void set_board(int32_t across, int32_t up) {
    Icon grass = icon_new();
    std::memset(grass->pixels, kGrass, kIconPixels);
    Map map = map_new(across, up, grass);
    ValueTraits<Icon>::release(grass);
    set_board_map(map);
  }

  // The ratio is the number of device pixels per window pixel, so 2 gives a picture twice as wide
  // and high.
  platform::RgbaImage shot(double ratio = 1) {
    platform::RgbaImage image;
    EXPECT_TRUE(platform::window_render(main_window(), ratio, image));
    return image;
  }
  // Packs a pixel as 0xRRGGBB and leaves out alpha. Rows count from the top, while the board's
  // cells count from the bottom.
  static uint32_t at(const platform::RgbaImage& image, int32_t x, int32_t y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  // Gives a palette entry in the same packing as at(), so the two compare directly.
  static uint32_t rgb(uint8_t index) {
    const PaletteEntry& e = kStandardPalette[index];
    return uint32_t{e.red} << 16 | uint32_t{e.green} << 8 | e.blue;
  }
  // A colour reference has red in its lowest byte, so red and blue change places: 0x112233 becomes
  // 0x332211.
  static uint32_t rgb_of_reference(uint32_t colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
  }
};

TEST_F(BoardWindowTest, TheFirstRedrawShowsTheWindowWithTheBoard) {
  EXPECT_FALSE(g_main_window.shown);
  ui::board_window_redraw();
  EXPECT_TRUE(g_main_window.shown);
  // Cleared first, so that the 4 below must come from the second redraw.
  engine::run_loop_redraw_countdown = 0;
  ui::board_window_redraw();
  EXPECT_EQ(engine::run_loop_redraw_countdown, 4);
  EXPECT_TRUE(platform::window_visible(main_window()));
  EXPECT_EQ(board::g_board.zoom, 1.0);
  platform::RgbaImage image = shot();
  ASSERT_EQ(image.width, 192);
  ASSERT_EQ(image.height, 160);
  EXPECT_EQ(at(image, 0, 0), rgb(kGrass));
  // The opposite corner as well: together they show that the board fills the client area with no
  // band.
  EXPECT_EQ(at(image, 191, 159), rgb(kGrass));
}

TEST_F(BoardWindowTest, ARedrawConvertsOnlyWhatChanged) {
  // Uses up the redraw of the whole board, so that only the cell marked below is left to convert.
  ui::board_window_redraw();
  // Everything the window shows is overwritten, as a stale picture would be.
  platform::window_fill(main_window(), 0, 0, 192, 160, 0x00FF00FF);
  Icon rock = icon_new();
  std::memset(rock->pixels, 215, kIconPixels);
  map_set_cell_icon(g_maps[0], 1, 1, rock);
  ValueTraits<Icon>::release(rock);
  // Tells the board which cell to convert; the test marks it itself after changing the map.
  board::board_mark_cell_dirty(1, 1);
  ui::board_window_redraw();
  platform::RgbaImage image = shot();
  // Cell (1, 1): columns 32 to 63, rows 96 to 127 from the top.
  EXPECT_EQ(at(image, 32, 96), rgb(215));
  EXPECT_EQ(at(image, 63, 127), rgb(215));
  // This and the next two points lie just left of, above and right of the cell. They keep the fill
  // colour, which a redraw of more than the cell would have replaced.
  EXPECT_EQ(at(image, 31, 100), 0xFF00FFu);
  EXPECT_EQ(at(image, 40, 95), 0xFF00FFu);
  EXPECT_EQ(at(image, 64, 100), 0xFF00FFu);
}

// A window shown again gets no resize from the window system; showing it
// fits and paints what the board holds by then, before any redraw.
TEST_F(BoardWindowTest, AWindowShownAgainShowsTheBoardAsItIsThen) {
  ui::board_window_redraw();
  main_window_hide();
  Icon rock = icon_new();
  std::memset(rock->pixels, 215, kIconPixels);
  map_set_cell_icon(g_maps[0], 1, 1, rock);
  ValueTraits<Icon>::release(rock);
  board::board_mark_cell_dirty(1, 1);
  main_window_show();
  // No redraw is called after showing, so the fit and the new icon in the picture must come from
  // main_window_show itself.
  EXPECT_FALSE(g_main_window.fit_due);
  platform::RgbaImage image = shot();
  EXPECT_EQ(at(image, 32, 96), rgb(215));
  EXPECT_EQ(at(image, 31, 96), rgb(kGrass));
}

TEST_F(BoardWindowTest, BandsAroundTheBoardHaveTheWindowsBackground) {
  ui::board_window_redraw();
  platform::Rect outer = platform::window_outer_rect(main_window());
  // Growing the outer rectangle grows the client by the same amount, as the frame stays as it is:
  // 192 + 108 = 300 and 160 + 40 = 200.
  outer.width += 108;  // a client area of 300 x 200
  outer.height += 40;
  platform::window_set_outer_rect(main_window(), outer);
  settle();
  ASSERT_EQ(window_item(0)->client_width, 300);
  // Zoom 1.25: the board is 240 x 200 at (30, 0).
  EXPECT_EQ(board::g_board.zoom, 1.25);
  EXPECT_EQ(g_main_window.remembered_zoom, 1.25);
  platform::RgbaImage image = shot();
  const uint32_t band = rgb_of_reference(window_item(0)->background_colour);
  // The points lie on both sides of each edge. The height limits the zoom (200 / 160 = 1.25,
  // against 300 / 192 = 1.56), so the board covers columns 30 to 269.
  EXPECT_EQ(at(image, 5, 100), band);
  EXPECT_EQ(at(image, 29, 100), band);
  EXPECT_EQ(at(image, 30, 100), rgb(kGrass));
  EXPECT_EQ(at(image, 269, 100), rgb(kGrass));
  EXPECT_EQ(at(image, 270, 100), band);
}

TEST_F(BoardWindowTest, TwoDevicePixelsPerPixelShowEachPixelSharply) {
  // A checkerboard of single pixels, the hardest case for any smoothing.
  Icon checks = icon_new();
  // Adding the row number shifts every second row by one pixel: pixels 0 and 33 get 223, pixels 1
  // and 32 get 212. Without it the even icon width would give vertical stripes.
  for (int32_t i = 0; i < kIconPixels; ++i) checks->pixels[i] = (i + i / kIconSize) % 2 ? 212 : 223;
  // Row 4 is the top one of five, so the icon covers the first 32 rows and columns of the picture.
  map_set_cell_icon(g_maps[0], 0, 4, checks);
  ValueTraits<Icon>::release(checks);
  ui::board_window_redraw();
  platform::RgbaImage one = shot(1), two = shot(2);
  ASSERT_EQ(two.width, 2 * one.width);
  // d walks the 2 x 2 block of device pixels that belongs to one pixel: d % 2 is the column in it
  // and d / 2 the row.
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      for (int32_t d = 0; d < 4; ++d)
        ASSERT_EQ(at(two, 2 * x + d % 2, 2 * y + d / 2), at(one, x, y)) << x << "," << y;
}

TEST_F(BoardWindowTest, StatusTextShowsTheBarAndTheBoardAreaKeepsItsSize) {
  ui::board_window_redraw();
  const platform::Rect before = platform::window_outer_rect(main_window());
  // Noted before the bar appears, because the window is to grow by the bar's height instead of
  // taking it from the board.
  const int32_t area_height = g_main_window.board_height;
  Text text = text_from_chars("Level 1\rmore");
  main_window_set_pending_status(text);
  text_release(text);
  ui::board_window_redraw();
  settle();
  const int32_t bar = platform::window_status_height(main_window());
  EXPECT_TRUE(platform::window_status_visible(main_window()));
  // Only "Level 1" is shown; the text is cut at the carriage return.
  EXPECT_EQ(text_length(g_main_window.displayed_status), 7);
  EXPECT_EQ(platform::window_outer_rect(main_window()).height, before.height + bar);
  EXPECT_EQ(g_main_window.board_height, area_height);
  EXPECT_EQ(board::g_board.zoom, 1.0);

  // An empty text takes the bar away, and the window must shrink back to exactly its earlier
  // height.
  Text empty = text_from_chars("");
  main_window_set_pending_status(empty);
  text_release(empty);
  ui::board_window_redraw();
  settle();
  EXPECT_FALSE(platform::window_status_visible(main_window()));
  EXPECT_EQ(platform::window_outer_rect(main_window()).height, before.height);
  EXPECT_EQ(g_main_window.board_height, area_height);
}

TEST_F(BoardWindowTest, AMaximizedWindowDoesNotChangeTheRememberedZoom) {
  ui::board_window_redraw();
  platform::window_set_show_state(main_window(), platform::ShowState::maximized);
  settle();
  EXPECT_EQ(platform::window_show_state(main_window()), platform::ShowState::maximized);
  EXPECT_EQ(g_main_window.remembered_zoom, 1.0);

  // A new board size while maximized is taken when the window is restored.
  set_board(12, 10);
  board::board_prepare();
  main_window_refit();
  platform::window_set_show_state(main_window(), platform::ShowState::normal);
  settle();
  // 12 x 32 and 10 x 32 pixels, which is zoom 1 for the new board.
  EXPECT_EQ(window_item(0)->client_width, 384);
  EXPECT_EQ(window_item(0)->client_height, 320);
}

TEST_F(BoardWindowTest, ANewBoardSizeResizesTheWindowAroundItsCentre) {
  ui::board_window_redraw();
  const platform::Rect before = platform::window_outer_rect(main_window());
  set_board(10, 8);
  board::board_prepare();
  main_window_refit();
  settle();
  const platform::Rect after = platform::window_outer_rect(main_window());
  EXPECT_EQ(window_item(0)->client_width, 320);
  EXPECT_EQ(window_item(0)->client_height, 256);
  // The client grows by 128 and 96 pixels, both even, so the halves come out exactly and the
  // centres can be compared without a tolerance.
  EXPECT_EQ(after.left + after.width / 2, before.left + before.width / 2);
  EXPECT_EQ(after.top + after.height / 2, before.top + before.height / 2);
}

TEST_F(BoardWindowTest, DraggingAnEdgeSnapsToTheZoomSteps) {
  ui::board_window_redraw();
  const platform::Rect now = platform::window_outer_rect(main_window());
  // The function works on outer rectangles, so the frame's share is measured here and added to
  // each client size.
  const int32_t frame_width = now.width - 192, frame_height = now.height - 160;
  // A client of 250 x 160: zoom (1 + 1.302) / 2 rounds to 37/32, 222 x 185.
  platform::Rect dragged = {now.left, now.top, 250 + frame_width, 160 + frame_height};
  // Edge 8 is the bottom right corner, as the table in the next test shows, so the left side must
  // stay and the size alone may change.
  main_window_snap_sizing(0, dragged, 8);
  EXPECT_EQ(dragged.left, now.left);
  EXPECT_EQ(dragged.width, 222 + frame_width);
  EXPECT_EQ(dragged.height, 185 + frame_height);
  // Not in dialog mode, and not for other windows.
  g_main_window.dialog_mode = true;
  platform::Rect kept = {0, 0, 250, 170};
  main_window_snap_sizing(0, kept, 8);
  EXPECT_EQ(kept.width, 250);
  // Switched off again, so that the next call is left alone only because of its window number.
  g_main_window.dialog_mode = false;
  main_window_snap_sizing(3, kept, 8);
  EXPECT_EQ(kept.width, 250);
}

// Compares two rectangles and names the side or corner that moved. The start spans 100 to 300
// across and 100 to 250 down; {90, 100, 210, 150} still ends at 300, so only the left side moved
// and the answer is 1. A window moved without a change of size, one that did not change and one
// with opposite sides moved all give 0.
TEST(DraggedEdge, FollowsTheSidesThatMoved) {
  const platform::Rect r = {100, 100, 200, 150};
  struct Case {
    platform::Rect after;
    int32_t edge;
  } cases[] = {
      {{90, 100, 210, 150}, 1},  {{100, 100, 220, 150}, 2}, {{100, 90, 200, 160}, 3},
      {{90, 90, 210, 160}, 4},   {{100, 90, 220, 160}, 5},  {{100, 100, 200, 170}, 6},
      {{90, 100, 210, 170}, 7},  {{100, 100, 220, 170}, 8}, {{120, 100, 200, 150}, 0},
      {{100, 100, 200, 150}, 0}, {{90, 90, 230, 150}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::window_dragged_edge(r, c.after), c.edge)
        << c.after.left << "," << c.after.top << " " << c.after.width << "x" << c.after.height;
}

}  // namespace
