// Small pieces of geometry that several shapes share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace board {

// A real number as an integer within low ... high; not-a-number gives low.
inline int64_t clamp_real(long double v, int64_t low, int64_t high) {
  if (!(v > low)) return low;
  if (!(v < high)) return high;
  return static_cast<int64_t>(v);
}

// The round dot of diameter w (pen dots from width 10, discs, balls): the
// offsets dx, dy from -floor((w - 1) / 2) to floor(w / 2) with
// (2dx)^2 + (2dy)^2 <= w^2.
struct RoundDot {
  int64_t w, low, high;

  explicit RoundDot(int64_t diameter)
      : w(diameter), low(-((diameter - 1) / 2)), high(diameter / 2) {}

  // The offsets dx of row dy (low <= dy <= high): left ... right.
  void row(int64_t dy, int64_t& left, int64_t& right) const {
    const int64_t room = w * w - 4 * dy * dy;
    int64_t a = static_cast<int64_t>(std::sqrt(static_cast<double>(room))) / 2;
    while (4 * (a + 1) * (a + 1) <= room) ++a;
    while (a > 0 && 4 * a * a > room) --a;
    left = std::max(-a, low);
    right = std::min(a, high);
  }
};

}  // namespace board
