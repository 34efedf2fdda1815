// The loader passes and the compiler's building blocks, on item arrays built
// in memory.
#include "engine/compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "scoped_translations.h"
#include "values/number_text.h"

using namespace values;
using namespace engine;

namespace {

using fixture::I;
using fixture::num;
using fixture::Program;

double literal_of(fixture::Item literal) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.body("main", {p.set("x", std::move(literal))});
  p.compile();
  p.run();
  return p.number("x");
}

TEST(NumericLiteral, DigitsNameAndSign) {
  EXPECT_EQ(literal_of(num("1.5")), 1.5);
  EXPECT_EQ(literal_of(num("-")), -1.0);
  EXPECT_EQ(literal_of(num("-25E2")), -2500.0);
  // The digit 7 is identifier 24 and the digit 8 identifier 25.
  EXPECT_EQ(literal_of(num("78")), 78.0);
}

TEST(NumericLiteral, LongDigitRunsReadTheSameAtEveryLength) {
  // Literals of up to about 128 items are read from a buffer on the stack,
  // longer ones from an allocated one: both must give the same value.
  for (int zeros : {100, 120, 123, 124, 125, 126, 200, 1000}) {
    SCOPED_TRACE(zeros);
    EXPECT_EQ(literal_of(num("1." + std::string(zeros, '0') + "5")), 1.0);
    EXPECT_EQ(literal_of(num("-" + std::string(zeros, '0') + "25E-1")), -2.5);
  }
}

TEST(NumericLiteral, ReadsAsItsSpelledText) {
  // The digits are read as they come rather than from a text, and must give
  // exactly what the number reading of the spelled text gives: digit runs
  // past 64 bits, fractions that round, signs and points out of place.
  for (const char* spelled : {"0",
                              "7",
                              "-0",
                              "--5",
                              "---5",
                              "-.5",
                              "12.",
                              ".",
                              ".25",
                              "5-3",
                              "1.2.3",
                              "0.1",
                              "0.30000000000000004",
                              "3.14159265358979323846264338",
                              "123456789012345678901234567890",
                              "18446744073709551617",
                              "9007199254740993",
                              "-1-",
                              "1E5",
                              "1.5E-3",
                              "-2.5E",
                              "7E-"}) {
    SCOPED_TRACE(spelled);
    EXPECT_EQ(literal_of(num(spelled)), static_cast<double>(text_to_number(spelled)));
  }
}

