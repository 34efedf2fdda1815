// The pen shapes: dots, lines and rectangle outlines.
#include <algorithm>
#include <cmath>

#include "board/drawing.h"
#include "board/drawing_geometry.h"

namespace board {

void mark_box(const Canvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (canvas.mark_dirty == nullptr || canvas.width <= 0 || canvas.height <= 0) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  canvas.mark_dirty(static_cast<int32_t>(std::clamp<int64_t>(x0, 0, canvas.width - 1)),
                    static_cast<int32_t>(std::clamp<int64_t>(y0, 0, canvas.height - 1)),
                    static_cast<int32_t>(std::clamp<int64_t>(x1, 0, canvas.width - 1)),
                    static_cast<int32_t>(std::clamp<int64_t>(y1, 0, canvas.height - 1)));
}

void fill_box(const Canvas& canvas, uint8_t colour, int64_t x0, int64_t y0, int64_t x1,
              int64_t y1) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, canvas.width - 1);
  y1 = std::min<int64_t>(y1, canvas.height - 1);
  if (x0 > x1) return;
  for (int64_t y = y0; y <= y1; ++y) std::fill(canvas.row(y) + x0, canvas.row(y) + x1 + 1, colour);
}

namespace {

// Sets a row span clipped to the canvas and marks the cells it set.
void pen_span(const Canvas& canvas, uint8_t colour, int64_t x0, int64_t x1, int64_t y) {
  if (y < 0 || y >= canvas.height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, canvas.width - 1);
  if (x0 > x1) return;
  std::fill(canvas.row(y) + x0, canvas.row(y) + x1 + 1, colour);
  mark_box(canvas, x0, y, x1, y);
}

// The fixed dots of widths 1 to 9: rows from the top, each the row's offset
// from the centre (upwards positive) and its columns.
struct PenRow {
  int8_t dy, left, right;
};
struct PenPattern {
  int8_t rows;
  PenRow row[9];
};
constexpr PenPattern kPenPatterns[9] = {
    {1, {{0, 0, 0}}},
    {2, {{1, 0, 1}, {0, 0, 1}}},
    {3, {{1, -1, 1}, {0, -1, 1}, {-1, -1, 1}}},
    {4, {{2, 0, 1}, {1, -1, 2}, {0, -1, 2}, {-1, 0, 1}}},
    {5, {{2, -1, 1}, {1, -2, 2}, {0, -2, 2}, {-1, -2, 2}, {-2, -1, 1}}},
    {6, {{3, -1, 2}, {2, -2, 3}, {1, -2, 3}, {0, -2, 3}, {-1, -2, 3}, {-2, -1, 2}}},
    {7, {{3, -1, 1}, {2, -2, 2}, {1, -3, 3}, {0, -3, 3}, {-1, -3, 3}, {-2, -2, 2}, {-3, -1, 1}}},
    {8,
     {{4, -1, 2},
      {3, -2, 3},
      {2, -3, 4},
      {1, -3, 4},
      {0, -3, 4},
      {-1, -3, 4},
      {-2, -2, 3},
      {-3, -1, 2}}},
    {9,
     {{4, -2, 2},
      {3, -3, 3},
      {2, -4, 4},
      {1, -4, 4},
      {0, -4, 4},
      {-1, -4, 4},
      {-2, -4, 4},
      {-3, -3, 3},
      {-4, -2, 2}}},
};

}  // namespace

void draw_pen_dot(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x, int32_t y) {
  if (w < 1) return;
  if (w <= 9) {
    const PenPattern& pattern = kPenPatterns[w - 1];
    for (int r = 0; r < pattern.rows; ++r) {
      const PenRow& row = pattern.row[r];
      pen_span(canvas, colour, int64_t{x} + row.left, int64_t{x} + row.right, int64_t{y} + row.dy);
    }
    return;
  }
  const RoundDot dot(std::min(w, kMaxPenWidth));
  const int64_t y_low = std::max<int64_t>(int64_t{y} + dot.low, 0);
  const int64_t y_high = std::min<int64_t>(int64_t{y} + dot.high, canvas.height - 1);
  for (int64_t py = y_low; py <= y_high; ++py) {
    int64_t left, right;
    dot.row(py - y, left, right);
    fill_box(canvas, colour, x + left, py, x + right, py);
  }
  mark_box(canvas, int64_t{x} + dot.low, int64_t{y} + dot.low, int64_t{x} + dot.high,
           int64_t{y} + dot.high);
}

