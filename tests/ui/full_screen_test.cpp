// Full-screen mode of the main window on the offscreen platform: the mode
// the board takes, the picture of the mode's size, the zoom in quarters, and
// the window given back exactly as it was.
#include "ui/full_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/translation_modules.h"
#include "board/board.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/palette.h"
#include "board/sprites.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "main_window_fixture.h"
#include "platform/event_loop.h"
#include "ui/board_window.h"
#include "values/globals.h"

using namespace core;
using namespace values;
using namespace board;
using namespace ui;
using namespace app;

namespace {

class FullScreenTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(palette_start());
    set_board(20, 15);
    while (g_sprites.count < 2) g_sprites.add_empty();
    board::board_prepare();
    g_run_options = RunOptions{};
    g_run_options.headless = true;
    // The screen full-screen mode covers in headless runs.
    g_run_options.window_width = 1024;
    g_run_options.window_height = 768;
    main_window_create();
    ui::board_window_redraw();  // shows the window
    settle();
  }
  void TearDown() override {
    ui::full_screen_off();
    release_board();
    MainWindowTest::TearDown();
  }

  static void set_board(int32_t across, int32_t up) {
    set_board_map(map_new(across, up, IconBlock::empty_block()));
  }

  static bool same(const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  }
};

TEST_F(FullScreenTest, TheBoardTakesTheFirstModeThatHoldsIt) {
  ui::full_screen_on();
  settle();
  ASSERT_TRUE(ui::g_full_screen.on);
  EXPECT_TRUE(g_main_window.full_screen);
  EXPECT_TRUE(platform::window_full_screen(main_window()));
  EXPECT_EQ(ui::g_full_screen.mode, (ui::DisplayMode{640, 480}));
  // The client area is the mode's picture; the screen sizes are the mode's.
  const platform::Rect client = platform::window_client_rect(main_window());
  EXPECT_EQ(client.width, 640);
  EXPECT_EQ(client.height, 480);
  EXPECT_EQ(g_main_window.screen.screen_width, 640);
  EXPECT_EQ(g_main_window.screen.work_height, 480);
  EXPECT_EQ(board::g_board.zoom, 1.0);
  EXPECT_EQ(board::g_board.offset_x, 0);
}

// The window shows the mode's picture as large as it fits on the screen,
// its aspect kept, black around it.
TEST_F(FullScreenTest, ThePictureIsShownScaledWithBlackAround) {
  ui::full_screen_on();
  settle();
  std::memset(board::board_background(), kPaletteRed, 640 * 480);
  board::board_mark_all_dirty();
  ui::board_window_redraw();
  platform::RgbaImage image;
  ASSERT_TRUE(platform::window_render(main_window(), 1, image));
  ASSERT_GT(image.width, 0);
  auto at = [&](int32_t x, int32_t y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  };
  // 640 x 480 scaled into the window keeping 4:3.
  const double scale = std::min(image.width / 640.0, image.height / 480.0);
  const int32_t shown_width = static_cast<int32_t>(640 * scale + 0.5);
  const int32_t shown_height = static_cast<int32_t>(480 * scale + 0.5);
  const int32_t left = (image.width - shown_width) / 2, top = (image.height - shown_height) / 2;
  EXPECT_EQ(at(image.width / 2, image.height / 2), 0xFF0000u);
  EXPECT_EQ(at(left + 1, top + 1), 0xFF0000u);
  EXPECT_EQ(at(left + shown_width - 2, top + shown_height - 2), 0xFF0000u);
  // The offscreen platform's screen is square: bands above and below.
  ASSERT_GT(top, 0);
  EXPECT_EQ(at(image.width / 2, top - 1), 0u);
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(image.width - 1, image.height - 1), 0u);
}

TEST_F(FullScreenTest, LargerBoardsTakeLargerModesAndZoomInQuarters) {
  struct Case {
    int32_t across, up;
    ui::DisplayMode mode;
    double zoom;
  };
  // 30 x 20 cells (960 x 640) do not fit 800 x 600; 40 x 30 fit no mode and
  // are shown at 0.75 in the largest; 10 x 8 are enlarged by 2.
  const Case cases[] = {
      {30, 20, {1024, 768}, 1.0}, {40, 30, {1024, 768}, 0.75}, {10, 8, {640, 480}, 1.75}};
  for (const Case& c : cases) {
    set_board(c.across, c.up);
    ui::board_window_map_assigned(20, 15);
    ui::full_screen_on();
    EXPECT_EQ(ui::g_full_screen.mode, c.mode) << c.across << " x " << c.up;
    EXPECT_EQ(board::g_board.zoom, c.zoom) << c.across << " x " << c.up;
    ui::full_screen_off();
  }
}

