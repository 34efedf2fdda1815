// Rounding in the inner loops of the picture operations.
#pragma once

namespace board {

// The value rounded to an integer in the current rounding mode (nearest,
// ties to even, as start-up sets it), for |value| below 2^62. Adding and
// taking away 1.5 x 2^63 leaves no bits below the units in an extended
// number, so the sum is the value rounded once, in place; the library's
// rounding functions are calls that cost more than the loops around them.
inline long double round_in_place(long double value) {
  constexpr long double kRounder = 0x1.8p63L;
  return (value + kRounder) - kRounder;
}

}  // namespace board