// A line is drawn as N strands side by side along its major axis (the axis
// of the larger difference), each one pixel thick, N growing with the slope
// so that a slanted line keeps the pen's width across it. Strand i lies at
// minor offset i - M from the centre line; its minor coordinate is carried
// as a real number m that changes by the slope k at every step and is rounded
// by truncating m + 0.5 (towards zero).
namespace {

struct Strands {
  bool x_major;
  bool rising;     // y1 <= y2
  int64_t P, Q;    // major and minor coordinate of the first end
  int64_t length;  // pixels per strand: the major difference
  long double k;   // minor difference / major difference, 0 to 1
  int64_t N, M;
  int64_t major_size, minor_size;  // the canvas along each axis

  // Where strand i starts on the major axis; falling lines shift the other way.
  int64_t start(int64_t i) const {
    if (rising) return static_cast<int64_t>(P + 0.7L * k * ((N + 1) / 2 - i) + 0.5L);
    return static_cast<int64_t>(P - 0.7L * k * ((N - 2) / 2.0L - i));
  }
  // The strand's minor coordinate at the major coordinate s.
  long double minor_at(int64_t i, int64_t s) const {
    return Q + (i - M) + k * (rising ? s - P : P - s);
  }
  int64_t major_step() const { return x_major || rising ? 1 : -1; }
  long double minor_step() const { return x_major && !rising ? -k : k; }
};

// A minor coordinate m names a pixel on the canvas when truncate(m + 0.5)
// lies in 0 ... size - 1, that is when -1.5 < m < size - 0.5.
constexpr long double kMinorLow = -1.5L;
long double minor_high(int64_t size) { return size - 0.5L; }

// The strands whose centre line can cross the canvas: at major coordinate X
// strand i's minor coordinate is Q + (i - M) +- k (X - P), so over the
// canvas's major extent it varies by at most k times that extent.
void strand_range(const Strands& s, int64_t& first, int64_t& last) {
  const long double sign = s.rising ? 1.0L : -1.0L;
  const long double a = sign * s.k * (0 - s.P), b = sign * s.k * (s.major_size - 1 - s.P);
  const long double lowest = std::min(a, b), highest = std::max(a, b);
  const long double from = std::floor(s.M + kMinorLow - s.Q - highest) - 2;
  const long double to = std::ceil(s.M + minor_high(s.minor_size) - s.Q - lowest) + 2;
  first = clamp_real(from, 0, s.N);
  last = clamp_real(to, -1, s.N - 1);
}

// The steps t of a strand from start s at minor m0 that can fall on the
// canvas; a margin of two steps each side covers the rounding of the bounds.
bool step_range(const Strands& s, int64_t start, long double m0, int64_t& t0, int64_t& t1) {
  const int64_t dir = s.major_step();
  // Major coordinate start + dir t within 0 ... major_size - 1.
  int64_t lo = dir > 0 ? -start : start - (s.major_size - 1);
  int64_t hi = dir > 0 ? s.major_size - 1 - start : start;
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, s.length - 1);
  if (lo > hi) return false;
  const long double dm = s.minor_step();
  const long double high = minor_high(s.minor_size);
  if (dm == 0) {
    if (!(m0 > kMinorLow && m0 < high)) return false;
  } else {
    long double a = (kMinorLow - m0) / dm, b = (high - m0) / dm;
    if (a > b) std::swap(a, b);
    const int64_t from = clamp_real(std::floor(a) - 2, lo, hi + 1);
    hi = clamp_real(std::ceil(b) + 2, lo - 1, hi);
    lo = from;
    if (lo > hi) return false;
  }
  t0 = lo;
  t1 = hi;
  return true;
}

