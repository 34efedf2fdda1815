// Drawing on a 1280 x 960 background layer: a flood fill of the whole layer,
// 10,000 lines and 1,000 texts, each beside its floor, memset writing the
// same number of pixels in the same number of calls (one for the layer, one
// per line, one per text).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "board/drawing.h"
#include "board/palette.h"
#include "fonts/fonts.h"
#include "platform/application.h"

using namespace board;

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 960;

// Every benchmark here writes to this one layer and none clears it, so each begins with whatever
// the one before it left. Only the text floor draws its sample elsewhere.
std::vector<uint8_t> g_pixels(static_cast<size_t>(kWidth) * kHeight, kPaletteBlack);
std::vector<uint8_t> g_scratch(static_cast<size_t>(kWidth) * kHeight);

// The canvas takes a callback with four integers. An empty one keeps the cost of reacting to drawn
// areas out of the timings.
void mark(int32_t, int32_t, int32_t, int32_t) {}

board::Canvas canvas() {
  // The canvas holds raw pointers into the two global vectors, so neither may be resized while a
  // canvas is in use.
  return {g_pixels.data(), kWidth, kHeight, kWidth, mark, g_scratch.data()};
}

// ---- Flood fill ----------------------------------------------------------------

// Each iteration fills the whole layer with the other of two colours.
void flood_fill_whole_layer(benchmark::State& state) {
  uint8_t colour = kPaletteRed;
  for (auto _ : state) {
    board::flood_fill(canvas(), colour, kWidth / 2, kHeight / 2);
    // The colour has to change each time: after a fill the layer is uniform in that colour, and
    // filling it again with the same one would change no pixel.
    colour = colour == kPaletteRed ? kPaletteBlue : kPaletteRed;
    benchmark::DoNotOptimize(g_pixels.data());
  }
  // Items are pixels, 1,228,800 per iteration, so the rate compares directly with the memset
  // below.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void memset_whole_layer(benchmark::State& state) {
  uint8_t colour = kPaletteRed;
  for (auto _ : state) {
    std::memset(g_pixels.data(), colour, g_pixels.size());
    colour = colour == kPaletteRed ? kPaletteBlue : kPaletteRed;
    benchmark::DoNotOptimize(g_pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// ---- Lines ---------------------------------------------------------------------

struct Line {
  int32_t x1, y1, x2, y2;
};

constexpr int32_t kLines = 10000;

const std::vector<Line>& lines() {
  static const std::vector<Line> all = [] {
    // The fixed seed gives every width and the memset floor the same 10,000 lines. Braces evaluate
    // left to right, so the order of the draws is fixed too.
    std::mt19937 random(1);
    std::uniform_int_distribution<int32_t> x(0, kWidth - 1), y(0, kHeight - 1);
    std::vector<Line> v;
    for (int32_t i = 0; i < kLines; ++i) v.push_back({x(random), y(random), x(random), y(random)});
    return v;
  }();
  return all;
}

void lines_of_width(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    for (const Line& l : lines())
      board::draw_line(canvas(), kPaletteWhite, w, l.x1, l.y1, l.x2, l.y2);
    benchmark::DoNotOptimize(g_pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

// A line of width w sets about its major length times w pixels (the strands
// across its slope cover w pixels of each column or row).
void memset_line_pixels(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    for (const Line& l : lines()) {
      // Both end points count, hence the + 1: from (100, 50) to (400, 250) the longer axis gives
      // 301 pixels, and width 3 makes that 903 bytes.
      const int32_t length = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
      // Halving the offset keeps the write inside the layer. The largest start is 959 * 1280 / 2 =
      // 613,760 and the longest run 1280 * 9 = 11,520 bytes; from the unhalved start of the last
      // row that run would pass the end.
      std::memset(g_pixels.data() + static_cast<size_t>(l.y1) * kWidth / 2, kPaletteWhite,
                  static_cast<size_t>(length) * w);
    }
    benchmark::DoNotOptimize(g_pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

// ---- Texts ---------------------------------------------------------------------

constexpr int32_t kTexts = 1000;
const std::u16string kText = u"Score: 12345";

void start_fonts() {
  // The static's initializer runs once per process, so both text benchmarks can call this before
  // their timed loops.
  static bool started = [] {
    platform::application_start("bench_board_drawing", true);
    palette_start();
    fonts::font_cache_create();
    return true;
  }();
  (void)started;
}

struct Placed {
  int32_t x, y;
};

const std::vector<Placed>& text_places() {
  static const std::vector<Placed> all = [] {
    std::mt19937 random(2);
    // Places stop at x = 1160 and y = 940, which leaves a margin for the text to the right and
    // below.
    std::uniform_int_distribution<int32_t> x(0, kWidth - 120), y(0, kHeight - 20);
    std::vector<Placed> v;
    for (int32_t i = 0; i < kTexts; ++i) v.push_back({x(random), y(random)});
    return v;
  }();
  return all;
}

void texts(benchmark::State& state) {
  start_fonts();
  board::TextStyle style;
  style.bold = state.range(0) != 0;
  // Benchmark arguments are integers, so the angle comes in hundredths: 50 means 0.5.
  const double angle = state.range(1) / 100.0;
  for (auto _ : state) {
    for (const Placed& p : text_places())
      board::draw_text(canvas(), kPaletteWhite, kText.data(), static_cast<int32_t>(kText.size()),
                       p.x, p.y, angle, 16, 0, style, 0);
    benchmark::DoNotOptimize(g_pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}

// The ink of one text of the same style, written by one memset per text.
void memset_text_pixels(benchmark::State& state) {
  start_fonts();
  board::TextStyle style;
  style.bold = state.range(0) != 0;
  // The sample goes on a black layer of its own, because white left on the shared one would be
  // counted as ink.
  std::vector<uint8_t> one(static_cast<size_t>(kWidth) * kHeight, kPaletteBlack);
  board::Canvas c = {one.data(), kWidth, kHeight, kWidth, mark, g_scratch.data()};
  board::draw_text(c, kPaletteWhite, kText.data(), static_cast<int32_t>(kText.size()), 100, 100,
                   state.range(1) / 100.0, 16, 0, style, 0);
  size_t ink = 0;
  // Each comparison adds 1 for a white pixel and 0 for any other.
  for (uint8_t p : one) ink += p == kPaletteWhite;
  for (auto _ : state) {
    for (const Placed& p : text_places())
      std::memset(g_pixels.data() + static_cast<size_t>(p.y) * kWidth + p.x, kPaletteWhite, ink);
    benchmark::DoNotOptimize(g_pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}

}  // namespace

BENCHMARK(flood_fill_whole_layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(memset_whole_layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(lines_of_width)->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMicrosecond);
// The widths match those of lines_of_width so that the results pair up. A larger one also
// lengthens the memset runs, which must still fit in the layer.
BENCHMARK(memset_line_pixels)->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMicrosecond);
// The pairs are the bold flag and the angle in hundredths: plain, bold, and plain at 0.5. The
// floor below repeats them.
BENCHMARK(texts)->Args({0, 0})->Args({1, 0})->Args({0, 50})->Unit(benchmark::kMicrosecond);
BENCHMARK(memset_text_pixels)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 50})
    ->Unit(benchmark::kMicrosecond);
