#include "ui/display_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string modes_of(const ui::ModeList& list) {
  std::string s;
  for (int32_t i = 0; i < list.count; ++i)
    s += std::to_string(list.modes[i].width) + "x" + std::to_string(list.modes[i].height) + " ";
  return s;
}

TEST(DisplayModes, TheClassicSizesThatFitAndTheScreensOwn) {
  struct Case {
    int32_t width, height;
    const char* modes;
  };
  const Case cases[] = {
      // The screen's own size is one of the classic ones: listed once.
      {1024, 768, "640x480 800x600 1024x768 "},
      // 1600 x 1200 is too high; the screen's size sorts in by its width.
      {1920, 1080, "640x480 800x600 1024x768 1152x864 1280x960 1280x1024 1920x1080 "},
      {1600, 1200, "640x480 800x600 1024x768 1152x864 1280x960 1280x1024 1600x1200 "},
      // A screen narrower than a classic width but as high.
      {1280, 720, "640x480 800x600 1280x720 "},
      {700, 2000, "640x480 700x2000 "},
      // Below every classic size only the screen's own; nothing below 128.
      {320, 240, "320x240 "},
      {127, 600, ""},
      {0, 0, ""},
      // Above 8192 the screen's own size is not offered.
      {9000, 5000, "640x480 800x600 1024x768 1152x864 1280x960 1280x1024 1600x1200 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modes_of(ui::display_modes(c.width, c.height)), c.modes)
        << c.width << "x" << c.height;
}

TEST(DisplayModes, TheFirstModeThatHoldsTheBoard) {
  const ui::ModeList list = ui::display_modes(1024, 768);
  struct Case {
    int32_t across, up;
    ui::DisplayMode mode;
  };
  const Case cases[] = {
      {20, 15, {640, 480}},                         // exactly 640 x 480
      {30, 20, {1024, 768}},                        // 960 x 640: 800 x 600 is too small
      {21, 10, {800, 600}},  {10, 16, {800, 600}},  // 512 pixels high
      {40, 30, {1024, 768}},                        // larger than every mode: the largest
      {1, 1, {640, 480}},    {INT32_MAX, INT32_MAX, {1024, 768}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::display_mode_for_board(list, c.across, c.up), c.mode) << c.across << "x" << c.up;
  EXPECT_EQ(ui::display_mode_for_board(ui::display_modes(100, 100), 20, 15), ui::DisplayMode{});
}

}  // namespace