TEST_F(FullScreenTest, ANewBoardInFullScreenTakesItsMode) {
  ui::full_screen_on();
  set_board(30, 20);
  ui::board_window_map_assigned(20, 15);
  EXPECT_EQ(ui::g_full_screen.mode, (ui::DisplayMode{1024, 768}));
  EXPECT_EQ(platform::window_client_rect(main_window()).width, 1024);
  EXPECT_EQ(board::g_board.offset_x, (1024 - 960) / 2);
  EXPECT_EQ(board::g_board.offset_y, (768 - 640) / 2);
}

TEST_F(FullScreenTest, LeavingGivesTheWindowBackAsItWas) {
  platform::window_set_outer_rect(main_window(), {40, 30, 500, 420});
  settle();
  const platform::Rect before = platform::window_outer_rect(main_window());
  const platform::Rect client = platform::window_client_rect(main_window());
  ui::full_screen_toggle();
  settle();
  ASSERT_TRUE(ui::g_full_screen.on);
  ui::full_screen_toggle();
  settle();
  EXPECT_FALSE(ui::g_full_screen.on);
  EXPECT_FALSE(g_main_window.full_screen);
  EXPECT_FALSE(platform::window_full_screen(main_window()));
  const platform::Rect after = platform::window_outer_rect(main_window());
  EXPECT_TRUE(same(after, before))
      << before.left << "," << before.top << " " << before.width << "x" << before.height << " now "
      << after.left << "," << after.top << " " << after.width << "x" << after.height;
  EXPECT_TRUE(same(platform::window_client_rect(main_window()), client));
  EXPECT_EQ(g_main_window.screen.screen_width, kMaxWindowSize);
  EXPECT_EQ(platform::window_show_state(main_window()), platform::ShowState::normal);
}

TEST_F(FullScreenTest, AMaximizedWindowIsMaximizedAgain) {
  const platform::Rect normal = platform::window_normal_rect(main_window());
  platform::window_set_show_state(main_window(), platform::ShowState::maximized);
  settle();
  ui::full_screen_on();
  settle();
  ui::full_screen_off();
  settle();
  EXPECT_EQ(platform::window_show_state(main_window()), platform::ShowState::maximized);
  EXPECT_TRUE(same(platform::window_normal_rect(main_window()), normal));
}

// Alt+Enter reaches the switch through the keyboard, as the module list
// installs it.
TEST_F(FullScreenTest, AltEnterToggles) {
  register_builtin_translations();
  input::keyboard_reset();
  EXPECT_TRUE(input::keyboard_key_down(input::vk::kEnter, true, false));
  EXPECT_TRUE(ui::g_full_screen.on);
  // A held key's repeats do not toggle again.
  input::keyboard_key_down(input::vk::kEnter, true, true);
  EXPECT_TRUE(ui::g_full_screen.on);
  input::keyboard_key_down(input::vk::kEnter, true, false);
  EXPECT_FALSE(ui::g_full_screen.on);
  input::keyboard_reset();
}

TEST_F(FullScreenTest, TheSwitchIsRefusedInDialogModeAndForOtherWindows) {
  g_main_window.dialog_mode = true;
  ui::full_screen_on();
  EXPECT_FALSE(ui::g_full_screen.on);
  g_main_window.dialog_mode = false;
  g_main_window.current_window = 3;
  ui::full_screen_on();
  EXPECT_FALSE(ui::g_full_screen.on);
  g_main_window.current_window = 0;
  // A screen too small for any mode: full-screen mode is not available.
  g_run_options.window_width = 100;
  g_run_options.window_height = 100;
  ui::full_screen_on();
  EXPECT_FALSE(ui::g_full_screen.on);
  EXPECT_FALSE(platform::window_full_screen(main_window()));
}

}  // namespace
