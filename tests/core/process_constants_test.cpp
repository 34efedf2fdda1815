/*
 * Checks the values the run-time prepares at start: a random seed computed from time fields, a
 * factorial table that the test builds before reading it and, on x86, the x87 control word.
 */
#include "core/process_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace core;

namespace {

TEST(RandomSeed, FollowsTheTimeFormula) {
  EXPECT_EQ(random_seed(1, 0, 0, 0), 2963141910u);
  // (59 * 2567 + 59 * 137 + 999) * 486875 - 31 * 1331825386, modulo 2^32.
  uint64_t time = 59 * 2567 + 59 * 137 + 999;
  // The sum is 160535, and the 64-bit result 36873891159 loses eight multiples of 2^32, leaving
  // 2514152791.
  uint32_t expected = static_cast<uint32_t>(time * 486875 - 31ull * 1331825386ull);
  EXPECT_EQ(random_seed(31, 59, 59, 999), expected);
}

TEST(Factorials, RunFromOneToInfinity) {
  build_factorials();
  EXPECT_EQ(g_factorials[0], 1.0);
  EXPECT_EQ(g_factorials[1], 1.0);
  EXPECT_EQ(g_factorials[20], 2432902008176640000.0);
  EXPECT_NEAR(g_factorials[170] / 7.257415615307994e306, 1.0, 1e-15);
  EXPECT_TRUE(std::isfinite(g_factorials[170]));
  EXPECT_TRUE(std::isinf(g_factorials[171]) && g_factorials[171] > 0);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(FloatingPointMode, SetsExtendedPrecisionAndNearestKeepingOtherBits) {
  uint16_t saved = x87_control_word();
  // 24-bit precision, rounding up, one exception unmasked (bit 0 clear).
  set_x87_control_word(0x087E);
  // Precision bits 8-9 go from 00 to 11 and rounding bits 10-11 from 10 to 00.
  set_floating_point_mode();
  EXPECT_EQ(x87_control_word(), 0x037E);
  set_x87_control_word(saved);
}
#endif

}  // namespace
