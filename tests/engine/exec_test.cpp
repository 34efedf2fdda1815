// The calling protocol: conversions, constants, sequences and skips, run on
// hand-built code arrays.
#include "engine/exec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/compiler.h"
#include "engine/params.h"

namespace {

TEST(ParamConversions, IntParamRoundsToNearestEvenAndFlagsOverflow) {
  struct Case {
    double value;
    int32_t expected;
  };
  const Case cases[] = {{2.5, 2},
                        {3.5, 4},
                        {-2.5, -2},
                        {-0.5, 0},
                        {2147483647.0, 2147483647},
                        {2147483647.5, INT32_MIN},
                        {-2147483648.0, INT32_MIN},
                        {-2147483649.0, INT32_MIN},
                        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
                        {std::numeric_limits<double>::infinity(), INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(round_to_int(c.value), c.expected) << c.value;
}

// One number_constant item followed by a reader.
int32_t ticks_of(double seconds) {
  exec::code_count = 0;
  compiler::append_number(seconds);
  exec::ep = exec::code;
  int32_t ticks = tick_param();
  EXPECT_EQ(exec::ep, exec::code + 1);
  return ticks;
}

TEST(ParamConversions, TickParamCountsNominalTicks) {
  EXPECT_EQ(ticks_of(1), 18);
  EXPECT_EQ(ticks_of(0.05), 1);
  EXPECT_EQ(ticks_of(0.02), 0);
  EXPECT_EQ(ticks_of(0.03), 1);
  EXPECT_EQ(ticks_of(-1), -18);
}

TEST(NumberConstant, ReturnsExactlyTheStoredDouble) {
  for (double v : {1.0 / 3.0, -0.0, 1e308, 5e-324, 0.1 + 0.2}) {
    exec::code_count = 0;
    compiler::append_number(v);
    exec::ep = exec::code;
    double back = static_cast<double>(exec::run_number());
    EXPECT_EQ(std::signbit(back), std::signbit(v));
    EXPECT_EQ(back, v);
  }
}

int g_ran[5];
template <int N>
void mark() {
  ++g_ran[N];
}
void mark_break() {
  ++g_ran[2];
  exec::run_flags |= exec::stop_break;
}

// A run_sequence of five commands whose third sets stop_break: the fourth
// and fifth do not run and the pointer ends after the sequence.
TEST(RunSequence, FlagSkipsRemainingCommandsToTheEnd) {
  exec::code_count = 0;
  int32_t header = compiler::append(exec::run_sequence, 4);
  compiler::append(mark<0>);
  compiler::append(mark<1>);
  compiler::append(mark_break);
  compiler::append(mark<3>);
  compiler::append(mark<4>);
  for (int32_t i = 1; i <= 5; ++i) compiler::code_at(header + i).skip = 6 - i;
  compiler::append(exec::no_operation);  // the item after the sequence
  for (int& r : g_ran) r = 0;
  exec::reset_run_state();
  exec::run_command_at(exec::code + header);
  EXPECT_EQ(g_ran[0] + g_ran[1] + g_ran[2], 3);
  EXPECT_EQ(g_ran[3] + g_ran[4], 0);
  EXPECT_EQ(exec::ep, exec::code + header + 6);
  exec::reset_run_state();
}

TEST(RunSingle, JumpsOverItsCommandWhenAFlagIsSet) {
  exec::code_count = 0;
  int32_t header = compiler::append(exec::run_single);
  compiler::append(mark<0>);
  compiler::code_at(header + 1).skip = 1;
  g_ran[0] = 0;
  exec::reset_run_state();
  exec::run_flags = exec::stop_return;
  exec::run_command_at(exec::code + header);
  EXPECT_EQ(g_ran[0], 0);
  EXPECT_EQ(exec::ep, exec::code + 2);
  exec::reset_run_state();
}

TEST(SplitDouble, LowWordInData1) {
  int32_t d1, d2;
  exec::split_double(1.0, d1, d2);  // 0x3FF0000000000000
  EXPECT_EQ(d1, 0);
  EXPECT_EQ(static_cast<uint32_t>(d2), 0x3FF00000u);
  EXPECT_EQ(exec::join_double(d1, d2), 1.0);
}

}  // namespace