TEST(NumericLiteral, WithoutDigitsReadsItsName) {
  Program p;
  Text name = text_from_chars("12");
  int32_t name_index = g_texts.add(name);
  text_release(name);
  fixture::Item literal = I(engine::kNumId);
  literal.name_index = name_index;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.body("main", {p.set("x", std::move(literal))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 12.0);
}

TEST(NumericLiteral, DisabledDigitsAreLeftOut) {
  fixture::Item literal = num("19");
  literal.children[1] = std::move(literal.children[1]).disabled();
  EXPECT_EQ(literal_of(std::move(literal)), 1.0);
}

TEST(DigitsOutsideNum, AreNumbers) {
  EXPECT_EQ(literal_of(I(24)), 7.0);
  EXPECT_EQ(literal_of(I(17)), 0.0);
}

TEST(Constants, MultiplesOfPiAreTheNearestDoubles) {
  EXPECT_EQ(literal_of(I(116)), 2.356194490192345);
  EXPECT_EQ(literal_of(I(118)), 3.9269908169872414);
  EXPECT_EQ(literal_of(I(119)), 4.71238898038469);
  EXPECT_EQ(literal_of(I(120)), 5.497787143782138);
  EXPECT_EQ(literal_of(I(633)), 6.283185307179586);
  EXPECT_EQ(literal_of(I(105)), 2.718281828459045);
  EXPECT_EQ(literal_of(I(737)), 4294967295.0);
  EXPECT_EQ(literal_of(I(635)), -1.0);
}

// The size and initial index and step of a global list.
ListDescriptor global_list_descriptor(const std::string& size, double index, double step) {
  Program p;
  fixture::Item l =
      I(engine::kListId,
        {I(engine::kListSizeId, {num(size)}), Program::setting(engine::kListIndexId, "i", index),
         Program::setting(engine::kListAutoId, "a", step), Program::var(engine::kRealId, "x", 7)});
  p.global(std::move(l));
  p.function("main", {}, {});
  p.compile();
  return g_lists.get(p.global_section().info[p.index_of("x")].list);
}

TEST(ListPass, SizeIsClampedAndRounded) {
  struct Case {
    const char* size;
    int32_t expected;
  };
  const Case cases[] = {{"0", 1}, {"-3", 1}, {"2000000", 1048576}, {"2.5", 3}, {"4", 4}};
  for (const Case& c : cases) EXPECT_EQ(global_list_descriptor(c.size, 0, 0).size, c.expected);
}

TEST(ListPass, InitialIndexAndStep) {
  EXPECT_EQ(global_list_descriptor("10", -1, 0).index, 9);
  EXPECT_EQ(global_list_descriptor("10", 23, 0).index, 3);
  EXPECT_EQ(global_list_descriptor("10", 2.5, 0).index, 3);  // half away from zero
  EXPECT_EQ(global_list_descriptor("10", 0, 2.5).step, 2);   // ties to even
  EXPECT_EQ(global_list_descriptor("10", 0, 3.5).step, 4);
}

TEST(ListPass, GlobalMembersGetElementRuns) {
  Program p;
  p.global(Program::list(4, {Program::var(engine::kRealId, "x", 7)}));
  p.function("main", {}, {});
  int32_t before = g_numbers.count;
  p.compile();
  EXPECT_EQ(g_numbers.count, before + 4);
  int32_t first = p.global_section().info[p.index_of("x")].data_index;
  EXPECT_EQ(first, before);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(g_numbers.get(first + i), 7.0);
}

TEST(TreePass, ParentsAndSizes) {
  Program p;
  p.function("main", {}, {});
  p.body("main",
         {I(engine::kIfId, {I(engine::kIfCondId, {I(engine::kTrueId)}), I(engine::kThenId)}),
          I(engine::kCommentId)});
  p.compile();
  const engine::ItemSection& s = p.program_section();
  ASSERT_EQ(s.count, 6);
  EXPECT_EQ(s.info[0].size, 6);
  EXPECT_EQ(s.info[1].size, 4);
  EXPECT_EQ(s.info[2].size, 2);
  EXPECT_EQ(s.info[3].parent, 2);
  EXPECT_EQ(s.info[4].parent, 1);
  EXPECT_EQ(s.info[5].parent, 0);
  EXPECT_EQ(s.info[0].parent, -1);
}

TEST(LocalOffsetPass, CountsFromTheTopPerKind) {
  Program p;
  p.function("main", {}, {});
  p.function(
      "f", {Program::var(engine::kRealId, "a"), Program::var(engine::kLogicId, "b")},
      {Program::var(engine::kRealId, "r")},
      {Program::list(3, {Program::var(engine::kRealId, "l")}), Program::var(engine::kRealId, "z")});
  p.compile();
  auto offset = [&](const char* label) {
    return p.local_section().info[p.index_of(label)].local_offset;
  };
  // Numbers from the end: z 1, l (3 elements) 4, r 5, a 6.
  EXPECT_EQ(offset("z"), 1);
  EXPECT_EQ(offset("l"), 4);
  EXPECT_EQ(offset("r"), 5);
  EXPECT_EQ(offset("a"), 6);
  EXPECT_EQ(offset("b"), 1);
  EXPECT_EQ(p.local_section().info[p.index_of("l")].list_number, 1);
}

TEST(CommandSequence, OnlyCommentsCompileToOneNoOperation) {
  Program p;
  p.function("main", {}, {});
  p.body("main", {I(engine::kCommentId), I(engine::kCommentId), I(999)});
  p.compile();
  ASSERT_GE(engine::code_count, 1);
  EXPECT_EQ(engine::code[0].handler, engine::any(engine::no_operation));
  // The main call follows at once.
  EXPECT_EQ(engine::main_call_index, 1);
}

// x = x * 10 + k for k = 1 .. 5, with 2 and 3 inside a group inside a group
// and 4 after a comment: the digits come out in the written order.
TEST(CommandSequence, NestedGroupsContributeTheirCommandsInPlace) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  auto step = [&](const char* k) {
    return p.set("x", I(fixture::kAdd, {I(fixture::kMul, {p.ref("x"), num("10")}), num(k)}));
  };
  p.body("main",
         {step("1"),
          I(engine::kGroupId, {I(engine::kGroupId, {step("2"), I(engine::kCommentId), step("3")})}),
          I(engine::kGroupId), I(engine::kCommentId), step("4"), I(engine::kGroupId, {step("5")})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 12345.0);
}

TEST(CompileProgram, WithoutAMainFunctionTheRunStartsAtZero) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  // LOCAL holds no definition, so the main call cannot be compiled.
  p.compile();
  EXPECT_EQ(engine::main_call_index, 0);
}

