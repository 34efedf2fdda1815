// The numeric functions, compiled from small item trees by the real
// compiler and run as the engine runs them.
#include "expressions/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/translation_modules.h"
#include "core/process_constants.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/identifiers.h"
#include "engine/scoped_translations.h"
#include "engine/structural_ids.h"
#include "engine/variables.h"
#include "expressions/domain_fixture.h"
#include "expressions/numeric_functions.h"
#include "expressions/tree_fixture.h"
#include "values/text.h"

using namespace core;
using namespace values;
using namespace engine;
using namespace expressions;
using namespace app;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An identifier outside the vocabulary that stands for a text constant in
// the trees below, from the table of the test by data_index (the fixture's
// N gives number constants).
constexpr int32_t kTextConstant = 1001;

using tree::F;
using tree::g_number_constants;
using tree::N;
using tree::Node;

std::vector<std::string> g_text_constants;

void text_constant(Text& result) {
  Text t = text_from_chars(g_text_constants[engine::self().data1].c_str());
  text_assign(result, t);
  text_release(t);
}

bool text_constant_rule(int32_t item) {
  engine::code_append(text_constant, engine::tree_item(item).data_index);
  return true;
}

// Number variables holding a value of the constants' table: a new element
// of the number buffer, read as a global, or as a local relative to the
// buffer's top (nothing is pushed between compiling and running).
constexpr int32_t kGlobalNumber = 1002;
constexpr int32_t kLocalNumber = 1003;

bool global_number_rule(int32_t item) {
  int32_t element = g_numbers.add(g_number_constants[engine::tree_item(item).data_index]);
  engine::code_append(engine::global_number, element);
  return true;
}

bool local_number_rule(int32_t item) {
  int32_t element = g_numbers.add(g_number_constants[engine::tree_item(item).data_index]);
  engine::code_append(engine::local_number, g_numbers.count - element);
  return true;
}

// Number list elements: a new list whose elements hold the constant, the
// constant + 1, ... (g_next_list gives its descriptor: index 0, one element,
// no step unless a test sets it), read in the global form, or in the local
// form relative to the buffers' tops.
constexpr int32_t kGlobalElement = 1004;
constexpr int32_t kLocalElement = 1005;
ListDescriptor g_next_list{0, 1, 0, 0};

// The first element and the descriptor of a new list.
std::pair<int32_t, int32_t> add_list(int32_t item) {
  double value = g_number_constants[engine::tree_item(item).data_index];
  int32_t first = g_numbers.count;
  for (int32_t j = 0; j < g_next_list.size; ++j) g_numbers.add(value + j);
  return {first, g_lists.add(g_next_list)};
}

bool global_element_rule(int32_t item) {
  auto [first, list] = add_list(item);
  engine::code_append(engine::global_list_number, first, list);
  return true;
}

bool local_element_rule(int32_t item) {
  auto [first, list] = add_list(item);
  engine::code_append(engine::local_list_number, g_numbers.count - first, g_lists.count - list);
  return true;
}

const engine::Translation kTestConstants[] = {
    engine::custom(kTextConstant, ResultKind::kText, text_constant_rule),
    engine::custom(kGlobalNumber, ResultKind::kNumber, global_number_rule),
    engine::custom(kLocalNumber, ResultKind::kNumber, local_number_rule),
    engine::custom(kGlobalElement, ResultKind::kNumber, global_element_rule),
    engine::custom(kLocalElement, ResultKind::kNumber, local_element_rule),
};

Node T(const std::string& text) {
  g_text_constants.push_back(text);
  return {kTextConstant, {}, static_cast<int32_t>(g_text_constants.size() - 1)};
}
Node Fn(int32_t id, std::vector<double> operands) {
  Node n{id, {}};
  for (double v : operands) n.children.push_back(N(v));
  return n;
}

// A tree compiled as a number, with the test's constants.
struct Compiled : tree::Compiled {
  explicit Compiled(Node expression)
      : tree::Compiled(ResultKind::kNumber, std::move(expression), kTestConstants) {}
};

double evaluate(Node expression) {
  Compiled c(std::move(expression));
  EXPECT_TRUE(c.compiled());
  return c.compiled() ? c.run_number() : kNaN;
}

// Exact comparison that also matches not-a-number and the sign of zero.
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

std::string show(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

class NumericTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_floating_point_mode();
    build_factorials();
    register_builtin_translations();
  }
};

struct Case {
  int32_t id;
  std::vector<double> operands;
  double expected;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    double result = evaluate(Fn(c.id, c.operands));
    std::string operands;
    for (double v : c.operands) operands += show(v) + " ";
    EXPECT_TRUE(same(result, c.expected)) << "id " << c.id << " of " << operands << "gives "
                                          << show(result) << ", expected " << show(c.expected);
  }
}

TEST_F(NumericTest, StartUpSetsExtendedPrecisionAndRoundToNearest) {
  uint16_t word = x87_control_word();
  EXPECT_EQ(word & 0x0300, 0x0300);  // 64-bit mantissa
  EXPECT_EQ(word & 0x0C00, 0x0000);  // round to nearest
}

