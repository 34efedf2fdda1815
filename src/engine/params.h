// Conversions from numbers to the integers the run-time works with.
//
// Every handler that needs an integer from a numeric parameter goes through
// one of the *_param functions: each runs the next parameter item, rounds its
// extended result to a double (the value as a program would store it) and
// converts that. The to_* functions are the conversions alone, for numbers
// that are already at hand.
//
// Integer conversions follow the x87 unit: rounding is to nearest with ties
// to even, scaled values are rounded from the extended product without an
// intermediate double, and a value that does not fit the target (including
// not-a-number) becomes the integer-indefinite value, -2147483648 for 32 bits.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/exec.h"
#include "values/date_time.h"

namespace engine {

constexpr int32_t kIntegerIndefinite = INT32_MIN;

// Stored numbers to 32-bit integers; out of range: kIntegerIndefinite.
inline int32_t round_to_int(double value);  // to nearest, ties to even
int32_t trunc_to_int(double value);         // toward zero
int32_t ceil_to_int(double value);          // toward plus infinity
int32_t floor_to_int(double value);         // toward minus infinity

// An extended value rounded to nearest (ties to even) into 32 bits.
int32_t round_extended_to_int(long double value);

// Rounded to nearest into 64 bits, of which the low 32 are kept: the value
// modulo 2^32. Beyond the 64-bit range (and not-a-number) the 64-bit
// indefinite value leaves 0.
uint32_t to_bits(double value);

// Truncated toward zero into 64 bits, the low 32 bits read as signed: values
// in the 32-bit range give their integer part, larger ones wrap modulo 2^32.
int32_t to_wrapped_int(long double value);

// Board coordinates: 1/32 of an icon cell.
int32_t to_coord(double cells);
// Board drawing sizes: 1/64 of an icon cell.
int32_t to_coord64(double cells);
// Seconds to milliseconds.
int32_t to_ms(double seconds);
// Seconds to nominal timer ticks of 55 ms (engine::kTicksPerSecond a second).
int32_t to_ticks(double seconds);
// A colour component given from 0 to 1 as a byte; clamped to 0 ... 255.
uint8_t to_colour_part(double fraction);

// The commonest conversion, inline: the SSE conversion rounds in the mode
// start-up sets for both units, to nearest with ties to even, and gives the
// 64-bit indefinite value, outside the 32-bit range, for not-a-number and
// for values beyond the 64-bit range.
inline int32_t round_to_int(double value) {
#if defined(__SSE2__)
  int64_t integral = _mm_cvtsd_si64(_mm_set_sd(value));
  if (integral < INT32_MIN || integral > INT32_MAX) return kIntegerIndefinite;
  return static_cast<int32_t>(integral);
#else
  return round_extended_to_int(value);
#endif
}

// Parameter conversions: the next parameter item, converted.
inline int32_t int_param() { return round_to_int(double_param()); }
inline uint32_t bits_param() { return to_bits(double_param()); }
inline int32_t coord_param() { return to_coord(double_param()); }
inline int32_t coord64_param() { return to_coord64(double_param()); }
inline int32_t ms_param() { return to_ms(double_param()); }
inline int32_t tick_param() { return to_ticks(double_param()); }
inline uint8_t colour_part_param() { return to_colour_part(double_param()); }
// A date-time value as a file time (values/date_time.h).
inline uint64_t filetime_param() { return values::to_filetime(double_param()); }

}  // namespace engine
