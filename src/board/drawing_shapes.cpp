// The filled shapes and circles: filled rectangles, circle outlines, shaded
// balls and triangles.
#include <algorithm>
#include <cmath>

#include "board/drawing.h"
#include "board/drawing_geometry.h"
#include "board/palette.h"

namespace board {

void draw_filled_rectangle(const Canvas& canvas, uint8_t colour, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2) {
  const int32_t left = std::clamp(std::min(x1, x2), 0, canvas.width);
  const int32_t right = std::clamp(std::max(x1, x2), 0, canvas.width);
  const int32_t bottom = std::clamp(std::min(y1, y2), 0, canvas.height);
  const int32_t top = std::clamp(std::max(y1, y2), 0, canvas.height);
  if (left >= right || bottom >= top) return;
  fill_box(canvas, colour, left, bottom, right - 1, top - 1);
  mark_box(canvas, left, bottom, right - 1, top - 1);
}

// ---- Circles -----------------------------------------------------------------

namespace {

struct Interval {
  int64_t low, high;
};

// Sets the eight symmetric points of a ring of radius R around (x, y):
// (x +- n, y +- F) and (x +- F, y +- n) for n from 0 to 0.72 R + 0.8, F the
// rounded height of the circle over n. Only the n for which one of the
// points can lie on the canvas are visited.
void draw_ring(const Canvas& canvas, uint8_t colour, int64_t x, int64_t y, long double R) {
  const int64_t n_max = static_cast<int64_t>(0.72L * R + 0.8L);
  Interval reach[4] = {{-x, canvas.width - 1 - x},
                       {x - (canvas.width - 1), x},
                       {-y, canvas.height - 1 - y},
                       {y - (canvas.height - 1), y}};
  for (Interval& r : reach) {
    r.low = std::max<int64_t>(r.low, 0);
    r.high = std::min(r.high, n_max);
  }
  std::sort(std::begin(reach), std::end(reach),
            [](const Interval& a, const Interval& b) { return a.low < b.low; });
  auto set = [&](int64_t px, int64_t py) {
    if (canvas.contains(px, py)) canvas.row(py)[px] = colour;
  };
  int64_t next = 0;  // the first n not yet visited
  for (const Interval& r : reach) {
    for (int64_t n = std::max(r.low, next); n <= r.high; ++n) {
      const long double under = R * R - static_cast<long double>(n) * n;
      if (under < 0) continue;  // n beyond the radius: no height
      const int64_t F = static_cast<int64_t>(std::sqrt(under) + 0.5L);
      set(x + n, y + F);
      set(x - n, y + F);
      set(x + n, y - F);
      set(x - n, y - F);
      set(x + F, y + n);
      set(x - F, y + n);
      set(x + F, y - n);
      set(x - F, y - n);
    }
    next = std::max(next, r.high + 1);
  }
}

// Distances from a point to the nearest and the farthest pixel of the canvas.
void canvas_distances(const Canvas& canvas, int64_t x, int64_t y, long double& nearest,
                      long double& farthest) {
  const long double w = canvas.width - 1, h = canvas.height - 1;
  const long double nx = x < 0 ? -x : x > w ? x - w : 0;
  const long double ny = y < 0 ? -y : y > h ? y - h : 0;
  nearest = std::sqrt(nx * nx + ny * ny);
  const long double fx = std::max<long double>(std::abs(x - 0.0L), std::abs(x - w));
  const long double fy = std::max<long double>(std::abs(y - 0.0L), std::abs(y - h));
  farthest = std::sqrt(fx * fx + fy * fy);
}

// The diameter in pixels as a 32-bit integer: truncated, and like every
// integer conversion -2147483648 when it does not fit (or is not a number).
int64_t circle_diameter(double radius_cells) {
  const long double d = std::trunc((32.0L * radius_cells + 0.2L) * 2);
  if (!(d >= INT32_MIN && d <= INT32_MAX)) return INT32_MIN;
  return static_cast<int64_t>(d);
}

// Rings this many steps or more inside the canvas's nearest distance are
// jumped over rather than stepped through.
constexpr long double kRingJump = 1024;

}  // namespace

void draw_circle(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x, int32_t y,
                 double radius_cells) {
  const long double D = circle_diameter(radius_cells);
  const long double h = w - 0.4L;
  long double q = D / 2 - h / 2;
  long double t = h;
  if (q < 0.5L) {
    t = h + q - 0.5L;
    q = 0.5L;
  }
  if (!(t > 0)) return;
  const long double outer = q + t;
  mark_box(canvas, clamp_real(std::nearbyint(x - outer), INT32_MIN, INT32_MAX),
           clamp_real(std::nearbyint(y - outer), INT32_MIN, INT32_MAX),
           clamp_real(std::nearbyint(x + outer), INT32_MIN, INT32_MAX),
           clamp_real(std::nearbyint(y + outer), INT32_MIN, INT32_MAX));
  if (canvas.width <= 0 || canvas.height <= 0) return;
  // Every point of a ring lies within half a pixel of its radius, so rings
  // more than two pixels short of the canvas or beyond it set nothing.
  long double nearest, farthest;
  canvas_distances(canvas, x, y, nearest, farthest);
  long double R = q, remaining = t;
  while (remaining > 0 && R <= farthest + 2) {
    if (R < nearest - 2) {
      const long double steps = std::floor((nearest - 2 - R) / 0.7L);
      if (steps >= kRingJump) {
        R += steps * 0.7L;
        remaining -= steps * 0.7L;
        continue;
      }
    } else {
      draw_ring(canvas, colour, x, y, R);
    }
    R += 0.7L;
    remaining -= 0.7L;
  }
}

// ---- Shaded balls --------------------------------------------------------------

namespace {

// The shades of a colour from itself to black: the darker shades of its
// group, or the darker greys, then black.
struct Shades {
  int32_t count;
  uint8_t first;

