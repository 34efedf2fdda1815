// The calling protocol: constants, sequences and skips, run on hand-built
// code arrays.
#include "engine/exec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/compiler.h"

namespace {

TEST(NumberConstant, ReturnsExactlyTheStoredDouble) {
  for (double v : {1.0 / 3.0, -0.0, 1e308, 5e-324, 0.1 + 0.2}) {
    engine::code_count = 0;
    engine::code_append_number(v);
    engine::SavedEp saved;
    engine::ep = engine::code;
    double back = static_cast<double>(engine::run_number());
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
  engine::run_flags |= engine::stop_break;
}

// A run_sequence of five commands whose third sets stop_break: the fourth
// and fifth do not run and the pointer ends after the sequence.
TEST(RunSequence, FlagSkipsRemainingCommandsToTheEnd) {
  engine::code_count = 0;
  int32_t header = engine::code_append(engine::run_sequence, 4);
  engine::code_append(mark<0>);
  engine::code_append(mark<1>);
  engine::code_append(mark_break);
  engine::code_append(mark<3>);
  engine::code_append(mark<4>);
  for (int32_t i = 1; i <= 5; ++i) engine::code_at(header + i).skip = 6 - i;
  engine::code_append(engine::no_operation);  // the item after the sequence
  for (int& r : g_ran) r = 0;
  engine::reset_run_state();
  engine::ExecItem* end = engine::run_command_at(engine::code + header);
  EXPECT_EQ(g_ran[0] + g_ran[1] + g_ran[2], 3);
  EXPECT_EQ(g_ran[3] + g_ran[4], 0);
  EXPECT_EQ(end, engine::code + header + 6);
  engine::reset_run_state();
}

TEST(RunSingle, JumpsOverItsCommandWhenAFlagIsSet) {
  engine::code_count = 0;
  int32_t header = engine::code_append(engine::run_single);
  engine::code_append(mark<0>);
  engine::code_at(header + 1).skip = 1;
  g_ran[0] = 0;
  engine::reset_run_state();
  engine::run_flags = engine::stop_return;
  engine::ExecItem* end = engine::run_command_at(engine::code + header);
  EXPECT_EQ(g_ran[0], 0);
  EXPECT_EQ(end, engine::code + 2);
  engine::reset_run_state();
}

TEST(SplitDouble, LowWordInData1) {
  int32_t d1, d2;
  engine::split_double(1.0, d1, d2);  // 0x3FF0000000000000
  EXPECT_EQ(d1, 0);
  EXPECT_EQ(static_cast<uint32_t>(d2), 0x3FF00000u);
  EXPECT_EQ(engine::join_double(d1, d2), 1.0);
}

}  // namespace
