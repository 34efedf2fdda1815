// Process-wide values prepared once at start-up and read by the rest of the
// run-time: random seed, floating-point mode, factorial table.
#pragma once

#include <cstdint>

namespace core {

// The random generator's starting value.
extern uint32_t g_random_seed;

// Factorials 0! to 171!: 170! is the largest finite double, 171! is infinity.
constexpr int kFactorialCount = 172;
extern double g_factorials[kFactorialCount];

// The seed of a local time: (minute * 2567 + second * 137 + milliseconds) *
// 486875 - day * 1331825386, modulo 2^32.
uint32_t random_seed(int32_t day, int32_t minute, int32_t second, int32_t milliseconds);

// The seed of the current local time.
uint32_t random_seed_now();

void build_factorials();

// x87 precision to a 64-bit mantissa and rounding to nearest-even, leaving the
// other control bits; SSE rounding to nearest as well.
void set_floating_point_mode();

#if defined(__x86_64__) || defined(__i386__)
uint16_t x87_control_word();
void set_x87_control_word(uint16_t word);
#endif

}  // namespace core
