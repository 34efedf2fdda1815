// The main picture operations on a 640 x 480 picture: smooth and nearest
// resizing, rotation by a free angle (plain and smooth) and by a quarter
// turn, and contraction of an expanded image with and without dithering.
// Every iteration starts from a fresh handle on the same source block, so
// each operation makes its new block as a program's call would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "board/palette.h"
#include "board/picture.h"
#include "core/memory.h"

using namespace values;
using namespace board;

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// A picture with something to resample: colour gradients across both axes,
// a transparent band and a shadowed band.
Picture source_picture() {
  static Picture picture = [] {
    palette_start();
    Picture p = picture_create(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        uint8_t index = nearest_index(static_cast<uint8_t>(x * 255 / kWidth),
                                      static_cast<uint8_t>(y * 255 / kHeight),
                                      static_cast<uint8_t>((x + y) % 256));
        if (y % 96 < 8) index = kPaletteTransparent;
        if (x % 160 < 6) index = kPaletteShadow;
        p->row(y)[x] = index;
      }
    }
    return p;
  }();
  return picture;
}

template <typename Operation>
void run(benchmark::State& state, Operation operation) {
  Picture source = source_picture();
  for (auto _ : state) {
    Picture picture = source;
    ValueTraits<Picture>::retain(picture);
    operation(picture);
    benchmark::DoNotOptimize(picture->pixels);
    ValueTraits<Picture>::release(picture);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void resize_smooth_half(benchmark::State& state) {
  run(state, [](Picture& p) { picture_resize(p, kWidth / 2, kHeight / 2, true, true); });
}
void resize_smooth_double(benchmark::State& state) {
  run(state, [](Picture& p) { picture_resize(p, kWidth * 2, kHeight * 2, true, true); });
}
void resize_smooth_odd(benchmark::State& state) {
  run(state, [](Picture& p) { picture_resize(p, 500, 700, true, true); });
}
void resize_nearest_half(benchmark::State& state) {
  run(state, [](Picture& p) { picture_resize(p, kWidth / 2, kHeight / 2, false, false); });
}
void rotate_free(benchmark::State& state) {
  run(state, [](Picture& p) { picture_rotate(p, 0.5, false, false); });
}
void rotate_free_smooth(benchmark::State& state) {
  run(state, [](Picture& p) { picture_rotate(p, 0.5, true, true); });
}
void rotate_quarter(benchmark::State& state) {
  run(state, [](Picture& p) { picture_rotate(p, 1.5707963267948966, false, false); });
}
void brightness_dithered(benchmark::State& state) {
  run(state, [](Picture& p) { picture_brightness(p, 0.7, true); });
}

// Contraction alone, of the picture's expanded form.
void contract(benchmark::State& state, bool dither) {
  Picture source = source_picture();
  std::vector<ExpandedPixel> expanded(source->pixel_count());
  expand_pixels(source->pixels, source->pixel_count(), expanded.data());
  std::vector<uint8_t> pixels(source->pixel_count());
  for (auto _ : state) {
    contract_pixels(expanded.data(), kWidth, kHeight, pixels.data(), dither);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
void contract_dithered(benchmark::State& state) { contract(state, true); }
void contract_plain(benchmark::State& state) { contract(state, false); }

BENCHMARK(resize_smooth_half)->Unit(benchmark::kMillisecond);
BENCHMARK(resize_smooth_double)->Unit(benchmark::kMillisecond);
BENCHMARK(resize_smooth_odd)->Unit(benchmark::kMillisecond);
BENCHMARK(resize_nearest_half)->Unit(benchmark::kMillisecond);
BENCHMARK(rotate_free)->Unit(benchmark::kMillisecond);
BENCHMARK(rotate_free_smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(rotate_quarter)->Unit(benchmark::kMillisecond);
BENCHMARK(brightness_dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(contract_dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(contract_plain)->Unit(benchmark::kMillisecond);

}  // namespace
