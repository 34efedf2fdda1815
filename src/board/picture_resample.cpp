#include "board/picture_resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/memory.h"

namespace {

constexpr int kChannels = 5;  // blue, green, red, transparency, shadow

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
    first = mem::allocate_array<int32_t>(3 * std::ptrdiff_t{m});
    count = first + m;
    offset = count + m;
    // Each destination has at most 2 * radius + 1 taps and at most n.
    const long double per = std::min<long double>(2 * radius + 2, n);
    weight = mem::allocate_array<long double>(static_cast<std::ptrdiff_t>(per) * m);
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
    mem::free(first);
    mem::free(weight);
  }
  Taps(const Taps&) = delete;
  Taps& operator=(const Taps&) = delete;
};

uint8_t channel_byte(long double value) {
  const long double rounded = std::nearbyint(value);
  if (!(rounded > 0)) return 0;
  return rounded < 255 ? static_cast<uint8_t>(rounded) : 255;
}

// One destination pixel from its weighted channel sums. Transparent and
// shadow pixels have no colour, so a pixel made partly of them comes out too
// dark; the colour is raised by the square root of the share of colour lost.
ExpandedPixel finish(const long double (&sum)[kChannels]) {
  long double blue = sum[0], green = sum[1], red = sum[2];
  const long double covered = sum[3] + sum[4];
  if (covered > 0.0001L && covered < 254) {
    const long double raise = std::sqrt(1 / (1 - covered / 255));
    blue *= raise;
    green *= raise;
    red *= raise;
  }
  return {channel_byte(blue), channel_byte(green), channel_byte(red), channel_byte(sum[3]),
          channel_byte(sum[4])};
}

void accumulate(long double* sum, long double w, const ExpandedPixel& p) {
  sum[0] += w * p.blue;
  sum[1] += w * p.green;
  sum[2] += w * p.red;
  sum[3] += w * p.transparency;
  sum[4] += w * p.shadow;
}

}  // namespace

void resample_rows(const ExpandedPixel* image, int32_t width, int32_t height, int32_t new_width,
                   ExpandedPixel* out) {
  const Taps taps(width, new_width);
  for (int32_t y = 0; y < height; ++y) {
    const ExpandedPixel* row = image + std::ptrdiff_t{y} * width;
    ExpandedPixel* target = out + std::ptrdiff_t{y} * new_width;
    for (int32_t i = 0; i < new_width; ++i) {
      long double sum[kChannels] = {};
      const ExpandedPixel* source = row + taps.first[i];
      const long double* w = taps.weight + taps.offset[i];
      for (int32_t k = 0; k < taps.count[i]; ++k) accumulate(sum, w[k], source[k]);
      target[i] = finish(sum);
    }
  }
}

void resample_columns(const ExpandedPixel* image, int32_t width, int32_t height, int32_t new_height,
                      ExpandedPixel* out) {
  const Taps taps(height, new_height);
  // A whole destination row is summed at once, tap row by tap row, so the
  // source is read along its rows; each pixel still adds its taps in order.
  long double* sums = mem::allocate_array<long double>(kChannels * std::ptrdiff_t{width});
  for (int32_t i = 0; i < new_height; ++i) {
    std::fill(sums, sums + kChannels * std::ptrdiff_t{width}, 0.0L);
    const long double* w = taps.weight + taps.offset[i];
    for (int32_t k = 0; k < taps.count[i]; ++k) {
      const ExpandedPixel* row = image + std::ptrdiff_t{taps.first[i] + k} * width;
      for (int32_t x = 0; x < width; ++x) accumulate(sums + kChannels * x, w[k], row[x]);
    }
    ExpandedPixel* target = out + std::ptrdiff_t{i} * width;
    for (int32_t x = 0; x < width; ++x) {
      long double sum[kChannels];
      std::copy_n(sums + kChannels * x, kChannels, sum);
      target[x] = finish(sum);
    }
  }
  mem::free(sums);
}