TEST_F(NumericTest, OperatorsFoldLeftToRightWithTheirSingleOperandForms) {
  expect_cases({
      {39, {1, 2, 3}, 6},
      {39, {-2.5}, -2.5},
      {40, {10, 3, 2}, 5},
      {40, {4}, -4},
      {41, {2, 3, 4}, 24},
      {41, {5}, 5},
      {89, {100, 7, 3}, 2},
      {89, {-7}, -7},
      {111, {2, 3, 2}, 64},
      {111, {9}, 9},
  });
}

TEST_F(NumericTest, PartialResultsAreStoredAsDoubles) {
  // 1e16 + 1 is halfway between two doubles and rounds back to 1e16 (ties
  // to even) before the second 1 is added; an extended sum would reach
  // 1e16 + 2.
  expect_cases({{39, {1e16, 1, 1}, 1e16}, {40, {1e16, -1, -1}, 1e16}});
}

// An operand in each shape: a constant, a global, a local, an operator with
// a double form (v * 1), a handler that returns doubles without one (v to
// the power 1), one that need not return doubles (the one-operand form of
// +, which forwards its child), and a list element in the global and in the
// local form.
constexpr int kShapes = 8;
// The shapes that give their value as a double.
bool gives_double(int shape) { return shape <= 3 || shape >= 6; }
Node operand(int shape, double v) {
  switch (shape) {
    case 0:
      return N(v);
    case 1:
      return Node{kGlobalNumber, {}, N(v).data_index};
    case 2:
      return Node{kLocalNumber, {}, N(v).data_index};
    case 3:
      return F(41, {N(v), N(1)});
    case 4:
      return F(111, {N(v), N(1)});
    case 5:
      return F(39, {N(v)});
    case 6:
      return Node{kGlobalElement, {}, N(v).data_index};
    default:
      return Node{kLocalElement, {}, N(v).data_index};
  }
}

// The handler of an operator item in its double form, run as a parent that
// takes the double form runs it; false when the item's handler has none.
bool run_double_form(tree::Compiled& c, double& result) {
  if (!engine::use_double_form(c.item(0))) return false;
  c.run([&] { result = engine::run_double(); });
  return true;
}

// The assignment forms of an operator item already in its double form, each
// run as a number assignment of the item to the number element target, by
// its global and its local form (engine::assignment_form); false when the
// double form has none. The element is compiled before the item, so that
// the local form's offset holds.
bool run_assignment_forms(tree::Compiled& c, int32_t target, double (&stored)[2]) {
  const engine::Form forms[] = {engine::kGlobal, engine::kLocal};
  for (int f = 0; f < 2; ++f) {
    AnyHandler handler = engine::assignment_form(c.item(0).handler, forms[f]);
    if (handler == nullptr) return false;
    int32_t data1 = forms[f] == engine::kGlobal ? target : g_numbers.count - target;
    std::vector<ExecItem> items{{handler, data1, 0, 0}};
    for (int32_t i = 0; i < c.items(); ++i) items.push_back(c.item(i));
    g_numbers.data[target] = 12345.0;  // no operand gives it
    {
      engine::SavedEp saved;
      engine::ep = items.data() + 1;
      engine::handler_as<engine::CommandHandler>(items.data())();
      const ExecItem* end = engine::ep;
      EXPECT_EQ(end, items.data() + items.size());
    }
    stored[f] = g_numbers.data[target];
  }
  return true;
}

// Values that expose rounding, ties, overflow, signed zeros and not-a-number.
const double kEdgeValues[] = {0.0, -0.0, 1.0, -1.5, 3.0, 1e16, 0.1, 1e308, -1e308, 5e-324,
                              0x1.fffffffffffffp-1, 1.0 + 0x1p-52,
                              // 1 + this is a tie only after rounding to extended
                              0x1.0000000000001p-53, 0x1p53, 0x1p53 - 1, -7.0, -0x1p63, 0x1p-1022,
                              kInf, -kInf, kNaN};

// The operators with double forms: +, -, *, mod, and / where the processor
// has the fused multiply-add that its test takes.
bool has_double_forms(int32_t id) {
  __builtin_cpu_init();
  return id == 39 || id == 40 || id == 41 || id == 89 ||
         (id == 42 && __builtin_cpu_supports("fma"));
}

