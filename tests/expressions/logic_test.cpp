// Logic operators and comparisons, compiled and run inside programs.
#include "expressions/logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/icon.h"
#include "board/map.h"
#include "board/sprite.h"
#include "expression_fixture.h"
#include "expressions/domain_entries.h"
#include "expressions/domain_fixture.h"
#include "values/language.h"

using namespace values;
using namespace engine;
using namespace expressions;
using namespace board;

namespace {

using expression::Evaluation;
using expression::I;
using expression::Item;
using expression::num;

constexpr int32_t kEqual = 29, kNotEqual = 30, kAtLeast = 31, kAtMost = 32, kGreater = 33,
                  kLess = 34, kAnd = 35, kOr = 36, kXor = 37, kNot = 38, kTextEq = 239,
                  kTextGt = 288, kIconEq = 240, kMapEq = 643, kSpriteEq = 645;

Item t() { return I(engine::kTrueId); }
Item f() { return I(engine::kFalseId); }

// A logic operand that counts its runs.
Item probed(Item logic) { return I(expression::kLogicProbe, {std::move(logic)}); }

// ---- Logic operators -------------------------------------------------------

TEST(LogicOperators, Truth) {
  struct Case {
    const char* what;
    int32_t op;
    std::vector<bool> operands;
    bool expected;
  } cases[] = {
      {"and T T", kAnd, {true, true}, true},
      {"and T F", kAnd, {true, false}, false},
      {"and T T F", kAnd, {true, true, false}, false},
      {"and single F", kAnd, {false}, false},
      {"and single T", kAnd, {true}, true},
      {"or F F", kOr, {false, false}, false},
      {"or F F T", kOr, {false, false, true}, true},
      {"or single T", kOr, {true}, true},
      {"xor T T T", kXor, {true, true, true}, true},
      {"xor T T", kXor, {true, true}, false},
      {"xor F T F", kXor, {false, true, false}, true},
      {"xor single F", kXor, {false}, false},
      {"not T", kNot, {true}, false},
      {"not F", kNot, {false}, true},
  };
  for (const Case& c : cases) {
    Evaluation e;
    std::vector<Item> operands;
    for (bool b : c.operands) operands.push_back(b ? t() : f());
    EXPECT_EQ(e.logic(I(c.op, std::move(operands))), c.expected) << c.what;
  }
}

// The operator under test is the first operand of an xor, whose second
// operand (a probe) must still run after the jump: the operator has to
// leave the execution pointer just after its own operands.
Item followed_by_probe(Item tested) { return I(kXor, {std::move(tested), probed(f())}); }

// and and or stop at the deciding operand and jump over the rest; xor
// evaluates everything.
TEST(LogicOperators, ShortCircuitJumpsOverTheRest) {
  struct Case {
    const char* what;
    int32_t op;
    std::vector<bool> operands;  // each one probed
    bool expected;
    int runs;
  } cases[] = {
      {"and stops at false", kAnd, {false, true, true}, false, 1},
      {"and stops at the second", kAnd, {true, false, true}, false, 2},
      {"and runs all when true", kAnd, {true, true, true}, true, 3},
      {"or stops at true", kOr, {true, false, false}, true, 1},
      {"or runs all when false", kOr, {false, false, false}, false, 3},
      {"xor runs all", kXor, {true, true, true}, true, 3},
  };
  for (const Case& c : cases) {
    Evaluation e;
    std::vector<Item> operands;
    for (bool b : c.operands) operands.push_back(probed(b ? t() : f()));
    EXPECT_EQ(e.logic(followed_by_probe(I(c.op, std::move(operands)))), c.expected) << c.what;
    EXPECT_EQ(expression::g_probe_runs, c.runs + 1) << c.what;
  }
}

TEST(LogicOperators, ResultsAreZeroOrOne) {
  // A stored result feeds not, which relies on exactly 0 and 1.
  Evaluation e;
  EXPECT_TRUE(e.logic(I(kNot, {I(kAnd, {I(kOr, {f(), t()}), I(kXor, {t(), t()})})})));
}

TEST(LogicOperators, WithoutOperandsNothingIsCompiled) {
  Evaluation e;
  // The and has no operand: the or sees only its true operand.
  EXPECT_TRUE(e.logic(I(kOr, {I(kAnd), t()})));
}

// ---- Number comparisons ------------------------------------------------------

// Operands are number literals; "nan" stands for a variable holding
// not-a-number.
struct NumberCase {
  int32_t op;
  std::vector<const char*> operands;
  bool expected;
};

std::string describe(const NumberCase& c) {
  std::string s = identifier_name(c.op);
  for (const char* o : c.operands) s += std::string(" ") + o;
  return s;
}

bool compare(const NumberCase& c) {
  Evaluation e;
  e.program().global(fixture::Program::var(engine::kRealId, "nan", std::nan("")));
  std::vector<Item> operands;
  for (const char* o : c.operands)
    operands.push_back(std::string(o) == "nan" ? e.program().ref("nan") : num(o));
  return e.logic(I(c.op, std::move(operands)));
}

TEST(NumberComparisons, SingleOperandIsComparedWithZero) {
  const NumberCase cases[] = {
      {kEqual, {"0"}, true},    {kEqual, {"1"}, false},    {kEqual, {"nan"}, true},
      {kNotEqual, {"1"}, true}, {kNotEqual, {"0"}, false}, {kNotEqual, {"nan"}, false},
      {kAtLeast, {"0"}, true},  {kAtLeast, {"-1"}, false}, {kAtLeast, {"nan"}, false},
      {kAtMost, {"0"}, true},   {kAtMost, {"1"}, false},   {kAtMost, {"nan"}, true},
      {kGreater, {"1"}, true},  {kGreater, {"0"}, false},  {kGreater, {"nan"}, false},
      {kLess, {"-2"}, true},    {kLess, {"0"}, false},     {kLess, {"nan"}, true},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(compare(c), c.expected) << describe(c);
}

TEST(NumberComparisons, ChainsCompareNeighboursOrTheFirst) {
  const NumberCase cases[] = {
      {kLess, {"1", "2", "3"}, true},
      {kLess, {"1", "3", "2"}, false},
      {kLess, {"1", "1"}, false},
      {kAtMost, {"1", "1", "2"}, true},
      {kAtMost, {"2", "1"}, false},
      {kAtLeast, {"3", "3", "1"}, true},
      {kAtLeast, {"1", "2"}, false},
      {kGreater, {"3", "2", "1"}, true},
      {kGreater, {"3", "3"}, false},
      {kEqual, {"2", "2.0", "2"}, true},
      {kEqual, {"2", "2", "3"}, false},
      {kNotEqual, {"1", "2", "1"}, true},  // only neighbours are compared
      {kNotEqual, {"1", "1", "2"}, false},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(compare(c), c.expected) << describe(c);
}

TEST(NumberComparisons, NotANumberInChains) {
  const NumberCase cases[] = {
      // = compares every operand with the first; with not-a-number all count
      // as equal.
      {kEqual, {"1", "nan"}, true},
      {kEqual, {"nan", "1", "2"}, true},
      {kEqual, {"1", "nan", "2"}, false},
      {kNotEqual, {"1", "nan"}, false},
      {kAtLeast, {"3", "nan"}, false},
      {kGreater, {"3", "nan"}, false},
      // <= and < pass a comparison with not-a-number, which then becomes the
      // kept value.
      {kAtMost, {"nan", "5"}, true},
      {kLess, {"1", "nan", "0"}, true},
      {kLess, {"2", "1", "nan"}, false},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(compare(c), c.expected) << describe(c);
}

TEST(NumberComparisons, StopAtTheFirstFailure) {
  struct Case {
    int32_t op;
    std::vector<const char*> operands;  // each one probed
    bool expected;
    int runs;
  } cases[] = {
      {kLess, {"1", "3", "2", "9"}, false, 3},
      {kLess, {"1", "2", "3", "4"}, true, 4},
      {kEqual, {"1", "2", "1"}, false, 2},
      {kGreater, {"1", "2", "0"}, false, 2},
  };
  for (const Case& c : cases) {
    Evaluation e;
    std::vector<Item> operands;
    for (const char* o : c.operands) operands.push_back(I(expression::kNumberProbe, {num(o)}));
    EXPECT_EQ(e.logic(followed_by_probe(I(c.op, std::move(operands)))), c.expected)
        << identifier_name(c.op);
    EXPECT_EQ(expression::g_probe_runs, c.runs + 1) << identifier_name(c.op);
  }
}

// A number that only extended precision holds: one third, unrounded.
constexpr int32_t kExtendedThird = 57;  // a free identifier
long double extended_third() { return 1.0L / 3; }

// The kept value is a stored double; the later operand is compared as it
// was evaluated, in extended precision.
TEST(NumberComparisons, KeptValueIsADoubleLaterValueExtended) {
  static const engine::Translation kThird[] = {
      engine::leaf(kExtendedThird, ResultKind::kNumber, extended_third)};
  auto third = [] { return I(kExtendedThird); };
  struct Case {
    const char* what;
    int32_t op;
    bool stored_first;
    bool expected;
  } cases[] = {
      {"= third, third", kEqual, false, false},
      {"= third, stored third", kEqual, true, true},
      // The double nearest to a third lies below it, the extended value above.
      {"< stored third, third", kLess, true, true},
      {"> stored third, third", kGreater, true, false},
  };
  for (const Case& c : cases) {
    Evaluation e;
    engine::add_translations(kThird);
    e.program().global(fixture::Program::var(engine::kRealId, "stored", 1.0 / 3));
    Item operands[2] = {third(), third()};
    if (c.stored_first) operands[c.op == kEqual ? 1 : 0] = e.program().ref("stored");
    EXPECT_EQ(e.logic(I(c.op, {std::move(operands[0]), std::move(operands[1])})), c.expected)
        << c.what;
  }
}

// ---- Text comparisons --------------------------------------------------------

struct TextCase {
  int32_t op;
  std::vector<std::string> operands;
  bool expected;
};

bool compare(const TextCase& c) {
  Evaluation e;
  std::vector<Item> operands;
  for (const std::string& o : c.operands) operands.push_back(e.literal(o));
  return e.logic(I(c.op, std::move(operands)));
}

std::string describe(const TextCase& c) {
  std::string s = identifier_name(c.op);
  for (const std::string& o : c.operands) s += " \"" + o + "\"";
  return s;
}

class TextComparisons : public ::testing::Test {
 protected:
  void SetUp() override { select_language(kEnglishRow); }
  void TearDown() override { select_language(kEnglishRow); }
};

TEST_F(TextComparisons, EqualityIsByteExact) {
  const TextCase cases[] = {
      {kTextEq, {"ab", "ab"}, true},
      {kTextEq, {"ab", "AB"}, false},
      {kTextEq, {"ab", "ab "}, false},
      {kTextEq, {""}, true},
      {kTextEq, {"a"}, false},
      {kTextEq, {"ab", "ab", "ab"}, true},
      {kTextEq, {"ab", "ab", "ac"}, false},
      {kTextEq, {"", ""}, true},
  };
  for (const TextCase& c : cases) EXPECT_EQ(compare(c), c.expected) << describe(c);
}

TEST_F(TextComparisons, GreaterMeansStrictlyDescending) {
  const TextCase cases[] = {
      {kTextGt, {"b", "a"}, true},
      {kTextGt, {"a", "b"}, false},
      {kTextGt, {"b", "b"}, false},
      {kTextGt, {"b"}, true},
      {kTextGt, {""}, false},
      {kTextGt, {"ab", "a"}, true},
      {kTextGt, {"c", "b", "a"}, true},
      {kTextGt, {"c", "a", "b"}, false},
      {kTextGt, {"c", "b", "b"}, false},
  };
  for (const TextCase& c : cases) EXPECT_EQ(compare(c), c.expected) << describe(c);
}

// Ordering is by characters in the current code page, not by bytes: the
// same two bytes sort differently in 1250 and 1252.
TEST_F(TextComparisons, OrderFollowsTheCodePage) {
  struct Case {
    int32_t code_page;
    const char* earlier;
    const char* later;
    bool descending;
  } cases[] = {
      {1252, "\x8A", "\xC0", true},   // Š after À, although its byte is lower
      {1250, "\x8A", "\xC0", true},   // Š after Ŕ
      {1252, "\xB3", "\xE3", false},  // superscript three before ã
      {1250, "\xB3", "\xE3", true},   // ł after ă
  };
  for (const Case& c : cases) {
    g_language.code_page = c.code_page;
    EXPECT_EQ(compare(TextCase{kTextGt, {c.earlier, c.later}, c.descending}), c.descending)
        << c.code_page << " " << c.earlier;
  }
}

TEST_F(TextComparisons, StopAtTheFirstFailure) {
  Evaluation e;
  std::vector<Item> operands;
  for (const char* o : {"a", "b", "c"})
    operands.push_back(I(expression::kTextProbe, {e.literal(o)}));
  EXPECT_FALSE(e.logic(followed_by_probe(I(kTextGt, std::move(operands)))));
  EXPECT_EQ(expression::g_probe_runs, 2 + 1);
}

// ---- Mixed kinds -------------------------------------------------------------

// An operand that cannot supply the operator's kind is not compiled and
// takes no part: it is neither converted nor counted as a default value.
TEST(MixedKinds, OperandsOfAnotherKindAreLeftOut) {
  struct Case {
    const char* what;
    int32_t op;
    std::vector<const char*> operands;  // "'...'" a text literal, else a number
    bool expected;
  } cases[] = {
      {"= 1 'x' 1", kEqual, {"1", "'x'", "1"}, true},  // not 1 = 0 = 1
      {"< 1 'x' 2", kLess, {"1", "'x'", "2"}, true},
      {"text_eq '' 7", kTextEq, {"''", "7"}, true},  // not "" = "7"
      {"text_gt 'b' 7 'a'", kTextGt, {"'b'", "7", "'a'"}, true},
      {"and T 0", kAnd, {"true", "0"}, true},  // not true and false
      {"or 1 F", kOr, {"1", "false"}, false},
  };
  for (const Case& c : cases) {
    Evaluation e;
    std::vector<Item> operands;
    for (std::string o : c.operands) {
      if (o == "true" || o == "false")
        operands.push_back(o == "true" ? t() : f());
      else if (o.front() == '\'')
        operands.push_back(e.literal(o.substr(1, o.size() - 2)));
      else
        operands.push_back(num(o.c_str()));
    }
    EXPECT_EQ(e.logic(I(c.op, std::move(operands))), c.expected) << c.what;
  }
}

// ---- Identity of handles ----------------------------------------------------

TEST(IdentityComparisons, SameBlockNotSameContent) {
  Evaluation e;
  fixture::Program& p = e.program();
  Icon first = icon_new();
  Icon second = icon_new();  // alike in every pixel, but another block
  e.handle_var("a", engine::kIconVariableId, g_icons, first);
  e.handle_var("a too", engine::kIconVariableId, g_icons, first);
  e.handle_var("b", engine::kIconVariableId, g_icons, second);
  e.handle_var("none", engine::kIconVariableId, g_icons, IconBlock::empty_block());
  ValueTraits<Icon>::release(first);
  ValueTraits<Icon>::release(second);
  p.global(fixture::Program::var(engine::kLogicId, "same"));
  p.global(fixture::Program::var(engine::kLogicId, "different"));
  p.global(fixture::Program::var(engine::kLogicId, "three"));
  p.global(fixture::Program::var(engine::kLogicId, "empty"));
  p.global(fixture::Program::var(engine::kLogicId, "not empty"));
  p.function("main", {}, {});
  p.body("main", {
                     p.set("same", I(kIconEq, {p.ref("a"), p.ref("a too")})),
                     p.set("different", I(kIconEq, {p.ref("a"), p.ref("b")})),
                     p.set("three", I(kIconEq, {p.ref("a"), p.ref("a too"), p.ref("b")})),
                     p.set("empty", I(kIconEq, {p.ref("none")})),
                     p.set("not empty", I(kIconEq, {p.ref("a")})),
                 });
  p.compile();
  p.run();
  auto logic = [&](const char* label) {
    return g_logic.get(p.global_section().info[p.index_of(label)].data_index);
  };
  EXPECT_EQ(logic("same"), 1);
  EXPECT_EQ(logic("different"), 0);
  EXPECT_EQ(logic("three"), 0);
  EXPECT_EQ(logic("empty"), 1);
  EXPECT_EQ(logic("not empty"), 0);
}

TEST(IdentityComparisons, SpritesCompareByTheirData) {
  SpriteData* shared = sprite_data_new(1, 1);
  Sprite one = sprite_new(shared);
  Sprite two = sprite_new(shared);
  two.visible = !one.visible;  // the records differ, the data is the same
  Sprite other = sprite_new(sprite_data_new(1, 1));
  struct Case {
    const char* what;
    std::vector<Sprite> operands;
    bool expected;
  } cases[] = {
      {"records over one data block", {one, two}, true},
      {"another data block", {one, other}, false},
      {"the empty sprite", {ValueTraits<Sprite>::empty()}, true},
      {"a sprite with data", {one}, false},
  };
  for (const Case& c : cases) {
    Evaluation e;
    std::vector<Item> operands;
    int n = 0;
    for (const Sprite& s : c.operands)
      operands.push_back(e.handle_var("s" + std::to_string(n++), engine::kSpriteId, g_sprites, s));
    EXPECT_EQ(e.logic(I(kSpriteEq, std::move(operands))), c.expected) << c.what;
  }
  ValueTraits<Sprite>::release(one);  // the creation reference of shared
  ValueTraits<Sprite>::release(other);
}

TEST(IdentityComparisons, MapsCompareByBlock) {
  Map map = map_new(2, 2, IconBlock::empty_block());
  Evaluation e;
  Item a = e.handle_var("a", engine::kMapId, g_maps, map);
  Item b = e.handle_var("b", engine::kMapId, g_maps, map);
  ValueTraits<Map>::release(map);
  EXPECT_TRUE(e.logic(I(kMapEq, {std::move(a), std::move(b)})));
}

// ---- Domain members ------------------------------------------------------------

// Every domain entry is a logic function of the vocabulary, takes its named
// parameters in the vocabulary's slot order, and stays unregistered (so that
// it compiles to nothing) until its domain supplies the handler.
TEST(LogicDomain, EntriesMatchTheVocabularyAndWaitForTheirHandlers) {
  domain::expect_declared_entries_match_vocabulary(ResultKind::kLogic);
  EXPECT_EQ(declared_entry(35, ResultKind::kLogic), nullptr);  // and is generic
}

}  // namespace
