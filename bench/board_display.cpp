// The board display against its floor. A 40 x 30 board (1280 x 960 pixels)
// of opaque and see-through icons carries 100 sprites of 32 x 32 pixels
// that walk to random targets, showing their walking phases, with a board
// redraw every fourth tick, into the main window of a headless run (the
// window's picture is converted from palette indices as on the screen).
//
//   BM_Tick/Z          one time tick of the sprites and the redraw's share,
//                      at zoom Z (1 and 2)
//   BM_FullRedraw/Z    composing every cell and sending the whole board
//   BM_ConvertFrame/Z  the floor: one palette lookup of every pixel of a
//                      frame of the displayed size into a buffer
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "board/board.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/palette.h"
#include "board/picture.h"
#include "board/sprite.h"
#include "board/sprites.h"
#include "core/run_options.h"
#include "engine/run_loop.h"
#include "platform/event_loop.h"
#include "ui/board_window.h"
#include "ui/main_window.h"
#include "values/globals.h"

using namespace core;
using namespace values;
using namespace board;
using namespace ui;

namespace {

constexpr int32_t kAcross = 40;
constexpr int32_t kUp = 30;
constexpr int32_t kSprites = 100;

std::mt19937 g_random(12345);

double random_cell(int32_t cells) {
  return std::uniform_real_distribution<double>(0, cells - 1)(g_random);
}

Icon icon_filled(uint8_t colour, bool with_holes) {
  Icon icon = icon_new();
  for (int32_t i = 0; i < kIconPixels; ++i)
    icon->pixels[i] = with_holes && (i / 32 + i % 32) % 7 == 0 ? kPaletteTransparent : colour;
  return icon;
}

SpriteData* walking_look() {
  SpriteData* data = sprite_data_new(4, 4);
  data->rest_phases = 1;
  for (int32_t n = 0; n < 16; ++n) {
    Picture p = picture_create(32, 32);
    for (int32_t i = 0; i < 1024; ++i) {
      const int32_t x = i % 32 - 16, y = i / 32 - 16;
      p->pixels[i] = x * x + y * y < 200 ? static_cast<uint8_t>(20 + 6 * n) : kPaletteTransparent;
    }
    ValueTraits<Picture>::release(data->pictures[n]);
    data->pictures[n] = p;
  }
  return data;
}

// The board, its sprites and a headless main window of 2560 x 1920 pixels,
// once for the whole run.
void prepare() {
  static bool done = [] {
    palette_start();
    g_run_options.headless = true;
    g_run_options.window_width = 2 * kAcross * 32;
    g_run_options.window_height = 2 * kUp * 32;
    Icon opaque = icon_filled(80, false), holed = icon_filled(134, true);
    Map map = map_new(kAcross, kUp, opaque);
    for (int32_t y = 0; y < kUp; ++y)
      for (int32_t x = 0; x < kAcross; ++x)
        if ((x + y) % 3 == 0) map_set_cell_icon(map, x, y, holed);
    g_maps.add(map);
    ValueTraits<Map>::release(map);
    ValueTraits<Icon>::release(opaque);
    ValueTraits<Icon>::release(holed);
    main_window_create();
    board::board_prepare();
    SpriteData* look = walking_look();
    for (int32_t i = 0; i < kSprites; ++i) {
      const int32_t n = g_sprites.add_empty();
      board::sprite_set_look(n, look);
      board::sprite_set_target(n, random_cell(kAcross), random_cell(kUp));
      board::sprite_set_visible(n, true);
    }
    --look->refs;
    main_window_show();
    platform::events_dispatch();
    return true;
  }();
  (void)done;
}

// A board area that gives the zoom exactly.
void fit(int32_t zoom) {
  board::board_fit_area(zoom * kAcross * 32 - 4, zoom * kUp * 32 - 4, false);
  board::board_update_all();
  board::board_mark_all_dirty();
  ui::board_window_redraw();
}

// The sprites that have arrived get a new target.
void keep_walking() {
  for (int32_t n = 2; n < g_sprites.count; ++n)
    if (!g_sprites[n].moving) board::sprite_set_target(n, random_cell(kAcross), random_cell(kUp));
}

void BM_Tick(benchmark::State& state) {
  prepare();
  fit(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    board::sprites_step();
    if (engine::run_loop_redraw_countdown-- <= 1) ui::board_window_redraw();
    state.PauseTiming();
    keep_walking();
    platform::events_dispatch();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Tick)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
  prepare();
  fit(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    board::board_update_all();
    board::board_mark_all_dirty();
    ui::board_window_redraw();
    state.PauseTiming();
    platform::events_dispatch();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ConvertFrame(benchmark::State& state) {
  const int32_t zoom = static_cast<int32_t>(state.range(0));
  const size_t pixels = size_t{kAcross} * 32 * kUp * 32 * zoom * zoom;
  std::vector<uint8_t> frame(pixels);
  for (size_t i = 0; i < pixels; ++i) frame[i] = static_cast<uint8_t>(2 + i % 222);
  std::vector<uint32_t> out(pixels);
  uint32_t colours[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i)
    colours[i] = 0xFF000000u | uint32_t{kStandardPalette[i].red} << 16 |
                 uint32_t{kStandardPalette[i].green} << 8 | kStandardPalette[i].blue;
  for (auto _ : state) {
    for (size_t i = 0; i < pixels; ++i) out[i] = colours[frame[i]];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvertFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
