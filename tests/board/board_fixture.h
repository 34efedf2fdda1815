// A board of a given size with its sprites, driven directly: icons and
// sprite looks made from pixels, the screen replaced by a recorder of what
// the board sends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/palette.h"
#include "board/sprites.h"
#include "values/globals.h"

namespace board_test {

// What the board sent to the screen.
struct Sent {
  int32_t x, y, width, height;
  std::vector<uint8_t> pixels;  // rows from the top
};
struct Filled {
  int32_t x, y, width, height;
  uint32_t colour;
};

inline std::vector<Sent> g_sent;
inline std::vector<Filled> g_filled;

inline void record_draw(int32_t x, int32_t y, int32_t width, int32_t height,
                        const uint8_t* const* rows, const int32_t* columns) {
  Sent s{x, y, width, height, {}};
  for (int32_t r = 0; r < height; ++r)
    for (int32_t i = 0; i < width; ++i) s.pixels.push_back(rows[r][columns ? columns[i] : i]);
  g_sent.push_back(std::move(s));
}
inline void record_fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  g_filled.push_back({x, y, width, height, colour});
}
inline constexpr board::ScreenSink kRecorder = {record_draw, record_fill};

class BoardDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(board::palette_start());
    board::board_set_screen(&kRecorder);
    g_sent.clear();
    g_filled.clear();
  }
  void TearDown() override {
    board::board_release();
    board::sprite_lists_clear();
    board::board_set_screen(nullptr);
    values::g_sprites.destroy();
    values::g_maps.destroy();
  }

  // A board of cells_across x cells_up showing `icon` (the empty icon when
  // null; the caller's reference is taken over), prepared.
  void make_board(int32_t cells_across, int32_t cells_up, values::Icon icon = nullptr) {
    values::Map map =
        board::map_new(cells_across, cells_up, icon ? icon : values::IconBlock::empty_block());
    if (icon) values::ValueTraits<values::Icon>::release(icon);
    if (values::g_maps.count == 0)
      values::g_maps.add(map);
    else
      values::g_maps.set(0, map);
    values::ValueTraits<values::Map>::release(map);
    while (values::g_sprites.count < 2) values::g_sprites.add_empty();
    board::board_prepare();
  }

  // Zoom 1: a board area 4 pixels smaller than the board, which is then cut
  // by 2 pixels at each side (offset -2, -2).
  static void fit_zoom_1() {
    board::board_fit_area(board::g_board.width - 4, board::g_board.height - 4, false);
  }

  static values::Icon icon_of(uint8_t fill) {
    values::Icon icon = board::icon_new();
    std::memset(icon->pixels, fill, values::kIconPixels);
    return icon;
  }

  // A sprite look of one picture of width x height, all `fill`.
  static values::SpriteData* look(int32_t width, int32_t height, uint8_t fill,
                                  int32_t level = 1000) {
    values::SpriteData* data = board::sprite_data_new(1, 1);
    values::Picture picture = board::picture_create(width, height);
    std::memset(picture->pixels, fill, picture->pixel_count());
    values::ValueTraits<values::Picture>::release(data->pictures[0]);
    data->pictures[0] = picture;
    data->level = level;
    return data;
  }

  // Gives sprite n the look (taking over the caller's reference), shows it
  // and places it at pixel (x, y).
  static void place(int32_t n, values::SpriteData* data, int32_t x, int32_t y) {
    board::sprite_set_look(n, data);
    --data->refs;
    board::sprite_set_target(n, x / 32.0, y / 32.0);
    board::sprite_set_visible(n, true);
  }

  static int32_t add_sprite() { return values::g_sprites.add_empty(); }

  // Composite pixel at board x, y (y from the bottom).
  static uint8_t composite(int32_t x, int32_t y) {
    return board::g_board.composite[std::ptrdiff_t{y} * board::g_board.width + x];
  }
  static uint8_t& background(int32_t x, int32_t y) {
    return board::board_background()[std::ptrdiff_t{y} * board::g_board.width + x];
  }
};

}  // namespace board_test