// Two-operand operators get a handler specialised for the compiled shape of
// their operands (constant, global, local, anything else). Each shape pair
// must give exactly what the general folding handler gives on the same
// items, over values that expose rounding, ties, overflow and not-a-number.
TEST_F(NumericTest, TwoOperandFormsAgreeWithTheGeneralHandlerToTheBit) {
  struct Operator {
    int32_t id;
    NumberHandler group;
  };
  const Operator operators[] = {
      {39, expressions::numeric_add},       {40, expressions::numeric_subtract},
      {41, expressions::numeric_multiply},  {42, expressions::numeric_divide},
      {89, expressions::numeric_remainder}, {111, expressions::numeric_power},
  };
  auto expression = [](int32_t id, double a, double b, int shape) {
    return F(id, {operand(shape / kShapes, a), operand(shape % kShapes, b)});
  };
  for (const Operator& op : operators) {
    // The specialised handler, its unrounded twin (rounded by the caller as
    // an assignment does) and its double form, which parents that take a
    // double run where both operands are doubles: the sum, difference or
    // product computed in double where it is exact.
    struct Results {
      double special, unrounded, in_double, assigned[2];
      bool has_double_form, has_assignment_forms;
    };
    std::vector<Results> results;
    for (double a : kEdgeValues) {
      for (double b : kEdgeValues) {
        for (int shape = 0; shape < kShapes * kShapes; ++shape) {
          int32_t target = g_numbers.add(0.0);
          Compiled c(expression(op.id, a, b, shape));
          ASSERT_TRUE(c.compiled());
          ExecItem& header = c.item(0);
          EXPECT_NE(header.handler, engine::any(op.group));
          AnyHandler special_handler = header.handler;
          Results r{};
          r.special = c.run_number();
          AnyHandler twin = engine::unrounded_form(special_handler);
          ASSERT_NE(twin, nullptr);
          header.handler = twin;
          r.unrounded = c.run_number();
          header.handler = special_handler;
          r.has_double_form = run_double_form(c, r.in_double);
          EXPECT_EQ(r.has_double_form, has_double_forms(op.id) && gives_double(shape / kShapes) &&
                                           gives_double(shape % kShapes));
          // Every double form of an operator has its assignment forms.
          r.has_assignment_forms = r.has_double_form && run_assignment_forms(c, target, r.assigned);
          EXPECT_EQ(r.has_assignment_forms, r.has_double_form);
          results.push_back(r);
        }
      }
    }
    // The general handler on the same operands, compiled without the
    // refinement so that they stay as compiled on their own.
    fixture::WithoutRefinement general_only(op.id, ResultKind::kNumber);
    size_t n = 0;
    for (double a : kEdgeValues) {
      for (double b : kEdgeValues) {
        for (int shape = 0; shape < kShapes * kShapes; ++shape) {
          Compiled c(expression(op.id, a, b, shape));
          ASSERT_EQ(c.item(0).handler, engine::any(op.group));
          double general = c.run_number();
          const Results& r = results[n++];
          EXPECT_TRUE(same(r.special, general) && same(r.unrounded, general) &&
                      (!r.has_double_form || same(r.in_double, general)) &&
                      (!r.has_assignment_forms ||
                       (same(r.assigned[0], general) && same(r.assigned[1], general))))
              << "id " << op.id << " of " << show(a) << " and " << show(b) << " in shape " << shape
              << ": " << show(r.special) << ", unrounded " << show(r.unrounded) << ", in double "
              << (r.has_double_form ? show(r.in_double) : "-") << ", assigned "
              << (r.has_assignment_forms ? show(r.assigned[0]) + " " + show(r.assigned[1]) : "-")
              << ", expected " << show(general);
        }
      }
    }
  }
}

