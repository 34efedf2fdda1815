// The client picture of a window of the run-time's class, small and large
// (a large one lies on memory of its own): what is drawn is read back, a
// resize keeps what was shown and fills the new part with the background.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/application.h"
#include "platform/event_loop.h"
#include "platform/window.h"

namespace {

// Colour references (red in the low byte) and the pixels read back
// (red in the high one).
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;
constexpr uint32_t kRedPixel = 0xFF0000, kBluePixel = 0x0000FF, kGreenPixel = 0x00FF00;

uint32_t pixel(platform::Window* window, int32_t x, int32_t y) {
  uint32_t value = 0;
  platform::window_read_client(window, x, y, 1, 1, &value);
  return value;
}

void settle() {
  for (int i = 0; i < 4; ++i) platform::events_dispatch();
}

class WindowPicture : public ::testing::TestWithParam<int32_t> {};

TEST_P(WindowPicture, KeepsWhatItShowedThroughResizes) {
  platform::application_require(true);
  const int32_t side = GetParam();
  platform::Window* window = platform::window_create("picture", {0, 0, side, side});
  ASSERT_NE(window, nullptr);
  platform::window_set_visible(window, true);
  settle();
  platform::window_set_background(window, kBlue);
  platform::window_fill(window, 0, 0, side / 2, side / 2, kRed);
  const uint8_t row[4] = {1, 1, 1, 1};
  const uint8_t* rows[1] = {row};
  const uint32_t colours[2] = {0, 0xFF000000u | 0x00FF00};
  platform::window_draw_indices(window, side - 4, side - 1, 4, 1, rows, nullptr, colours);
  // Through columns, the first one cut off by the client area's left edge:
  // the pixels of the second row at x = 0 and 1 are columns 2 and 0.
  const uint8_t green_red[3] = {1, 0, 0};
  const uint8_t* two_rows[2] = {row, green_red};
  const int32_t columns[3] = {1, 2, 0};
  const uint32_t green_or_red[2] = {0xFF000000u | 0xFF0000, 0xFF000000u | 0x00FF00};
  platform::window_draw_indices(window, -1, side - 3, 3, 2, two_rows, columns, green_or_red);
  EXPECT_EQ(pixel(window, 0, side - 3), kGreenPixel);
  EXPECT_EQ(pixel(window, 0, side - 2), kRedPixel);
  EXPECT_EQ(pixel(window, 1, side - 2), kGreenPixel);
  EXPECT_EQ(pixel(window, 0, 0), kRedPixel);
  EXPECT_EQ(pixel(window, side / 2, side / 2), kBluePixel);
  EXPECT_EQ(pixel(window, side - 1, side - 1), kGreenPixel);

  platform::window_set_outer_rect(window, {0, 0, side + 100, side + 50});
  settle();
  const platform::Rect client = platform::window_client_rect(window);
  ASSERT_GT(client.width, side);
  ASSERT_GT(client.height, side);
  EXPECT_EQ(pixel(window, 0, 0), kRedPixel);
  EXPECT_EQ(pixel(window, side - 1, side - 1), kGreenPixel);
  EXPECT_EQ(pixel(window, client.width - 1, client.height - 1), kBluePixel);
  platform::window_destroy(window);
}

// The first picture has the background colour the window had when it was
// made wherever nothing was drawn, however it is read: the pixels, a
// rendering, a picture made larger.
TEST_P(WindowPicture, TheFirstPictureHasTheBackgroundWhereNothingWasDrawn) {
  platform::application_require(true);
  const int32_t side = GetParam();
  platform::Window* window = platform::window_create("first", {0, 0, side, side});
  ASSERT_NE(window, nullptr);
  platform::window_set_background(window, kBlue);
  platform::window_set_visible(window, true);
  for (int32_t i = 0; i < 20; ++i) platform::window_fill(window, i, i, 1, 1, kRed);
  EXPECT_EQ(pixel(window, 3, 3), kRedPixel);
  EXPECT_EQ(pixel(window, 4, 3), kBluePixel);
  EXPECT_EQ(pixel(window, side - 1, side - 1), kBluePixel);
  platform::RgbaImage image;
  ASSERT_TRUE(platform::window_render(window, 1, image));
  const uint8_t* last = image.pixels.data() + (static_cast<size_t>(side) * side - 1) * 4;
  EXPECT_EQ(last[0] << 16 | last[1] << 8 | last[2], 0x0000FF);

  platform::Window* other = platform::window_create("larger", {0, 0, side, side});
  platform::window_set_background(other, kBlue);
  platform::window_set_visible(other, true);
  platform::window_fill(other, 0, 0, 1, 1, kRed);
  platform::window_set_outer_rect(other, {0, 0, side + 10, side + 10});
  settle();
  EXPECT_EQ(pixel(other, 0, 0), kRedPixel);
  EXPECT_EQ(pixel(other, side - 1, side - 1), kBluePixel);
  EXPECT_EQ(pixel(other, side + 5, side + 5), kBluePixel);
  platform::window_destroy(other);
  platform::window_destroy(window);
}

// 100 x 100 takes the image allocation of any size, 1000 x 1000 the large
// pictures' own.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowPicture, ::testing::Values(100, 1000));

}  // namespace
