// The mouse position in board units, the buttons and clicks, and the
// cursor regions.
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <limits>

#include "board/icon.h"
#include "input/cursor_regions.h"
#include "input/input_functions.h"
#include "ui/main_window.h"
#include "ui/window_table.h"

using namespace values;
using namespace board;
using namespace ui;

namespace {

using namespace input;

BoardFrame g_frame;
BoardFrame test_frame() { return g_frame; }

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    g_main_window = MainWindowState{};
    g_frame = BoardFrame{};
  }
  void TearDown() override {
    input_reset();
    mouse_set_board_frame_source(nullptr);
    mouse_set_cursor_position_source(nullptr);
    g_main_window = MainWindowState{};
  }

  static void use_frame(int32_t left, int32_t top, int32_t width, int32_t height, double zoom,
                        bool full_screen = false) {
    g_frame = {left, top, width, height, zoom, full_screen};
    mouse_set_board_frame_source(test_frame);
  }

  static void move_to(int32_t x, int32_t y, MouseAction action = MouseAction::move,
                      MouseButton button = MouseButton::none, bool left = false,
                      bool right = false) {
    MouseMessage m;
    m.action = action;
    m.button = button;
    m.left_held = left;
    m.right_held = right;
    m.client_x = m.screen_x = x;
    m.client_y = m.screen_y = y;
    mouse_message(m);
    mouse_refresh();
  }
};

// Each pump pass brings the position up to date; when nothing it depends on
// has changed the units are not worked out again. Whatever changes, alone,
// between passes that each look twice, gives the units of the new inputs.
TEST_F(MouseTest, PositionFollowsEachInputAcrossPasses) {
  use_frame(10, 20, 480, 320, 2);
  struct Step {
    const char* change;
    void (*apply)();
    double mouse_x, mouse_y;
  };
  const Step steps[] = {
      {"start", [] { move_to(74, 275); }, 1, 1},
      {"left", [] { g_frame.left = -54; }, 2, 1},
      {"top", [] { g_frame.top = 84; }, 2, 2},
      {"height", [] { g_frame.height = 384; }, 2, 3},
      {"zoom", [] { g_frame.zoom = 1; }, 4, 6},
      {"unusable zoom", [] { g_frame.zoom = 0; }, 4, 6},
      {"zoom NaN", [] { g_frame.zoom = std::numeric_limits<double>::quiet_NaN(); }, 4, 6},
      {"zoom 4", [] { g_frame.zoom = 4; }, 1, 1.5},
      {"dialog", [] { g_main_window.dialog_mode = true; }, 74 / 32.0, -276 / 32.0},
      {"back from the dialog", [] { g_main_window.dialog_mode = false; }, 1, 1.5},
      {"client x", [] { move_to(202, 275); }, 2, 1.5},
      {"client y", [] { move_to(202, 147); }, 2, 2.5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    for (int pass = 0; pass < 2; ++pass) {
      mouse_refresh();
      EXPECT_DOUBLE_EQ(g_mouse.x, step.mouse_x);
      EXPECT_DOUBLE_EQ(g_mouse.y, step.mouse_y);
    }
  }
}

// Until the board display says otherwise, the board is the main window's
// client area at zoom 1.
TEST_F(MouseTest, PositionsAreBoardUnitsUpwards) {
  g_main_window.board_width = 480;
  g_main_window.board_height = 320;
  struct Case {
    int32_t x, y;
    double mouse_x, mouse_y;
  };
  const Case cases[] = {
      {0, 319, 0, 0},   // the bottom pixel row
      {32, 287, 1, 1},  // one cell up and right
      {47, 0, 47 / 32.0, 319 / 32.0},
      {0, -1, 0, 10},      // just above the top edge: the board's height
      {-32, 351, -1, -1},  // outside the board on the other side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    move_to(c.x, c.y);
    EXPECT_DOUBLE_EQ(g_mouse.x, c.mouse_x);
    EXPECT_DOUBLE_EQ(g_mouse.y, c.mouse_y);
  }
}

TEST_F(MouseTest, ZoomAndOffsetOfTheShownBoard) {
  use_frame(10, 20, 960, 640, 2.0);
  move_to(10 + 64, 20 + 640 - 1);
  EXPECT_DOUBLE_EQ(g_mouse.x, 1);
  EXPECT_DOUBLE_EQ(g_mouse.y, 0);
  move_to(10 + 96, 20 + 640 - 1 - 128);
  EXPECT_DOUBLE_EQ(g_mouse.x, 1.5);
  EXPECT_DOUBLE_EQ(g_mouse.y, 2);
  // Input scripts find the pixel of a position in board units.
  for (double bx : {0.0, 3.25, 14.5})
    for (double by : {0.0, 1.75, 9.0}) {
      int32_t cx, cy;
      client_pixel_of(bx, by, cx, cy);
      move_to(cx, cy);
      EXPECT_DOUBLE_EQ(g_mouse.x, bx);
      EXPECT_DOUBLE_EQ(g_mouse.y, by);
    }
  // A zoom that scales nothing counts as 1.
  use_frame(0, 0, 64, 64, 0.0);
  move_to(32, 31);
  EXPECT_DOUBLE_EQ(g_mouse.x, 1);
  EXPECT_DOUBLE_EQ(g_mouse.y, 1);
}

// With a window of the program's current, or controls in the main window,
// positions are that window's client area in units of 32 pixels.
TEST_F(MouseTest, OtherWindowsGiveClientPositions) {
  use_frame(100, 100, 320, 320, 3.0);
  window_allocate();  // the main window, 0
  int32_t number = window_allocate();
  g_window_table.items[number].client_height = 200;
  g_main_window.current_window = number;
  move_to(64, 199);
  EXPECT_DOUBLE_EQ(g_mouse.x, 2);
  EXPECT_DOUBLE_EQ(g_mouse.y, 0);
  g_main_window.current_window = 0;
  g_main_window.dialog_mode = true;
  move_to(64, -33);  // window 0's client area has no height here
  EXPECT_DOUBLE_EQ(g_mouse.y, 1);
  window_table_clear();
}

TEST_F(MouseTest, ClicksWaitUntilReadButtonsFollowMessages) {
  move_to(5, 5, MouseAction::press, MouseButton::left, true, false);
  EXPECT_TRUE(g_mouse.left_click);
  EXPECT_TRUE(g_mouse.left_held);
  move_to(5, 5, MouseAction::release, MouseButton::left);
  EXPECT_FALSE(g_mouse.left_held);
  EXPECT_TRUE(g_mouse.left_click);
  EXPECT_FALSE(g_mouse.left_double_click);
  move_to(5, 5, MouseAction::double_click, MouseButton::right, false, true);
  EXPECT_TRUE(g_mouse.right_click);
  EXPECT_TRUE(g_mouse.right_double_click);
  EXPECT_TRUE(g_mouse.right_held);
  // Other buttons click nothing.
  input_reset();
  move_to(5, 5, MouseAction::press, MouseButton::other);
  EXPECT_FALSE(g_mouse.left_click || g_mouse.right_click);
}

int g_cursor_reads = 0;
bool cursor_at_40_50(int32_t& sx, int32_t& sy, int32_t& cx, int32_t& cy) {
  ++g_cursor_reads;
  sx = 1040;
  sy = 1050;
  cx = 40;
  cy = 50;
  return true;
}

// Between messages the position comes from the system's cursor; a message
// in the tick gives it instead.
TEST_F(MouseTest, SystemCursorWhenNoMessageGaveThePosition) {
  g_main_window.board_height = 100;
  mouse_set_cursor_position_source(cursor_at_40_50);
  g_cursor_reads = 0;
  move_to(8, 99);
  EXPECT_EQ(g_cursor_reads, 0);
  EXPECT_DOUBLE_EQ(g_mouse.x, 0.25);
  mouse_age();
  mouse_refresh();
  EXPECT_EQ(g_cursor_reads, 1);
  EXPECT_EQ(g_mouse.screen_x, 1040);
  EXPECT_DOUBLE_EQ(g_mouse.x, 40 / 32.0);
  EXPECT_DOUBLE_EQ(g_mouse.y, 49 / 32.0);
  // Without a source the last position stays.
  mouse_set_cursor_position_source(nullptr);
  mouse_age();
  mouse_refresh();
  EXPECT_EQ(g_mouse.client_x, 40);
}

// ---- Cursor regions ----

int g_made = 0, g_destroyed = 0;
void* make_cursor(const CursorImage&) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(++g_made));
}
void destroy_cursor(void*) { ++g_destroyed; }

class CursorRegionTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    saved_ = icon_system_makers();
    IconSystemMakers makers = saved_;
    makers.make_cursor = make_cursor;
    makers.destroy_cursor = destroy_cursor;
    icon_set_system_makers(makers);
    g_made = g_destroyed = 0;
    use_frame(0, 0, 320, 320, 1.0);
  }
  void TearDown() override {
    cursor_regions_clear();
    icon_set_system_makers(saved_);
    MouseTest::TearDown();
  }

  static Icon coloured_icon() {
    Icon icon = icon_new();
    icon->pixels[0] = 80;
    return icon;
  }
  // The client pixel of an unscaled board pixel (y upwards) at zoom 1.
  static CursorChoice at(int32_t x, int32_t y) { return cursor_choose(x, 320 - y); }

  IconSystemMakers saved_;
};

TEST_F(CursorRegionTest, LaterRegionsDecideAndTheArrowStopsTheScan) {
  Icon a = coloured_icon(), b = coloured_icon();
  cursor_region_add(a, 0, 0, 320, 320);
  cursor_region_add(b, 32, 32, 96, 96);
  cursor_region_add(IconBlock::empty_block(), 64, 64, 128, 128);
  EXPECT_EQ(g_made, 2);
  void* cursor_a = a->cursor_cache;
  void* cursor_b = b->cursor_cache;
  EXPECT_EQ(at(10, 10).cursor, cursor_a);
  EXPECT_EQ(at(40, 40).cursor, cursor_b);
  EXPECT_TRUE(at(40, 40).set);
  // Right and top are exclusive.
  EXPECT_EQ(at(96, 40).cursor, cursor_a);
  EXPECT_EQ(at(40, 95).cursor, cursor_b);
  // The arrow region on top: the window's own arrow, whatever lies below.
  EXPECT_FALSE(at(70, 70).set);
  EXPECT_FALSE(at(100, 100).set);
  // Outside the board in a window: the arrow.
  EXPECT_FALSE(cursor_choose(-1, 100).set);
  EXPECT_FALSE(cursor_choose(100, 0).set);  // y counts upwards from the bottom row + 1
  EXPECT_TRUE(cursor_choose(100, 320).set);
  ValueTraits<Icon>::release(a);
  ValueTraits<Icon>::release(b);
  // The regions keep their icons, and so their cursors.
  EXPECT_EQ(g_destroyed, 0);
  cursor_regions_clear();
  EXPECT_EQ(g_destroyed, 2);
}