// The double forms of +, -, *, / and mod on random operands of the kinds
// where the double result is exact or just misses: integers on both sides of 2^53
// and of 2^63, integers on both sides of 2^26 and significands of 26 and 27
// bits scaled to where a product leaves the normal range,
// short significands at any scale, values one rounding step apart, and any
// bit pattern (subnormals, infinities, not-a-number among them).
TEST_F(NumericTest, DoubleFormsAgreeWithTheGeneralHandlerOnRandomOperands) {
  std::mt19937_64 random(53);
  auto any_operand = [&]() -> double {
    uint64_t bits = random();
    switch (bits % 6) {
      case 5: {
        // 2^26 - 2 .. 2^26 + 1 (a 27-bit integer), or such a significand
        // scaled to 2^512 or 2^-511, whose squares are near 2^1024 and 2^-1022.
        double integer = 0x1p26 + static_cast<double>(static_cast<int>(random() % 4) - 2);
        int scale = bits & 32 ? 0 : (bits & 64 ? 486 : -537);
        return std::ldexp(integer, scale) * (bits & 8 ? -1 : 1);
      }
      case 0:
        return static_cast<double>(static_cast<int64_t>(random() >> 9)) * (bits & 8 ? -1 : 1);
      case 4:
        // Small integers and the 64-bit boundary, for remainders.
        return bits & 32 ? static_cast<double>(static_cast<int64_t>(random() % 2001) - 1000)
                         : std::nextafter(0x1p63, bits & 8 ? 0.0 : kInf) * (bits & 16 ? -1 : 1);
      case 1:
        return std::ldexp(static_cast<double>(random() >> 38),
                          static_cast<int>(random() % 200) - 100);
      case 2:
        return std::nextafter(0x1p53, bits & 8 ? 0.0 : kInf) * (bits & 16 ? 0.5 : 1.0);
      default: {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
    }
  };
  std::vector<std::pair<double, double>> pairs;
  for (int i = 0; i < 3000; ++i) pairs.emplace_back(any_operand(), any_operand());
  // Quotients whose rounding to 64 bits lands on a midpoint between two
  // doubles or within two units of one, where the x87 path's two roundings
  // can differ from one: a double next to a midpoint m times a divisor b,
  // divided by b, lands within about 2^-53 of m, and about one in five
  // hundred of those as close as that (m next to a power of two among them).
  int near_midpoints = 0;
  for (int tries = 0; near_midpoints < 400 && tries < 10'000'000; ++tries) {
    uint64_t bits = random();
    double b = std::ldexp(static_cast<double>(random() >> 11 | 1ull << 52), -52);
    double q = bits & 1
                   ? std::ldexp(1.0, static_cast<int>(bits >> 1 & 7)) - (bits & 16 ? 0x1p-50 : 0)
                   : std::ldexp(static_cast<double>(random() >> 11 | 1ull << 52), -49);
    double neighbour = std::nextafter(q, bits & 32 ? kInf : 0.0);
    long double midpoint = (static_cast<long double>(q) + neighbour) / 2;
    double a = static_cast<double>(midpoint * b);
    long double quotient = static_cast<long double>(a) / b;
    uint64_t significand;
    std::memcpy(&significand, &quotient, sizeof significand);
    int32_t low = static_cast<int32_t>(significand & 0x7ff) - 0x400;
    if (low < -2 || low > 2) continue;
    int scale = static_cast<int>(random() % 480) - 240;
    pairs.emplace_back(std::ldexp(a, scale) * (bits & 128 ? -1 : 1),
                       std::ldexp(b, bits & 256 ? 0 : scale));
    ++near_midpoints;
  }
  ASSERT_EQ(near_midpoints, 400);
  // Quotients of integers, and operands at the edges of the range that the
  // quotient's test takes in double (2^-250 to 2^250).
  for (int i = 0; i < 300; ++i) {
    uint64_t bits = random();
    double edge = bits & 1 ? 0x1p250 : 0x1p-250;
    if (bits & 2) edge = std::nextafter(edge, bits & 4 ? kInf : 0.0);
    double other = static_cast<double>(static_cast<int64_t>(random() % 20001) - 10000);
    pairs.emplace_back(bits & 8 ? edge : other, bits & 8 ? other : edge);
    pairs.emplace_back(static_cast<double>(static_cast<int64_t>(random() % 100001)),
                       static_cast<double>(static_cast<int64_t>(random() % 19) - 9));
  }
  for (int32_t id : {39, 40, 41, 42, 89}) {
    if (!has_double_forms(id)) continue;
    std::vector<double> in_double, assigned;
    for (auto [a, b] : pairs) {
      int32_t target = g_numbers.add(0.0);
      Compiled c(F(id, {N(a), N(b)}));
      double result = 0, stored[2];
      ASSERT_TRUE(run_double_form(c, result));
      ASSERT_TRUE(run_assignment_forms(c, target, stored));
      in_double.push_back(result);
      assigned.push_back(stored[0]);
      assigned.push_back(stored[1]);
    }
    fixture::WithoutRefinement general_only(id, ResultKind::kNumber);
    for (size_t i = 0; i < pairs.size(); ++i) {
      auto [a, b] = pairs[i];
      double general = evaluate(F(id, {N(a), N(b)}));
      EXPECT_TRUE(same(in_double[i], general) && same(assigned[2 * i], general) &&
                  same(assigned[2 * i + 1], general))
          << "id " << id << " of " << show(a) << " and " << show(b) << ": in double "
          << show(in_double[i]) << ", assigned " << show(assigned[2 * i]) << " "
          << show(assigned[2 * i + 1]) << ", expected " << show(general);
    }
  }
}

// A list element operand that a two-operand handler reads in place gives
// the element at the list's index and advances the index as the element's
// own handler does: with no step, with steps that wrap past either end,
// and with an index outside the list's elements or the whole buffer.
TEST_F(NumericTest, ElementOperandsReadAndAdvanceTheirListAsTheirHandlerDoes) {
  const ListDescriptor lists[] = {{0, 3, 0, 0},       {1, 3, 1, 0}, {2, 3, 1, 0},  {0, 3, -1, 0},
                                  {2, 3, 2, 0},       {5, 3, 0, 0}, {-2, 3, 0, 0}, {2, 3, -7, 0},
                                  {1 << 30, 3, 1, 0}, {0, 1, 1, 0}};
  struct Reads {
    double first, second;
    int32_t index;
  };
  // Two runs of 100 + element + 0.5 in both orders, global and local form.
  auto reads = [](const ListDescriptor& list, int form, bool element_first, bool general) {
    g_next_list = list;
    Node element = operand(form, 100);
    Compiled c(element_first ? F(39, {std::move(element), N(0.5)})
                             : F(39, {N(0.5), std::move(element)}));
    g_next_list = {0, 1, 0, 0};
    EXPECT_TRUE(c.compiled());
    EXPECT_EQ(c.item(0).handler == engine::any(expressions::numeric_add), general);
    Reads r{};
    r.first = c.run_number();
    r.second = c.run_number();
    r.index = g_lists.data[g_lists.count - 1].index;
    return r;
  };
  std::vector<Reads> in_place;
  for (const ListDescriptor& list : lists)
    for (int form : {6, 7})
      for (bool element_first : {true, false})
        in_place.push_back(reads(list, form, element_first, false));
  fixture::WithoutRefinement general_only(39, ResultKind::kNumber);
  size_t n = 0;
  for (const ListDescriptor& list : lists) {
    for (int form : {6, 7}) {
      for (bool element_first : {true, false}) {
        Reads general = reads(list, form, element_first, true);
        const Reads& r = in_place[n++];
        EXPECT_TRUE(same(r.first, general.first) && same(r.second, general.second) &&
                    r.index == general.index)
            << "list at " << list.index << " of " << list.size << " step " << list.step
            << (form == 6 ? ", global" : ", local") << (element_first ? ", first" : ", second")
            << ": " << show(r.first) << " " << show(r.second) << " index " << r.index
            << ", expected " << show(general.first) << " " << show(general.second) << " index "
            << general.index;
      }
    }
  }
}

// The same for the comparisons of two numbers.
TEST_F(NumericTest, TwoOperandComparisonsAgreeWithTheGeneralHandler) {
  auto expression = [](int32_t id, double a, double b, int shape) {
    return F(id, {operand(shape / kShapes, a), operand(shape % kShapes, b)});
  };
  auto run = [](tree::Compiled& c) {
    uint8_t result = 2;
    c.run([&] { result = engine::run_logic(); });
    return result;
  };
  for (int32_t id = 29; id <= 34; ++id) {
    const engine::AnyHandler general_handler =
        engine::find_translation(id, ResultKind::kLogic)->handler;
    std::vector<uint8_t> special;
    for (double a : kEdgeValues) {
      for (double b : kEdgeValues) {
        for (int shape = 0; shape < kShapes * kShapes; ++shape) {
          tree::Compiled c(ResultKind::kLogic, expression(id, a, b, shape), kTestConstants);
          ASSERT_TRUE(c.compiled());
          EXPECT_NE(c.item(0).handler, general_handler);
          special.push_back(run(c));
        }
      }
    }
    fixture::WithoutRefinement general_only(id, ResultKind::kLogic);
    size_t n = 0;
    for (double a : kEdgeValues) {
      for (double b : kEdgeValues) {
        for (int shape = 0; shape < kShapes * kShapes; ++shape) {
          tree::Compiled c(ResultKind::kLogic, expression(id, a, b, shape), kTestConstants);
          ASSERT_EQ(c.item(0).handler, general_handler);
          EXPECT_EQ(special[n++], run(c))
              << "id " << id << " of " << show(a) << " and " << show(b) << " in shape " << shape;
        }
      }
    }
  }
}

// An if or a while whose condition is such a comparison performs it in its
// own handler. It must take the branch that the general if and while take
// with the general comparison, and consume the same items: then-slot break
// and else-slot return, a while body that returns, leave the branch taken
// in the run flags.
TEST_F(NumericTest, ConditionsPerformedInPlaceTakeTheGeneralBranch) {
  auto statement = [](int32_t kind, int32_t id, double a, double b, int shape) {
    Node comparison = F(id, {operand(shape / kShapes, a), operand(shape % kShapes, b)});
    if (kind == engine::kIfId) {
      return F(kIfId, {F(kIfCondId, {std::move(comparison)}), F(kThenId, {F(kBreakId)}),
                       F(kElseId, {F(kReturnId)})});
    }
    return F(kWhileId, {F(kWhileCondId, {std::move(comparison)}), F(kWhileBodyId, {F(kReturnId)})});
  };
  // The run flags the statement leaves, and its handler.
  struct Outcome {
    uint32_t flags;
    AnyHandler handler;
  };
  auto run = [&](int32_t kind, int32_t id, double a, double b, int shape) {
    tree::Compiled c(ResultKind::kCommand, statement(kind, id, a, b, shape), kTestConstants);
    EXPECT_TRUE(c.compiled());
    c.run([] { engine::run_command(); });
    Outcome outcome{engine::run_flags, c.item(0).handler};
    engine::run_flags = 0;
    return outcome;
  };
  for (int32_t kind : {kIfId, kWhileId}) {
    for (int32_t id = 29; id <= 34; ++id) {
      std::vector<Outcome> fused;
      for (double a : kEdgeValues) {
        for (double b : kEdgeValues) {
          for (int shape = 0; shape < kShapes * kShapes; ++shape) {
            fused.push_back(run(kind, id, a, b, shape));
          }
        }
      }
      fixture::WithoutRefinement general_only(id, ResultKind::kLogic);
      size_t n = 0;
      for (double a : kEdgeValues) {
        for (double b : kEdgeValues) {
          for (int shape = 0; shape < kShapes * kShapes; ++shape) {
            Outcome general = run(kind, id, a, b, shape);
            const Outcome& f = fused[n++];
            EXPECT_NE(f.handler, general.handler) << "statement " << kind << " shape " << shape;
            if (kind == kIfId) {
              EXPECT_NE(general.flags, 0U);
            }
            EXPECT_EQ(f.flags, general.flags)
                << (kind == kIfId ? "if" : "while") << " id " << id << " of " << show(a) << " and "
                << show(b) << " in shape " << shape;
          }
        }
      }
    }
  }
}

// Three operands keep the general handler.
TEST_F(NumericTest, OperatorsOfMoreThanTwoOperandsKeepTheGeneralHandler) {
  Compiled c(Fn(39, {1, 2, 3}));
  ASSERT_TRUE(c.compiled());
  EXPECT_EQ(c.item(0).handler, engine::any(expressions::numeric_add));
}

TEST_F(NumericTest, DivisionOfEqualValuesGivesOneAndOfZeroAnInfinity) {
  expect_cases({
      {42, {4}, 0.25},
      {42, {0}, kInf},
      {42, {-0.0}, -kInf},
      {42, {7, 7}, 1},
      {42, {0, 0}, 1},
      {42, {0, -0.0}, 1},
      {42, {kInf, kInf}, 1},
      {42, {kNaN, 3}, 1},
      {42, {3, kNaN}, 1},
      {42, {5, 0}, kInf},
      {42, {-5, 0}, -kInf},
      {42, {-kInf, kInf}, kNaN},
      {42, {12, 3, 2}, 2},
      {42, {1, 3}, 1.0 / 3.0},
      // A step that meets equal values restarts from 1: (6 / 6) / 4.
      {42, {6, 6, 4}, 0.25},
  });
}

TEST_F(NumericTest, RemainderTruncatesAndKeepsTheSignOfTheDividend) {
  expect_cases({
      {89, {-7, 3}, -1},
      {89, {7, -3}, 1},
      {89, {7.5, 2}, 1.5},
      {89, {-6, 3}, -0.0},
      {89, {5, 0}, kNaN},
      {89, {kInf, 2}, kNaN},
      {89, {5, kInf}, 5},
      {89, {1e300, 7}, 1},  // exact, however large the quotient
  });
}

// The remainder is exact, so every way of computing it gives the same bits:
// the operator's must be the C library's, also where the exponents differ
// by far more than one partial remainder reduces (63 bits), for subnormal
// operands and for not-a-number.
TEST_F(NumericTest, RemainderIsTheCLibrarysToTheBit) {
  std::mt19937_64 random(17);
  auto any_double = [&] {
    uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  };
  const double edges[] = {5e-324, -5e-324, 0x1p-1022, 1e308, -1e-300, 3.0, 0.1};
  for (int i = 0; i < 3000; ++i) {
    double a = i < 49 ? edges[i / 7] : any_double();
    double b = i < 49 ? edges[i % 7] : any_double();
    double expected = static_cast<double>(std::fmod(static_cast<long double>(a), b));
    double result = evaluate(Fn(89, {a, b}));
    EXPECT_TRUE(same(result, expected)) << show(a) << " mod " << show(b) << " gives "
                                        << show(result) << ", expected " << show(expected);
  }
}

TEST_F(NumericTest, PowerFollowsTheMathematicalFunction) {
  expect_cases({
      {111, {0, 0}, 1},
      {111, {0, -1}, kInf},
      {111, {-0.0, -1}, -kInf},
      {111, {-8, 1.0 / 3.0}, kNaN},
      {111, {-2, 3}, -8},
      {111, {2, -1}, 0.5},
      {111, {2, 0.5}, 1.4142135623730951},
      {111, {10, 400}, kInf},
  });
}

TEST_F(NumericTest, AnOperatorWithoutOperandsDoesNotCompile) {
  for (int32_t id : {39, 40, 41, 42, 89, 111, 733, 734, 735}) {
    Compiled c(F(id));
    EXPECT_FALSE(c.compiled()) << id;
    EXPECT_EQ(c.items(), 0) << id;
  }
}

TEST_F(NumericTest, IntegerPartsWrapLikeA64BitTruncation) {
  expect_cases({
      {99, {-2.7}, -2},
      {99, {2.7}, 2},
      {99, {2147483647.9}, 2147483647},
      {99, {2147483648.0}, -2147483648.0},
      {99, {4294967297.0}, 1},
      {99, {-4294967297.0}, -1},
      {99, {1e20}, 0},  // beyond 64 bits: the indefinite value's low half
      {99, {kNaN}, 0},
      {100, {-2.75}, -0.75},
      {100, {2.5}, 0.5},
      {100, {4294967297.5}, 4294967296.5},  // a minus the wrapped integer
      {101, {-3.5}, 3.5},
      {101, {-0.0}, 0},
      {424, {-3}, 9},
      {683, {1.5}, 2.5},
      {684, {0}, -1},
  });
}

TEST_F(NumericTest, FactorialRoundsItsArgumentAndMirrorsNegativeOnes) {
  expect_cases({
      {103, {0}, 1},
      {103, {1}, 1},
      {103, {5}, 120},
      {103, {2.5}, 2},   // 2.5 rounds to 2
      {103, {3.5}, 24},  // 3.5 rounds to 4
      {103, {170}, 7.257415615307994e306},
      {103, {171}, kInf},
      {103, {1e9}, kInf},
      {103, {-1}, -1},
      {103, {-2}, 2},
      {103, {-3}, -6},
      {103, {-170}, 7.257415615307994e306},
      {103, {-171}, -kInf},
      {103, {3e9}, -kInf},  // out of range: -2147483648
  });
}

TEST_F(NumericTest, MathematicsGivesTheX87Results) {
  constexpr double kPi = 3.141592653589793;
  expect_cases({
      {90, {0}, 0},
      {90, {-0.0}, -0.0},
      // fsin reduces by its own 66-bit pi, not by the exact value.
      {90, {kPi}, 1.2246063538223773e-16},
      {90, {kPi / 6}, 0.49999999999999994},
      {90, {9223372036854775808.0}, kNaN},  // 2^63 is left unreduced
      {90, {kInf}, kNaN},
      {91, {0}, 1},
      {91, {kPi}, -1},
      {92, {0}, 0},
      {92, {kPi / 4}, 0.9999999999999999},
      {93, {0}, kInf},
      {94, {1}, kPi / 2},
      {94, {-1}, -kPi / 2},
      {94, {0.5}, 0.5235987755982989},
      {94, {1.0000001}, kNaN},
      {95, {-1}, kPi},
      {95, {1}, 0},
      {95, {0}, kPi / 2},
      {95, {-2}, kNaN},
      {96, {1}, kPi / 4},
      {96, {kInf}, kPi / 2},
      {96, {-kInf}, -kPi / 2},
      {97, {0}, kPi / 2},
      {97, {-0.0}, -kPi / 2},
      {97, {1}, kPi / 4},
      {97, {-1}, -kPi / 4},
      {102, {2}, 1.4142135623730951},
      {102, {-1}, kNaN},
      {102, {-0.0}, -0.0},
      {102, {kInf}, kInf},
      {106, {180}, kPi},
      {107, {kPi}, 180},
      {108, {1000}, 3},
      {108, {0}, -kInf},
      {108, {-1}, kNaN},
      {108, {kInf}, kInf},
      {109, {1}, 0},
      {109, {2.718281828459045}, 1},
      {109, {0}, -kInf},
      {109, {-0.5}, kNaN},
      {110, {0}, 1},
      {110, {1}, 2.718281828459045},
      {110, {-1}, 0.36787944117144233},
      {110, {10}, 22026.465794806718},
      {110, {709}, 8.218407461554972e307},
      {110, {710}, kInf},
      {110, {-746}, 0},
      {110, {kInf}, kInf},
      {110, {-kInf}, 0},
      {110, {kNaN}, kNaN},
  });
}

TEST_F(NumericTest, BitOperationsWorkOnUnsigned32BitForms) {
  expect_cases({
      {733, {12, 10}, 8},
      {734, {12, 10}, 14},
      {735, {12, 10}, 6},
      {733, {12, 10, 8}, 8},
      {733, {-1}, 4294967295},  // a single operand is converted as well
      {734, {2.5, 0}, 2},       // ties to even
      {734, {3.5, 0}, 4},
      {735, {-1, 1}, 4294967294},
      {734, {4294967296.0 + 5, 0}, 5},  // modulo 2^32
      {734, {1e19, 7}, 7},              // beyond 64 bits: 0
      {736, {0}, 4294967295},
      {736, {4294967295}, 0},
      {738, {2147483648}, 1},
      {738, {3}, 6},
      {739, {1}, 2147483648},
      {739, {6}, 3},
  });
}

// The generator is the linear congruential sequence state x 214013 +
// 2531011; the states from seed 1 are 2745024, 3357800067, 415139642.
TEST_F(NumericTest, RandomFollowsTheSequenceOfItsSeed) {
  random_set_seed(1);
  EXPECT_EQ(random_step(), 2745024.0L / 4294967296.0L);
  EXPECT_EQ(random_state(), 2745024u);
  EXPECT_EQ(random_step(), 3357800067.0L / 4294967296.0L);
  EXPECT_EQ(random_step(), 415139642.0L / 4294967296.0L);
  random_set_seed(0xFFFFFFFFu);
  EXPECT_EQ(random_step(), 2316998.0L / 4294967296.0L);  // wraps modulo 2^32
}

TEST_F(NumericTest, RandomScalesByItsParameterEvaluatedFirst) {
  random_set_seed(1);
  EXPECT_EQ(evaluate(F(104)), 2745024.0 / 4294967296.0);
  EXPECT_EQ(evaluate(F(104, {N(10)})), 10 * (3357800067.0 / 4294967296.0));
  // random(random): the inner call takes the next state, the outer the one
  // after it.
  double inner = 415139642.0 / 4294967296.0;
  uint32_t next = 415139642u * 214013u + 2531011u;
  EXPECT_EQ(evaluate(F(104, {F(104)})), inner * (next / 4294967296.0));
  EXPECT_EQ(random_state(), next);
  // A negative range gives values in (range, 0].
  random_set_seed(1);
  double r = evaluate(F(104, {N(-3)}));
  EXPECT_LE(r, 0);
  EXPECT_GT(r, -3);
}

TEST_F(NumericTest, NumbersFromTexts) {
  EXPECT_EQ(evaluate(F(284, {T("hello")})), 5);
  EXPECT_EQ(evaluate(F(284, {T("")})), 0);
  EXPECT_EQ(evaluate(F(286, {T("12.5")})), 12.5);
  EXPECT_EQ(evaluate(F(286, {T("-3E2x")})), -300);
  EXPECT_EQ(evaluate(F(296, {T("")})), 0);
  EXPECT_EQ(evaluate(F(296, {T("A")})), 65);
  EXPECT_EQ(evaluate(F(296, {T("\xE9t\xE9")})), 233);  // codes are unsigned
  EXPECT_EQ(evaluate(F(380, {T("")})), 0);
  EXPECT_EQ(evaluate(F(380, {T("one")})), 1);
  EXPECT_EQ(evaluate(F(380, {T("one\r\ntwo")})), 2);
  EXPECT_EQ(evaluate(F(380, {T("one\r\n")})), 1);
}

TEST_F(NumericTest, TextPosTakesPatternAndTextFromTheirSlots) {
  auto pos = [](const std::string& pattern, const std::string& text) {
    return evaluate(F(291, {F(292, {T(text)}), F(293, {T(pattern)})}));
  };
  EXPECT_EQ(pos("lo", "hello"), 3);
  EXPECT_EQ(pos("h", "hello"), 0);
  EXPECT_EQ(pos("xyz", "hello"), -1);
  EXPECT_EQ(pos("", "hello"), 0);
  EXPECT_EQ(pos("hello!", "hello"), -1);
  // Absent slots are empty texts.
  EXPECT_EQ(evaluate(F(291)), 0);
  EXPECT_EQ(evaluate(F(291, {F(293, {T("a")})})), -1);
}

TEST_F(NumericTest, AFunctionWhoseParameterIsMissingDoesNotCompile) {
  for (int32_t id : {90, 99, 103, 110, 284, 736}) {
    Compiled c(F(id));
    EXPECT_FALSE(c.compiled()) << id;
    EXPECT_EQ(c.items(), 0) << id;
  }
}

// The domain entries agree with the vocabulary: every one names a function
// that supplies a number, and its named parameters are the function's slots
// in order.
TEST_F(NumericTest, DomainEntriesMatchTheVocabulary) {
  domain::expect_declared_entries_match_vocabulary(ResultKind::kNumber);
  EXPECT_EQ(declared_entry(39, ResultKind::kNumber), nullptr);
}

// Domain entries wait for their handlers: they are never registered, and an
// item of such a function compiles to nothing rather than to a made-up
// value.
TEST_F(NumericTest, DomainEntriesWithoutAHandlerCompileToNothing) {
  for (const engine::Translation* declared : domain::declared_entries(ResultKind::kNumber)) {
    const engine::Translation& entry = *declared;
    if (entry.handler != nullptr) continue;
    SCOPED_TRACE(entry.id);
    EXPECT_NE(engine::find_translation(entry.id, ResultKind::kNumber), &entry);
    if (engine::find_translation(entry.id, ResultKind::kNumber) != nullptr) continue;
    Compiled c(F(entry.id, {N(1)}));
    EXPECT_FALSE(c.compiled());
    EXPECT_EQ(c.items(), 0);
  }
}

TEST_F(NumericTest, KeyCodeConstantsByName) {
  struct Key {
    const char* name;
    double code;
  };
  const Key keys[] = {
      {"vk_f1", 112},      {"vk_f12", 123},       {"vk_a", 65},        {"vk_z", 90},
      {"vk_num0", 96},     {"vk_num9", 105},      {"vk_num_dot", 110}, {"vk_num_plus", 107},
      {"vk_num_div", 111}, {"vk_num_enter", 173}, {"vk_numlock", 144}, {"vk_1", 49},
      {"vk_0", 48},        {"vk_grave", 192},     {"vk_slash", 191},   {"vk_esc", 27},
      {"vk_menu", 93},     {"vk_left", 37},       {"vk_right", 39},    {"vk_up", 38},
      {"vk_pgdn", 34},     {"vk_print", 42},      {"vk_pause", 19},    {"vk_shift", 16},
      {"vk_alt", 18},      {"vk_space", 32}};
  for (const Key& key : keys) {
    int32_t id = identifier_by_name(key.name);
    ASSERT_GE(id, 0) << key.name;
    Compiled c(F(id));
    ASSERT_TRUE(c.compiled()) << key.name;
    EXPECT_EQ(c.items(), 1) << key.name;  // a constant item, no handler call
    EXPECT_EQ(c.run_number(), key.code) << key.name;
  }
}

long double joystick_probe() { return engine::run_number() * 2 + 1; }

// Once a domain supplies a handler, an entry with an optional parameter
// passes the first child when there is one and the default otherwise.
TEST_F(NumericTest, OptionalDomainParameterFallsBackToItsDefault) {
  constexpr int32_t kJoystickX = 585;
  ASSERT_NE(declared_entry(kJoystickX, ResultKind::kNumber), nullptr);
  engine::Translation supplied = *declared_entry(kJoystickX, ResultKind::kNumber);
  supplied.handler = engine::any(joystick_probe);
  fixture::ScopedTranslations scope({&supplied, 1});
  EXPECT_EQ(evaluate(F(kJoystickX)), 1);
  EXPECT_EQ(evaluate(F(kJoystickX, {N(5)})), 11);
  // A child that does not compile counts as absent.
  EXPECT_EQ(evaluate(F(kJoystickX, {F(39)})), 1);
}

}  // namespace
