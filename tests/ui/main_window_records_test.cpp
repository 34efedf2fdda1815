// A main window shown in its records only (a headless run without a
// screenshot) against one shown for real on the offscreen platform: after
// the same steps both have the same records, board fit and redraw state, and
// once the system window is made late (for a status bar, a control, a
// picture) it holds the same picture and is placed the same.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/palette.h"
#include "main_window_fixture.h"
#include "platform/window.h"
#include "system/console.h"
#include "ui/board_window.h"
#include "ui/controls.h"
#include "values/globals.h"

using namespace values;
using namespace board;
using namespace ui;

namespace {

// What a program can learn of the main window and the board, and what
// paces its redraws.
struct Records {
  int32_t left, top, width, height, client_width, client_height;
  int32_t centre_x, centre_y, board_width, board_height;
  double zoom, remembered_zoom;
  int32_t offset_x, offset_y, display_width, display_height;
  int32_t redraw_countdown;
  bool shown;
  friend bool operator==(const Records&, const Records&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Records& r) {
    return out << r.left << "," << r.top << " " << r.width << "x" << r.height << " client "
               << r.client_width << "x" << r.client_height << " centre " << r.centre_x << ","
               << r.centre_y << " area " << r.board_width << "x" << r.board_height << " zoom "
               << r.zoom << " (" << r.remembered_zoom << ") at " << r.offset_x << "," << r.offset_y
               << " " << r.display_width << "x" << r.display_height << " countdown "
               << r.redraw_countdown << (r.shown ? " shown" : " hidden");
  }
};

Records records() {
  const WindowItem& i = *window_item(0);
  const MainWindowState& s = g_main_window;
  const Board& b = g_board;
  return {i.left,
          i.top,
          i.width,
          i.height,
          i.client_width,
          i.client_height,
          s.centre_x,
          s.centre_y,
          s.board_width,
          s.board_height,
          b.zoom,
          s.remembered_zoom,
          b.offset_x,
          b.offset_y,
          b.display_width,
          b.display_height,
          engine::run_loop_redraw_countdown,
          s.shown};
}

// What the system window needs first.
enum class Need { status_bar, control, picture };

// The steps before the need: shown (by the first redraw), hidden and shown
// again by console mode, the need met while hidden.
enum class Steps { shown, shown_twice, hidden };

struct Case {
  int32_t window_width, window_height;  // --window, 0 for the board's size
  int32_t across, up;                   // the board map in cells
  Steps steps;
  Need need;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.window_width << "x" << c.window_height << " board " << c.across << "x" << c.up
             << " steps " << static_cast<int>(c.steps) << " need " << static_cast<int>(c.need);
}

// What a case ends with: the records after its steps, after the need, and
// the system window's picture then.
struct Outcome {
  Records after_steps, after_need;
  platform::RgbaImage picture;
};

class MainWindowRecordsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(palette_start());
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    release_board();
    sys::console_reset();
    MainWindowTest::TearDown();
  }

  // A board whose cells all differ, so that a picture missing any of them
  // shows.
  static void set_board(int32_t across, int32_t up) {
    Map map = map_new(across, up, IconBlock::empty_block());
    for (int32_t y = 0; y < up; ++y)
      for (int32_t x = 0; x < across; ++x) {
        Icon icon = icon_new();
        std::memset(icon->pixels, 16 + (x * 7 + y * 13) % 200, kIconPixels);
        icon->pixels[x + 32 * y] = 250;
        map_set_cell_icon(map, x, y, icon);
        ValueTraits<Icon>::release(icon);
      }
    set_board_map(map);
  }

  Outcome run(const Case& c, bool in_records) {
    main_window_destroy();
    release_board();
    sys::console_reset();
    engine::run_loop_redraw_countdown = 4;
    core::g_run_options.window_width = c.window_width;
    core::g_run_options.window_height = c.window_height;
    while (g_sprites.count < 2) g_sprites.add_empty();
    set_board(c.across, c.up);
    board_prepare();
    main_window_create();
    // A headless run without a screenshot shows in the records; the real
    // window stands for one with a screenshot.
    g_main_window.show_in_records = in_records;

    Outcome outcome;
    board_window_redraw();
    if (c.steps != Steps::shown) console_toggle();
    if (c.steps == Steps::shown_twice) console_toggle();
    board_window_redraw();
    outcome.after_steps = records();
    EXPECT_EQ(window_item(0)->window == nullptr, in_records) << "the system window";

    switch (c.need) {
      case Need::status_bar: {
        if (c.steps == Steps::hidden) console_toggle();
        Text status = text_from_chars("Level 1");
        main_window_set_pending_status(status);
        text_release(status);
        board_window_redraw();
        break;
      }
      case Need::control:
        control_new(kPushButton, platform::ControlType::push_button);
        if (c.steps == Steps::hidden) console_toggle();
        break;
      case Need::picture:
        main_window_native();
        if (c.steps == Steps::hidden) console_toggle();
        break;
    }
    settle();
    outcome.after_need = records();
    EXPECT_TRUE(platform::window_render(main_window(), 1, outcome.picture));
    return outcome;
  }
};

TEST_F(MainWindowRecordsTest, AWindowShownInItsRecordsIsTheSameAsOneShownAtOnce) {
  const Case cases[] = {
      {0, 0, 6, 5, Steps::shown, Need::picture},
      {0, 0, 6, 5, Steps::shown_twice, Need::picture},
      {0, 0, 6, 5, Steps::hidden, Need::picture},
      {250, 150, 12, 9, Steps::shown, Need::status_bar},
      {250, 150, 12, 9, Steps::shown_twice, Need::status_bar},
      {301, 199, 7, 3, Steps::hidden, Need::status_bar},
      {640, 480, 20, 15, Steps::shown, Need::control},
      {301, 199, 7, 3, Steps::shown_twice, Need::control},
      {250, 150, 12, 9, Steps::hidden, Need::control},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c);
    const Outcome real = run(c, false);
    const Outcome late = run(c, true);
    EXPECT_EQ(late.after_steps, real.after_steps);
    EXPECT_EQ(late.after_need, real.after_need);
    ASSERT_EQ(late.picture.width, real.picture.width);
    ASSERT_EQ(late.picture.height, real.picture.height);
    EXPECT_TRUE(late.picture.pixels == real.picture.pixels) << "the pictures differ";
  }
}

// The frame the records take is the one the offscreen platform gives.
TEST_F(MainWindowRecordsTest, TheFrameIsTheOffscreenPlatformsOwn) {
  g_main_window.show_in_records = false;
  main_window_show();
  const platform::FrameMargins frame = platform::window_frame_margins(main_window());
  EXPECT_EQ(frame.left, kOffscreenFrame.left);
  EXPECT_EQ(frame.top, kOffscreenFrame.top);
  EXPECT_EQ(frame.right, kOffscreenFrame.right);
  EXPECT_EQ(frame.bottom, kOffscreenFrame.bottom);
}

// Only a headless run without a screenshot shows the window in its records.
TEST_F(MainWindowRecordsTest, OnlyAHeadlessRunWithoutAScreenshotShowsInTheRecords) {
  EXPECT_TRUE(g_main_window.show_in_records);
  main_window_destroy();
  core::g_run_options.screenshot = "shot.png";
  main_window_create();
  EXPECT_FALSE(g_main_window.show_in_records);
  main_window_show();
  EXPECT_NE(window_item(0)->window, nullptr);
  EXPECT_TRUE(platform::window_visible(window_item(0)->window));
}

}  // namespace
