#include "board/picture_resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "board/picture_rounding.h"
#include "core/memory.h"

namespace board {

namespace {

// The cubic filter with B = C = 1/3, zero from 2 on.
long double cubic(long double x) {
  if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0L / 3) / 6;
  if (x < 2) return (-(7.0L / 3) * x * x * x + 12 * x * x - 20 * x + 32.0L / 3) / 6;
  return 0;
}

// The filter taps of every destination position of one axis, the same for
// every row (or column), so they are worked out once per resampling. The
// arithmetic is in extended precision, as the sums are.
struct Taps {
  int32_t* first;       // first source position of destination i
  int32_t* count;       // number of taps of destination i
  int32_t* offset;      // index of destination i's first weight
  long double* weight;  // the weights, destination by destination

  Taps(int32_t n, int32_t m) {
    const long double ratio = static_cast<long double>(m) / n;
    const long double scale = 1 / ratio > 1 ? 1 / ratio : 1;
    const long double radius = 2 * scale + 0.0000001L;
    first = core::mem_allocate_array<int32_t>(3 * std::ptrdiff_t{m});
    count = first + m;
    offset = count + m;
    // Each destination has at most 2 * radius + 1 taps and at most n.
    const long double per = std::min<long double>(2 * radius + 2, n);
    weight = core::mem_allocate_array<long double>(static_cast<std::ptrdiff_t>(per) * m);
    int32_t next = 0;
    for (int32_t i = 0; i < m; ++i) {
      const long double centre = i / ratio;
      const int32_t from = static_cast<int32_t>(std::max(0.0L, std::nearbyint(centre - radius)));
      const int32_t to = static_cast<int32_t>(
          std::min(static_cast<long double>(n - 1), std::nearbyint(centre + radius)));
      long double* w = weight + next;
      long double sum = 0;
      for (int32_t k = from; k <= to; ++k) {
        w[k - from] = cubic(std::fabs(k - centre) / scale) / scale;
        sum += w[k - from];
      }
      if (sum != 0 && sum != 1)
        for (int32_t k = from; k <= to; ++k) w[k - from] /= sum;
      first[i] = from;
      count[i] = to - from + 1;
      offset[i] = next;
      next += count[i];
    }
  }
  ~Taps() {
    core::mem_free(first);
    core::mem_free(weight);
  }
  Taps(const Taps&) = delete;
  Taps& operator=(const Taps&) = delete;
};

// Rounded and clamped; the clamped result converts exactly through a float.
uint8_t channel_byte(long double value) {
  const long double rounded = round_in_place(value);
  if (!(rounded > 0)) return 0;
  if (rounded >= 255) return 255;
  return static_cast<uint8_t>(static_cast<float>(rounded));
}

// Channel values as floats, which hold them exactly: the floating-point unit
// loads them straight from the table, without the store and reload that
// converting an integer takes.
constexpr std::array<float, 256> kByteValues = [] {
  std::array<float, 256> values{};
  for (int v = 0; v < 256; ++v) values[v] = static_cast<float>(v);
  return values;
}();

ExpandedPixel filtered(const ExpandedPixel* first, std::ptrdiff_t stride, const long double* w,
                       int32_t taps) {
  const float* value = kByteValues.data();
  long double blue = 0, green = 0, red = 0, transparency = 0, shadow = 0;
  for (int32_t k = 0; k < taps; ++k) {
    const ExpandedPixel& p = first[k * stride];
    blue += w[k] * value[p.blue];
    green += w[k] * value[p.green];
    red += w[k] * value[p.red];
    transparency += w[k] * value[p.transparency];
    shadow += w[k] * value[p.shadow];
  }
  const long double covered = transparency + shadow;
  if (covered > 0.0001L && covered < 254) {
    const long double raise = std::sqrt(1 / (1 - covered / 255));
    blue *= raise;
    green *= raise;
    red *= raise;
  }
  return {channel_byte(blue), channel_byte(green), channel_byte(red), channel_byte(transparency),
          channel_byte(shadow)};
}

}  // namespace

void resample_rows(const ExpandedPixel* image, int32_t width, int32_t height, int32_t new_width,
                   ExpandedPixel* out) {
  const Taps taps(width, new_width);
  for (int32_t y = 0; y < height; ++y) {
    const ExpandedPixel* row = image + std::ptrdiff_t{y} * width;
    ExpandedPixel* target = out + std::ptrdiff_t{y} * new_width;
    for (int32_t i = 0; i < new_width; ++i)
      target[i] = filtered(row + taps.first[i], 1, taps.weight + taps.offset[i], taps.count[i]);
  }
}

void resample_columns(const ExpandedPixel* image, int32_t width, int32_t height, int32_t new_height,
                      ExpandedPixel* out) {
  const Taps taps(height, new_height);
  // A destination row reads only its few tap rows, which stay in the cache
  // while the row is made.
  for (int32_t i = 0; i < new_height; ++i) {
    const ExpandedPixel* first = image + std::ptrdiff_t{taps.first[i]} * width;
    const long double* w = taps.weight + taps.offset[i];
    ExpandedPixel* target = out + std::ptrdiff_t{i} * width;
    for (int32_t x = 0; x < width; ++x) target[x] = filtered(first + x, width, w, taps.count[i]);
  }
}

}  // namespace board
