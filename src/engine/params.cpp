#include "engine/params.h"

#include <cmath>

namespace engine {

namespace {

constexpr long double kInt32Low = -2147483648.0L;
constexpr long double kInt32High = 2147483647.0L;
constexpr long double kInt64Limit = 9223372036854775808.0L;  // 2^63

// An integral value into 32 bits, or the indefinite value when it does not
// fit; the comparisons are false for not-a-number.
int32_t integral_to_int(long double integral) {
  if (!(integral >= kInt32Low && integral <= kInt32High)) return kIntegerIndefinite;
  return static_cast<int32_t>(integral);
}

// An integral value into 64 bits; the 64-bit indefinite value when it does
// not fit.
int64_t integral_to_int64(long double integral) {
  if (!(integral >= -kInt64Limit && integral < kInt64Limit)) return INT64_MIN;
  return static_cast<int64_t>(integral);
}

}  // namespace

int32_t trunc_to_int(double value) { return integral_to_int(std::trunc(value)); }
int32_t ceil_to_int(double value) { return integral_to_int(std::ceil(value)); }
int32_t floor_to_int(double value) { return integral_to_int(std::floor(value)); }

// std::nearbyint rounds in the current mode, which start-up sets to nearest
// with ties to even.
int32_t round_extended_to_int(long double value) { return integral_to_int(std::nearbyint(value)); }

uint32_t to_bits(double value) {
  return static_cast<uint32_t>(integral_to_int64(std::nearbyint(static_cast<long double>(value))));
}

int32_t to_wrapped_int(long double value) {
  return static_cast<int32_t>(static_cast<uint32_t>(integral_to_int64(std::trunc(value))));
}

// The scaled conversions multiply in extended precision and round the
// product as it stands, as the x87 unit does when it converts a product
// still held in a register.
int32_t to_coord(double cells) { return round_extended_to_int(cells * 32.0L); }
int32_t to_coord64(double cells) { return round_extended_to_int(cells * 64.0L); }
int32_t to_ms(double seconds) { return round_extended_to_int(seconds * 1000.0L); }
int32_t to_ticks(double seconds) { return round_extended_to_int(seconds * kTicksPerSecond); }

uint8_t to_colour_part(double fraction) {
  long double part = std::nearbyint(fraction * 255.0L);
  if (part > 255.0L) return 255;
  if (part >= 0.0L) return static_cast<uint8_t>(part);
  return 0;  // negative or not-a-number
}

}  // namespace engine
