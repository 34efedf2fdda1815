// The random generator: state = state x 214013 + 2531011 modulo 2^32, read
// as a fraction of 2^32.
#include "expressions/numeric.h"
#include "expressions/numeric_functions.h"

namespace expressions {

namespace {

uint32_t g_state = 0;

constexpr long double kStateScale = 1.0L / 4294967296.0L;  // 2^-32

}  // namespace

void random_set_seed(uint32_t seed) { g_state = seed; }

uint32_t random_state() { return g_state; }

long double random_step() {
  g_state = g_state * 214013u + 2531011u;
  return g_state * kStateScale;
}

long double numeric_random_unit() { return random_step(); }

// The range is evaluated before the generator advances, so a range that
// itself draws random numbers sees the earlier state.
long double numeric_random_scaled() {
  long double range = engine::run_number();
  return range * random_step();
}

}  // namespace expressions
