/*
 * Checks the main window through three views that have to agree: entry 0 of the window table,
 * g_main_window and the platform's own answers. The fixture creates the window before each test
 * without a system window; main_window() makes that one, so the point at which a test first calls
 * it matters. Board maps, texts, the console and the program image are globals the base fixture
 * does not put back, so tests that change them clean up themselves.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/map.h"
#include "core/image.h"
#include "main_window_fixture.h"
#include "platform/event_loop.h"
#include "system/console.h"
#include "values/globals.h"

using namespace values;
using namespace board;
using namespace ui;
using namespace sys;

namespace {

std::string str(Text t) { return std::string(text_chars(t), text_length(t)); }

TEST_F(MainWindowTest, IsAHiddenWindowOfTheRunTimesClassAtEntryZero) {
  WindowItem* item = window_item(0);
  ASSERT_NE(item, nullptr);
  // The system window is made on first need.
  EXPECT_EQ(item->window, nullptr);
  // This call makes the system window, so it has to stay below the null check and above everything
  // that asks the platform.
  ASSERT_NE(main_window(), nullptr);
  EXPECT_EQ(item->window, main_window());
  EXPECT_STREQ(platform::window_class_name(item->window), "VorlinProgClass");
  EXPECT_EQ(platform::window_number(item->window), 0);
  EXPECT_FALSE(platform::window_visible(item->window));
  EXPECT_FALSE(g_main_window.shown);
  EXPECT_EQ(item->owner, -1);
  EXPECT_EQ(item->kind, kWindowWithClose);
  // The entry's visible flag is already set although nothing is on screen; whether the window is
  // shown is kept in g_main_window.shown.
  EXPECT_TRUE(item->may_close && item->visible && item->frame && item->caption_bar &&
              item->resizable);
  EXPECT_FALSE(item->topmost);
  EXPECT_EQ(item->text_colour, g_main_window.colours.button_text);
  EXPECT_EQ(item->background_colour, g_main_window.colours.button_face);
}

// Until the system window is made, the records hold what it reports once it
// is: the same rectangle, client area, centre and board area.
TEST_F(MainWindowTest, RecordsBeforeTheSystemWindowAreWhatItReports) {
  struct Case {
    int32_t window_width, window_height;  // --window, 0 for the board's size
    int32_t across, up;                   // the board map in cells
  };
  // With cells of 32 pixels, 20x15 is exactly 640x480, while 301x199 is smaller than its board and
  // has odd sides, which tests the halving for the centre. The zero sizes leave it to the board:
  // 320x256 and 1056x672.
  const Case cases[] = {{640, 480, 20, 15}, {301, 199, 20, 15}, {0, 0, 10, 8}, {0, 0, 33, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.window_width << "x" << c.window_height << " " << c.across << "x" << c.up);
    // The fixture's window was created with default options and without this case's map, so it is
    // replaced by one created after both are set.
    main_window_destroy();
    set_board_map(map_new(c.across, c.up, IconBlock::empty_block()));
    core::g_run_options.window_width = c.window_width;
    core::g_run_options.window_height = c.window_height;
    main_window_create();
    // Copies, not references: making the system window below may write to the same records, and
    // the values from before it are what is compared.
    const WindowItem before = *window_item(0);
    const MainWindowState state = g_main_window;
    ASSERT_EQ(before.window, nullptr);
    ASSERT_NE(main_window(), nullptr);
    const WindowItem& after = *window_item(0);
    const platform::Rect outer = platform::window_outer_rect(after.window);
    EXPECT_EQ(outer.left, before.left);
    EXPECT_EQ(outer.top, before.top);
    EXPECT_EQ(outer.width, before.width);
    EXPECT_EQ(outer.height, before.height);
    EXPECT_EQ(after.client_width, before.client_width);
    EXPECT_EQ(after.client_height, before.client_height);
    EXPECT_EQ(g_main_window.centre_x, state.centre_x);
    EXPECT_EQ(g_main_window.centre_y, state.centre_y);
    EXPECT_EQ(g_main_window.board_width, state.board_width);
    EXPECT_EQ(g_main_window.board_height, state.board_height);
  }
  // The fixture's TearDown leaves the maps alone. One left here would make a later g_maps.add give
  // an index other than 0, the board's.
  g_maps.destroy();
}

// A headless run takes the offscreen platform's system colours without
// asking it.
TEST_F(MainWindowTest, HeadlessColoursAreTheOffscreenPlatformsOwn) {
  ASSERT_NE(main_window(), nullptr);
  const platform::SystemColours asked = platform::system_colours();
  EXPECT_EQ(asked.button_text, kOffscreenColours.button_text);
  EXPECT_EQ(asked.button_face, kOffscreenColours.button_face);
  EXPECT_EQ(asked.window_text, kOffscreenColours.window_text);
  EXPECT_EQ(asked.window_background, kOffscreenColours.window_background);
}

TEST_F(MainWindowTest, ShowsOnceAndHidesAgain) {
  main_window_show();
  EXPECT_TRUE(g_main_window.shown);
  EXPECT_TRUE(platform::window_visible(main_window()));
  main_window_hide();
  EXPECT_FALSE(g_main_window.shown);
  EXPECT_FALSE(platform::window_visible(main_window()));
  // Hiding a window that is already hidden must change nothing.
  main_window_hide();
  EXPECT_FALSE(platform::window_visible(main_window()));
}

TEST_F(MainWindowTest, ConsoleModeHidesTheWindowUntilItEnds) {
  main_window_show();
  console_toggle();
  EXPECT_TRUE(g_console.mode);
  EXPECT_FALSE(g_main_window.shown);
  EXPECT_FALSE(platform::window_visible(main_window()));
  console_toggle();
  EXPECT_TRUE(g_main_window.shown);
  EXPECT_TRUE(platform::window_visible(main_window()));
  console_reset();
}

TEST_F(MainWindowTest, LayoutFollowsTheWindow) {
  main_window_show();
  platform::window_set_outer_rect(main_window(), {40, 30, 500, 300});
  // The records follow the window by way of its events, so these are dispatched before the records
  // are read.
  platform::events_dispatch();
  const WindowItem& item = *window_item(0);
  // The expected values come from the rectangle the platform reports, not from the one asked for.
  // If it is granted unchanged, the centre is 40 + 250 = 290 and 30 + 150 = 180.
  platform::Rect outer = platform::window_outer_rect(main_window());
  EXPECT_EQ(item.left, outer.left);
  EXPECT_EQ(item.width, outer.width);
  EXPECT_EQ(item.client_width, platform::window_client_rect(main_window()).width);
  EXPECT_EQ(g_main_window.board_width, item.client_width);
  EXPECT_EQ(g_main_window.board_height, item.client_height);
  EXPECT_EQ(g_main_window.centre_x, outer.left + outer.width / 2);
  EXPECT_EQ(g_main_window.centre_y, outer.top + outer.height / 2);
}

TEST_F(MainWindowTest, CloseWithMayCloseSetPostsTheQuitMessage) {
  // Drops a quit message left from earlier, so that the one found below can only come from this
  // close event.
  platform::quit_take();
  EXPECT_TRUE(window_procedure(0, platform::WindowEvent::close));
  EXPECT_TRUE(platform::quit_take());
  EXPECT_FALSE(g_main_window.close_request);

  // The close event still counts as handled, but it is noted in close_request and no quit message
  // is posted.
  window_item(0)->may_close = 0;
  EXPECT_TRUE(window_procedure(0, platform::WindowEvent::close));
  EXPECT_FALSE(platform::quit_take());
  EXPECT_TRUE(g_main_window.close_request);

  // A number that names no entry gets the default treatment.
  EXPECT_FALSE(window_procedure(7, platform::WindowEvent::close));
}

TEST_F(MainWindowTest, CaptionIsCutAtTheFirstCarriageReturnWhenApplied) {
  Text caption = text_from_chars("Level 1\rpress a key");
  main_window_set_pending_caption(caption);
  text_release(caption);
  // Until the next redraw the caption function gives the text as set.
  EXPECT_EQ(str(g_main_window.pending_caption), "Level 1\rpress a key");
  // Applying shortens the pending text itself as well as the displayed one, so both read the same
  // afterwards.
  main_window_apply_pending_caption();
  EXPECT_EQ(str(g_main_window.pending_caption), "Level 1");
  EXPECT_EQ(str(g_main_window.displayed_caption), "Level 1");
  EXPECT_EQ(str(window_item(0)->text), "Level 1");
  EXPECT_TRUE(window_item(0)->text_valid);
  EXPECT_FALSE(g_main_window.caption_pending);
}

TEST_F(MainWindowTest, RectangleFitsTheBoardIntoTheScreenAroundTheCentre) {
  Map board = map_new(40, 30, IconBlock::empty_block());
  g_maps.add(board);
  ValueTraits<Map>::release(board);
  g_main_window.screen = {1024, 740, 1024, 768};
  g_main_window.centre_x = 512;
  g_main_window.centre_y = 370;
  // The board is 40 * 32 = 1280 by 30 * 32 = 960 pixels, more than the screen, so the size is held
  // to 1024 by 768.
  platform::Rect big = main_window_rect(1.0);
  EXPECT_EQ(big.width, 1024);
  EXPECT_EQ(big.height, 768);
  EXPECT_EQ(big.left, 0);
  EXPECT_EQ(big.top, 0);  // 370 - 384 is limited to 0

  Map small = map_new(10, 8, IconBlock::empty_block());
  g_maps.set(0, small);
  ValueTraits<Map>::release(small);
  // 10 * 32 * 1.5 = 480 and 8 * 32 * 1.5 = 384; taking half of each from the centre gives the left
  // and top edges.
  platform::Rect scaled = main_window_rect(1.5);
  EXPECT_EQ(scaled.width, 480);
  EXPECT_EQ(scaled.height, 384);
  EXPECT_EQ(scaled.left, 512 - 240);
  EXPECT_EQ(scaled.top, 370 - 192);
  EXPECT_EQ(main_window_rect(1.01).width, 324);  // 323.2 pixels, rounded up
  g_maps.destroy();
}

// The caption at creation is the main function's name: the last GLOBAL
// declaration of a function whose definition is LOCAL root 0.
class InitialCaptionTest : public MainWindowTest {
 protected:
  // The base SetUp is not called, because it would create the window at once: the caption is
  // looked up at creation, so the image and the names must be in place before create().
  void SetUp() override {
    auto item = [](int32_t data_section, int32_t data_index, int32_t name) {
      core::ProgramItem it{};
      it.ref_section = 0;
      it.data_section = data_section;
      it.data_index = data_index;
      it.icon_index = -1;
      it.name_index = name;
      it.function_id = 47;
      return it;
    };
    // Items 0 and 2 both point to LOCAL root 0, and the later one must win. Item 1 has another
    // root, and item 3 has index 0 but in the REAL section; taking either would give "helper".
    items_[0] = item(core::kSectionLocal, 0, 0);
    items_[1] = item(core::kSectionLocal, 1, 1);
    items_[2] = item(core::kSectionLocal, 0, 2);
    items_[3] = item(core::kSectionReal, 0, 1);
    std::memcpy(bytes_, items_, sizeof items_);
    core::g_image = core::ProgramImage{};
    core::g_image.data = bytes_;
    core::g_image.offsets[core::kSectionGlobal] = 0;
    core::g_image.entries[core::kSectionGlobal].count = 4;
    core::g_image.entries[core::kSectionGlobal].size = sizeof items_;
    // The order matters: each text's index in g_texts is the name_index used above, so "Maze
    // Runner" is name 2.
    for (const char* name : {"first", "helper", "Maze Runner"}) {
      Text t = text_from_chars(name);
      g_texts.add(t);
      text_release(t);
    }
    create();
  }

  // The window goes first, while the texts and the image still exist. The image is then reset
  // because its data points into bytes_, which ends with this test object.
  void TearDown() override {
    MainWindowTest::TearDown();
    g_texts.destroy();
    core::g_image = core::ProgramImage{};
  }

  core::ProgramItem items_[4];
  alignas(8) uint8_t bytes_[sizeof(core::ProgramItem) * 4];
};

TEST_F(InitialCaptionTest, IsTheNameOfTheMainFunction) {
  EXPECT_EQ(str(g_main_window.displayed_caption), "Maze Runner");
  EXPECT_EQ(str(window_item(0)->text), "Maze Runner");
}

}  // namespace