TEST_F(CursorRegionTest, ARegionRemovesThoseInsideItKeepingTheOrder) {
  Icon icons[4] = {coloured_icon(), coloured_icon(), coloured_icon(), coloured_icon()};
  cursor_region_add(icons[0], 0, 0, 100, 100);      // partly outside the new one: stays
  cursor_region_add(icons[1], 20, 20, 40, 40);      // inside: goes
  cursor_region_add(icons[2], 200, 200, 300, 300);  // apart: stays
  cursor_region_add(icons[3], 10, 10, 150, 150);
  ASSERT_EQ(g_cursor_regions.count, 3);
  EXPECT_EQ(g_cursor_regions.items[0].icon, icons[0]);
  EXPECT_EQ(g_cursor_regions.items[1].icon, icons[2]);
  EXPECT_EQ(g_cursor_regions.items[2].icon, icons[3]);
  EXPECT_EQ(icons[1]->refs, 1);
  // An empty rectangle changes nothing; the whole board replaces everything.
  cursor_region_add(icons[1], 0, 0, 0, 500);
  cursor_region_add(icons[1], 0, 0, 500, -1);
  EXPECT_EQ(g_cursor_regions.count, 3);
  cursor_region_add(icons[1], 0, 0, 64000000, 64000000);
  ASSERT_EQ(g_cursor_regions.count, 1);
  for (Icon& icon : icons) ValueTraits<Icon>::release(icon);
}

TEST_F(CursorRegionTest, ManyRegionsGrowTheArray) {
  Icon icon = coloured_icon();
  for (int32_t i = 0; i < 3 * kCursorRegionGrowth; ++i) cursor_region_add(icon, i, 0, i + 2, 1);
  EXPECT_EQ(g_cursor_regions.count, 3 * kCursorRegionGrowth);
  EXPECT_GE(g_cursor_regions.capacity, 3 * kCursorRegionGrowth);
  EXPECT_EQ(icon->refs, 1 + 3 * kCursorRegionGrowth);
  EXPECT_EQ(g_made, 1);  // one cursor, cached in the icon
  cursor_regions_clear();
  EXPECT_EQ(icon->refs, 1);
  ValueTraits<Icon>::release(icon);
}

TEST_F(CursorRegionTest, ZoomAndFullScreen) {
  Icon icon = coloured_icon();
  cursor_region_add(icon, 0, 0, 32, 32);
  use_frame(50, 40, 640, 640, 2.0);
  // Unscaled pixel (x, y) lies at client (50 + 2x, 40 + 640 - 2y).
  EXPECT_TRUE(cursor_choose(50 + 2 * 31, 40 + 640 - 2 * 31).set);
  EXPECT_FALSE(cursor_choose(50 + 2 * 33, 40 + 640 - 2 * 10).set);
  EXPECT_FALSE(cursor_choose(10, 600).set);
  // Full-screen mode clamps the point to the board and shows its own arrow
  // where no region decides.
  use_frame(50, 40, 640, 640, 2.0, true);
  EXPECT_EQ(cursor_choose(10, 700).cursor, icon->cursor_cache);
  CursorChoice arrow = cursor_choose(600, 100);
  EXPECT_TRUE(arrow.set);
  EXPECT_EQ(arrow.cursor, nullptr);
  ValueTraits<Icon>::release(icon);
}

TEST_F(CursorRegionTest, TheNewRegionsCursorShowsAtOnceWhenTheMouseIsInIt) {
  Icon icon = coloured_icon();
  move_to(300, 300);
  cursor_region_add(icon, 0, 0, 64, 64);
  EXPECT_EQ(cursor_shown(), nullptr);
  move_to(10, 310);
  cursor_update();
  EXPECT_EQ(cursor_shown(), icon->cursor_cache);
  cursor_region_add(IconBlock::empty_block(), 0, 0, 640, 640);
  EXPECT_EQ(cursor_shown(), nullptr);
  ValueTraits<Icon>::release(icon);
}

TEST_F(CursorRegionTest, HidingNests) {
  EXPECT_FALSE(cursor_hidden());
  cursor_hide();
  cursor_hide();
  cursor_show();
  EXPECT_TRUE(cursor_hidden());
  cursor_show();
  EXPECT_FALSE(cursor_hidden());
}

}  // namespace
