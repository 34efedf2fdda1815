// Numeric functions: the arithmetic operators, mathematics on the x87 unit,
// the random generator, bit operations and numbers read from texts.
//
// Numbers are evaluated in extended precision (long double, the x87 format
// on x86-64) under the control word start-up sets: 64-bit precision, round
// to nearest. Operators of several operands keep each partial result as a
// double. No function reports an error: domain errors give not-a-number,
// divisions and logarithms of zero give infinities.
#pragma once

#include <cstdint>

namespace expressions {

// The random generator: a 32-bit linear congruential sequence. Start-up
// seeds it once; random_step advances it and gives the new state as a
// fraction in [0, 1).
void random_set_seed(uint32_t seed);
uint32_t random_state();
long double random_step();

// Registers the numeric functions' translations. The numeric functions of
// other subjects (walkers, maps, files, windows ...) are their subjects'.
void register_numeric_translations();

}  // namespace expressions