TEST(CompileProgram, CodeGrowingFarBeyondItsFirstSizeKeepsEveryItem) {
  // The code array is sized from the item count; a program that needs far
  // more (here: items appended after it) grows it and keeps what it holds.
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.body("main", {p.set("x", num("41.5"))});
  p.compile();
  const int32_t compiled = engine::code_size();
  std::vector<ExecItem> before(engine::code, engine::code + compiled);
  for (int32_t i = 0; i < 100000; ++i) engine::code_append(engine::no_operation, i, -i);
  ASSERT_EQ(engine::code_size(), compiled + 100000);
  for (int32_t i = 0; i < compiled; ++i) {
    EXPECT_EQ(engine::code[i].handler, before[i].handler);
    EXPECT_EQ(engine::code[i].data1, before[i].data1);
    EXPECT_EQ(engine::code[i].data2, before[i].data2);
  }
  for (int32_t i = 0; i < 100000; i += 997) EXPECT_EQ(engine::code[compiled + i].data1, i);
  EXPECT_EQ(engine::code[compiled + 99999].data2, -99999);
  p.run();
  EXPECT_EQ(p.number("x"), 41.5);
}

TEST(CompileRule, FailingRuleLeavesTheCodeArrayUnchanged) {
  Program p;
  p.function("main", {}, {}, {Program::var(engine::kRealId, "x")});
  // + without operands cannot be compiled; the assignment then fails and
  // the sequence contains nothing.
  p.body("main", {p.set("x", I(fixture::kAdd))});
  p.compile();
  EXPECT_EQ(engine::code[0].handler, engine::any(engine::no_operation));
  EXPECT_EQ(engine::main_call_index, 1);
}

// Compiles its first child, a call, then drops it and fails.
bool call_then_fail(int32_t index) {
  int32_t start = engine::code_size();
  engine::compile(ResultKind::kCommand, engine::tree_first_child(index));
  engine::code_truncate(start);
  return false;
}

TEST(CompileProgram, ACallDroppedWithItsRuleIsNotResolved) {
  // The dropped call and the call compiled next take the same code index;
  // only the one that stays is resolved, once.
  const engine::Translation failing =
      engine::custom(engine::kBreakId, ResultKind::kCommand, call_then_fail);
  fixture::ScopedTranslations scope({&failing, 1});
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.function("bump", {}, {});
  p.body("main", {I(engine::kBreakId, {p.call("bump")}), p.call("bump"), p.call("bump")});
  p.body("bump", {p.set("x", I(fixture::kAdd, {p.ref("x"), num("1")}))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 2.0);
}

}  // namespace