  explicit Shades(uint8_t c) : first(c) {
    count = c < kPaletteFirstGrey ? 7 - (c + 4) % kPaletteGroupSize : kPaletteUsed - c;
    if (count < 1) count = 1;
  }
  uint8_t operator[](int32_t j) const {
    return j < count - 1 ? static_cast<uint8_t>(first + j) : static_cast<uint8_t>(kPaletteBlack);
  }
};

// Whether a pixel takes the next darker shade for the fraction (0 to 3
// quarters) of its shade position, by a 2 x 2 ordered pattern.
bool next_shade(int32_t quarters, int64_t column, int64_t row) {
  const bool odd_column = (column & 1) != 0, odd_row = (row & 1) != 0;
  switch (quarters) {
    case 1:
      return odd_row && odd_column;
    case 2:
      return odd_row != odd_column;
    case 3:
      return odd_row || odd_column;
    default:
      return false;
  }
}

}  // namespace

void draw_ball(const Canvas& canvas, uint8_t colour, int32_t d, int32_t x, int32_t y) {
  if (d < 1) return;
  d = std::min(d, kMaxPenWidth);
  const Shades shades(colour);
  const RoundDot dot(d);
  // The light falls from the upper left, a quarter of the diameter away.
  const int64_t light_x = int64_t{x} - d / 4, light_y = int64_t{y} + d / 4;
  const long double scale = shades.count * 2.2L / d;
  const int64_t y_low = std::max<int64_t>(int64_t{y} + dot.low, 0);
  const int64_t y_high = std::min<int64_t>(int64_t{y} + dot.high, canvas.height - 1);
  for (int64_t py = y_low; py <= y_high; ++py) {
    int64_t left, right;
    dot.row(py - y, left, right);
    const int64_t x0 = std::max<int64_t>(x + left, 0);
    const int64_t x1 = std::min<int64_t>(x + right, canvas.width - 1);
    uint8_t* row = canvas.row(py);
    const long double ey = 2.0L * (py - light_y);
    for (int64_t px = x0; px <= x1; ++px) {
      const long double ex = 2.0L * (px - light_x);
      // The distance from the light in half pixels, in quarter shades.
      const int64_t a = static_cast<int64_t>(std::sqrt(ex * ex + ey * ey) * scale);
      int64_t shade = a / 4 + (next_shade(static_cast<int32_t>(a % 4), px, py) ? 1 : 0);
      row[px] = shades[static_cast<int32_t>(std::min<int64_t>(shade, shades.count - 1))];
    }
  }
  mark_box(canvas, int64_t{x} + dot.low, int64_t{y} + dot.low, int64_t{x} + dot.high,
           int64_t{y} + dot.high);
}

// ---- Triangles -----------------------------------------------------------------

namespace {

struct Corner {
  int64_t x, y;
};

// x on the edge from a to b at row y (a.y < b.y), the division truncating
// towards zero; the product may need more than 64 bits.
int64_t edge_x(const Corner& a, const Corner& b, int64_t y) {
  const __int128 offset = static_cast<__int128>(b.x - a.x) * (y - a.y) / (b.y - a.y);
  return a.x + static_cast<int64_t>(offset);
}

}  // namespace

void draw_triangle(const Canvas& canvas, uint8_t colour, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2, int32_t x3, int32_t y3) {
  Corner c[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  // Sorted by y; corners of equal y keep their order.
  if (c[0].y > c[1].y) std::swap(c[0], c[1]);
  if (c[1].y > c[2].y) std::swap(c[1], c[2]);
  if (c[0].y > c[1].y) std::swap(c[0], c[1]);
  const int64_t y_low = std::max<int64_t>(c[0].y, 0);
  const int64_t y_high = std::min<int64_t>(c[2].y, canvas.height - 1);
  for (int64_t y = y_low; y <= y_high; ++y) {
    int64_t xa, xb;
    if (c[1].y == c[2].y && y >= c[1].y) {
      // The flat top: the row between the two upper corners.
      xa = c[1].x;
      xb = c[2].x;
    } else {
      xa = edge_x(c[0], c[2], y);
      xb = y < c[1].y ? edge_x(c[0], c[1], y) : edge_x(c[1], c[2], y);
    }
    fill_box(canvas, colour, std::min(xa, xb), y, std::max(xa, xb), y);
  }
  const int64_t left = std::min({c[0].x, c[1].x, c[2].x});
  const int64_t right = std::max({c[0].x, c[1].x, c[2].x});
  mark_box(canvas, left, c[0].y, right, c[2].y);
}

}  // namespace board