// Steps before the canvas that are still summed one by one.
constexpr int64_t kCarriedSteps = 1 << 16;

void draw_strands(const Canvas& canvas, uint8_t colour, const Strands& s) {
  int64_t first, last;
  strand_range(s, first, last);
  const int64_t dir = s.major_step();
  const long double dm = s.minor_step();
  for (int64_t i = first; i <= last; ++i) {
    const int64_t start = s.start(i);
    const long double m0 = s.minor_at(i, start);
    int64_t t0, t1;
    if (!step_range(s, start, m0, t0, t1)) continue;
    // The minor coordinate is carried step by step from the strand's start,
    // as its rounding depends on the sums; only a strand that enters the
    // canvas very far from its start begins at the computed value.
    long double m = m0;
    if (t0 <= kCarriedSteps)
      for (int64_t t = 0; t < t0; ++t) m += dm;
    else
      m += dm * t0;
    int64_t major = start + dir * t0;
    // The steps keep the major coordinate on the canvas and m within a few
    // pixels of it, so m converts directly (truncating towards zero).
    for (int64_t t = t0; t <= t1; ++t, major += dir, m += dm) {
      const int64_t minor = static_cast<int64_t>(m + 0.5L);
      if (static_cast<uint64_t>(minor) >= static_cast<uint64_t>(s.minor_size)) continue;
      if (s.x_major)
        canvas.row(minor)[major] = colour;
      else
        canvas.row(major)[minor] = colour;
    }
  }
}

}  // namespace

void draw_line(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x1, int32_t y1, int32_t x2,
               int32_t y2) {
  if (w < 1) return;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t g = w / 2;
  mark_box(canvas, int64_t{x1} - g - 1, int64_t{std::min(y1, y2)} - g - 1, int64_t{x2} + g + 1,
           int64_t{std::max(y1, y2)} + g + 1);
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = std::abs(int64_t{y2} - y1);
  if (dx != 0 || dy != 0) {
    Strands s;
    s.x_major = dx > dy;
    s.rising = y1 <= y2;
    s.P = s.x_major ? x1 : y1;
    s.Q = s.x_major ? y1 : x1;
    s.length = s.x_major ? dx : dy;
    s.k = s.x_major ? static_cast<long double>(dy) / dx : static_cast<long double>(dx) / dy;
    s.N = static_cast<int64_t>(w * std::sqrt(1 + s.k * s.k) + 0.4L);
    s.M = (s.N - 1) / 2;
    s.major_size = s.x_major ? canvas.width : canvas.height;
    s.minor_size = s.x_major ? canvas.height : canvas.width;
    if (s.N >= 1) draw_strands(canvas, colour, s);
  }
  draw_pen_dot(canvas, colour, w, x1, y1);
  draw_pen_dot(canvas, colour, w, x2, y2);
}

void draw_rectangle(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2) {
  if (w < 1) return;
  const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int64_t bottom = std::min(y1, y2), top = std::max(y1, y2);
  // A band of w rows (or columns) starts this far before its edge.
  const int64_t before = (w - 1) / 2;
  for (int64_t edge : {bottom, top})
    fill_box(canvas, colour, left, edge - before, right, edge - before + w - 1);
  for (int64_t edge : {left, right})
    fill_box(canvas, colour, edge - before, bottom, edge - before + w - 1, top);
  for (int64_t cx : {left, right})
    for (int64_t cy : {bottom, top})
      draw_pen_dot(canvas, colour, w, static_cast<int32_t>(cx), static_cast<int32_t>(cy));
  const int64_t margin = w / 2 + 1;
  mark_box(canvas, left - margin, bottom - margin, right + margin, top + margin);
}

}  // namespace board
