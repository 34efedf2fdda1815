// Programs built in memory, compiled and run: control flow, calls with
// locals, variables and lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "board/map.h"
#include "program_fixture.h"

using namespace values;
using namespace engine;
using namespace board;

namespace {

using fixture::I;
using fixture::num;
using fixture::Program;
using fixture::slot;

fixture::Item plus(fixture::Item a, fixture::Item b) {
  return I(fixture::kAdd, {std::move(a), std::move(b)});
}
fixture::Item minus(fixture::Item a, fixture::Item b) {
  return I(fixture::kSub, {std::move(a), std::move(b)});
}
fixture::Item times(fixture::Item a, fixture::Item b) {
  return I(fixture::kMul, {std::move(a), std::move(b)});
}
fixture::Item less(fixture::Item a, fixture::Item b) {
  return I(fixture::kLess, {std::move(a), std::move(b)});
}
fixture::Item if_(fixture::Item cond, std::vector<fixture::Item> then,
                  std::vector<fixture::Item> otherwise = {}) {
  return I(engine::kIfId,
           {slot(engine::kIfCondId, {std::move(cond)}), slot(engine::kThenId, std::move(then)),
            slot(engine::kElseId, std::move(otherwise))});
}
fixture::Item while_(fixture::Item cond, std::vector<fixture::Item> body) {
  return I(engine::kWhileId, {slot(engine::kWhileCondId, {std::move(cond)}),
                              slot(engine::kWhileBodyId, std::move(body))});
}
fixture::Item repeat(fixture::Item count, std::vector<fixture::Item> body) {
  return I(engine::kRepeatId, {slot(engine::kRepeatNumId, {std::move(count)}),
                               slot(engine::kWhileBodyId, std::move(body))});
}

// ---- Control flow ----------------------------------------------------------

TEST(If, EmptySlotsAndDefaults) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.global(Program::var(engine::kRealId, "y"));
  p.function("main", {}, {});
  p.body("main",
         {
             // An empty condition slot counts as true.
             I(engine::kIfId, {I(engine::kIfCondId), slot(engine::kThenId, {p.set("x", num("1"))}),
                               slot(engine::kElseId, {p.set("x", num("2"))})}),
             if_(I(engine::kFalseId), {p.set("y", num("5"))}),
             p.set("y", plus(p.ref("y"), num("10"))),
         });
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 1.0);
  EXPECT_EQ(p.number("y"), 10.0);  // the false if jumped over its then and ran nothing
}

TEST(Repeat, CountIsRoundedToNearestEvenAndTakenAbsolute) {
  struct Case {
    const char* count;
    double runs;
  };
  const Case cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2", 2}, {"0", 0}, {"1", 1}};
  for (const Case& c : cases) {
    Program p;
    p.global(Program::var(engine::kRealId, "n"));
    p.function("main", {}, {});
    p.body("main", {repeat(num(c.count), {p.set("n", plus(p.ref("n"), num("1")))})});
    p.compile();
    p.run();
    EXPECT_EQ(p.number("n"), c.runs) << c.count;
  }
}

TEST(Repeat, MissingCountRunsNothing) {
  Program p;
  p.global(Program::var(engine::kRealId, "n"));
  p.function("main", {}, {});
  p.body("main", {I(engine::kRepeatId, {slot(engine::kWhileBodyId, {p.set("n", num("1"))})}),
                  p.set("n", plus(p.ref("n"), num("2")))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("n"), 2.0);
}

TEST(While, BreakEndsTheLoopAndIsCleared) {
  Program p;
  p.global(Program::var(engine::kRealId, "n"));
  p.global(Program::var(engine::kRealId, "after"));
  p.function("main", {}, {});
  p.body("main",
         {
             while_(I(engine::kTrueId), {p.set("n", plus(p.ref("n"), num("1"))),
                                         if_(less(num("2"), p.ref("n")), {I(engine::kBreakId)}),
                                         p.set("after", num("99"))}),
             p.set("after", plus(p.ref("after"), num("1"))),
         });
  p.compile();
  p.run();
  EXPECT_EQ(p.number("n"), 3.0);
  // The third iteration skipped its last command; the command after the
  // loop ran, so no flag was left set.
  EXPECT_EQ(p.number("after"), 100.0);
  EXPECT_EQ(engine::run_flags, 0u);
}

// A break at each place of bodies of one to four commands (repeat runs
// short bodies on a path of their own): the commands before it run once
// more than those after it, the loop ends in that round, the flag is
// cleared. With a count of 4 the break comes in the last round, with 3
// never.
TEST(Repeat, BreakAtEachPlaceOfTheBody) {
  struct Case {
    const char* count;
    double before, after;  // runs of the commands before and after the break
  };
  const Case cases[] = {{"10", 4, 3}, {"4", 4, 3}, {"3", 3, 3}, {"-1000000000", 4, 3}};
  for (const Case& c : cases) {
    for (int n = 1; n <= 4; ++n) {
      for (int k = 0; k < n; ++k) {
        Program p;
        p.global(Program::var(engine::kRealId, "r"));
        p.global(Program::var(engine::kRealId, "after"));
        std::vector<fixture::Item> body;
        for (int i = 0; i < n; ++i) {
          std::string label = "x" + std::to_string(i);
          p.global(Program::var(engine::kRealId, label));
          // At k: break in round 4, else count the round in r.
          body.push_back(i == k ? if_(less(num("2"), p.ref("r")), {I(engine::kBreakId)},
                                      {p.set("r", plus(p.ref("r"), num("1")))})
                                : p.set(label, plus(p.ref(label), num("1"))));
        }
        p.function("main", {}, {});
        p.body("main", {repeat(num(c.count), std::move(body)),
                        p.set("after", plus(p.ref("after"), num("1")))});
        p.compile();
        p.run();
        SCOPED_TRACE(std::string(c.count) + ": break at " + std::to_string(k) + " of " +
                     std::to_string(n));
        for (int i = 0; i < n; ++i) {
          if (i != k) {
            EXPECT_EQ(p.number("x" + std::to_string(i)), i < k ? c.before : c.after) << i;
          }
        }
        EXPECT_EQ(p.number("after"), 1.0);
        EXPECT_EQ(engine::run_flags, 0u);
      }
    }
  }
}

TEST(While, LongLoopYieldsAndCountsCorrectly) {
  Program p;
  p.global(Program::var(engine::kRealId, "n"));
  p.function("main", {}, {});
  p.body("main", {while_(less(p.ref("n"), num("1000")), {p.set("n", plus(p.ref("n"), num("1")))})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("n"), 1000.0);
}

TEST(Break, OutsideALoopLeavesTheFunction) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.function("f", {}, {});
  p.body("main", {p.call("f"), p.set("x", plus(p.ref("x"), num("1")))});
  p.body("f", {p.set("x", num("10")), I(engine::kBreakId), p.set("x", num("20"))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 11.0);
  EXPECT_EQ(engine::run_flags, 0u);
}

TEST(Return, InsideALoopEndsLoopAndFunction) {
  Program p;
  p.global(Program::var(engine::kRealId, "n"));
  p.global(Program::var(engine::kRealId, "after"));
  p.function("main", {}, {});
  p.function("f", {}, {});
  p.body("main", {p.call("f"), p.set("after", num("1"))});
  p.body("f", {repeat(num("10"), {p.set("n", plus(p.ref("n"), num("1"))),
                                  if_(less(num("2"), p.ref("n")), {I(engine::kReturnId)})}),
               p.set("n", num("100"))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("n"), 3.0);
  EXPECT_EQ(p.number("after"), 1.0);
  EXPECT_EQ(engine::run_flags, 0u);
}

// ---- case ----------------------------------------------------------------

fixture::Item case_on(std::vector<fixture::Item> values, std::vector<fixture::Item> commands) {
  fixture::Item on = I(engine::kCaseOnId);
  for (fixture::Item& v : values) on.children.push_back(I(engine::kCaseEquId, {std::move(v)}));
  for (fixture::Item& c : commands) on.children.push_back(std::move(c));
  return on;
}

TEST(Case, NumberSelectorComparesTheStoredDouble) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.body("main", {I(engine::kCaseId, {slot(engine::kCaseExprId, {plus(num("0.1"), num("0.2"))}),
                                      case_on({num("0.3")}, {p.set("x", num("1"))}),
                                      slot(engine::kDefaultId, {p.set("x", num("2"))})})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 2.0);
}

// A number case whose values are all constants compares them straight from
// their items; wrapping each value in a one-operand + keeps the general
// compare. Both must pick the same branch and end where the case ends.
TEST(Case, ConstantValuesPickTheBranchTheGeneralCompareWould) {
  struct Selector {
    const char* value;
    double branch;
  };
  const Selector selectors[] = {{"0", 1},  {"-0", 1},  {"1", 1},
                                {"2", 2},  {"2.5", 3}, {"1E300", 2},
                                {"-1", 3}, {"0.3", 2}, {"0.30000000000000004", 3}};
  for (bool general : {false, true}) {
    auto value = [&](const char* v) { return general ? I(fixture::kAdd, {num(v)}) : num(v); };
    for (const Selector& s : selectors) {
      Program p;
      p.global(Program::var(engine::kRealId, "x"));
      p.function("main", {}, {});
      p.body("main", {I(engine::kCaseId, {slot(engine::kCaseExprId, {num(s.value)}),
                                          case_on({value("0"), value("1")}, {p.set("x", num("1"))}),
                                          case_on({value("2"), value("1E300"), value("0.3")},
                                                  {p.set("x", num("2"))}),
                                          slot(engine::kDefaultId, {p.set("x", num("3"))})}),
                      p.set("x", plus(p.ref("x"), num("10")))});
      p.compile();
      p.run();
      EXPECT_EQ(p.number("x"), s.branch + 10) << s.value << (general ? " general" : "");
    }
  }
}

TEST(Case, StopsRunningValuesAtTheFirstMatch) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  auto probe = [](const char* v) { return I(fixture::kProbe, {num(v)}); };
  p.body("main", {I(engine::kCaseId,
                    {slot(engine::kCaseExprId, {num("2")}),
                     case_on({probe("1"), probe("2"), probe("3")}, {p.set("x", num("10"))}),
                     case_on({probe("2")}, {p.set("x", num("20"))}),
                     slot(engine::kDefaultId, {p.set("x", num("30"))})}),
                  p.set("x", plus(p.ref("x"), num("1")))});
  p.compile();
  fixture::g_probe_runs = 0;
  p.run();
  EXPECT_EQ(fixture::g_probe_runs, 2);
  EXPECT_EQ(p.number("x"), 11.0);  // and the case ended where the next command starts
}

TEST(Case, TextIsCaseSensitiveAndBranchesReachTheEnd) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.global(Program::text_var("t", "A"));
  p.function("main", {}, {});
  auto text = [](const char* chars) {
    fixture::Item t = I(engine::kTextConstId);
    Text block = text_from_chars(chars);
    t.name_index = g_texts.add(block);
    text_release(block);
    return t;
  };
  p.body("main", {I(engine::kCaseId, {slot(engine::kCaseExprId, {p.ref("t")}),
                                      case_on({text("a")}, {p.set("x", num("1"))}),
                                      case_on({text("B"), text("A")}, {p.set("x", num("2"))}),
                                      slot(engine::kDefaultId, {p.set("x", num("3"))})}),
                  p.set("x", plus(p.ref("x"), num("100")))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 102.0);
}

TEST(Case, WithoutACompilableSelectorIsDropped) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.body("main", {I(engine::kCaseId, {slot(engine::kCaseExprId, {I(engine::kCommentId)}),
                                      slot(engine::kDefaultId, {p.set("x", num("3"))})}),
                  p.set("x", plus(p.ref("x"), num("1")))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 1.0);
}

TEST(Case, LogicSelectorAndDefault) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.body("main", {I(engine::kCaseId, {slot(engine::kCaseExprId, {I(engine::kFalseId)}),
                                      case_on({I(engine::kTrueId)}, {p.set("x", num("1"))}),
                                      case_on({I(engine::kFalseId)}, {p.set("x", num("2"))}),
                                      slot(engine::kDefaultId, {p.set("x", num("3"))})})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 2.0);
}

// ---- User functions ------------------------------------------------------

// fact(n) = n < 2 ? 1 : n * fact(n - 1), each level with its own n.
void define_factorial(Program& p) {
  p.function("fact", {Program::var(engine::kRealId, "n")}, {Program::var(engine::kRealId, "r", 1)});
  p.body(
      "fact",
      {if_(less(num("1"), p.ref("n")),
           {p.set("r", times(p.ref("n"), p.call("fact", {{"n", minus(p.ref("n"), num("1"))}})))})});
}

TEST(Calls, RecursiveFactorialKeepsEachLevelsParameter) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  define_factorial(p);
  p.body("main", {p.set("x", p.call("fact", {{"n", num("10")}}))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 3628800.0);
}

TEST(Calls, StacksReturnToTheGlobalsAfterTheRun) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {Program::var(engine::kRealId, "m")});
  define_factorial(p);
  p.body("main", {p.set("x", p.call("fact", {{"n", num("6")}}))});
  p.compile();
  int32_t numbers = g_numbers.count;
  int32_t lists = g_lists.count;
  p.run();
  EXPECT_EQ(p.number("x"), 720.0);
  EXPECT_EQ(g_numbers.count, numbers);
  EXPECT_EQ(g_lists.count, lists);
}

TEST(Calls, UnassignedResultIsTheInitialValue) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.function("f", {}, {Program::var(engine::kRealId, "r", 42)});
  p.body("main", {p.set("x", p.call("f"))});
  p.body("f", {});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 42.0);
}

// g(a, b) = a * 10 + b. main's own parameter m = 3 is passed as g's
// second argument: the argument must read main's m, not g's a, although
// g's first parameter has already been pushed when it is evaluated.
TEST(Calls, ArgumentsReadTheCallersLocals) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {}, {Program::var(engine::kRealId, "m", 3)});
  p.function("g", {Program::var(engine::kRealId, "a"), Program::var(engine::kRealId, "b")},
             {Program::var(engine::kRealId, "gr")});
  p.body("main", {p.set("x", p.call("g", {{"a", num("7")}, {"b", p.ref("m")}}))});
  p.body("g", {p.set("gr", plus(times(p.ref("a"), num("10")), p.ref("b")))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 73.0);
}

// Every shape a number argument is compiled to: a global, the caller's
// locals (read after earlier arguments have been pushed above them), a
// constant with a fraction, an expression and a call whose own frame comes
// and goes between two pushes. g(a, b, c, d, e, f) puts each argument in a
// digit of its result; d and f check the pushed values bit for bit.
TEST(Calls, NumberArgumentsOfEveryShape) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.global(Program::var(engine::kRealId, "y", 1));
  p.global(Program::var(engine::kRealId, "dx"));
  p.global(Program::var(engine::kRealId, "fx"));
  p.function("main", {}, {},
             {Program::var(engine::kRealId, "m", 3), Program::var(engine::kRealId, "k", 4)});
  p.function("g",
             {Program::var(engine::kRealId, "a"), Program::var(engine::kRealId, "b"),
              Program::var(engine::kRealId, "c"), Program::var(engine::kRealId, "d"),
              Program::var(engine::kRealId, "e"), Program::var(engine::kRealId, "f")},
             {Program::var(engine::kRealId, "gr")});
  p.function("h", {Program::var(engine::kRealId, "q")}, {Program::var(engine::kRealId, "hr")});
  p.body("main", {p.set("x", p.call("g", {{"a", p.ref("y")},
                                          {"b", p.ref("m")},
                                          {"c", p.ref("k")},
                                          {"d", num("0.1")},
                                          {"e", p.call("h", {{"q", p.ref("k")}})},
                                          {"f", minus(p.ref("k"), p.ref("m"))}}))});
  p.body("g",
         {p.set("dx", p.ref("d")), p.set("fx", p.ref("f")),
          p.set("gr", plus(plus(plus(times(p.ref("a"), num("1000")), times(p.ref("b"), num("100"))),
                                times(p.ref("c"), num("10"))),
                           p.ref("e")))});
  p.body("h", {p.set("hr", minus(p.ref("q"), num("1")))});
  p.compile();
  int32_t numbers = g_numbers.count;
  p.run();
  EXPECT_EQ(p.number("x"), 1343.0);
  EXPECT_EQ(p.number("dx"), 0.1);
  EXPECT_EQ(p.number("fx"), 1.0);
  EXPECT_EQ(g_numbers.count, numbers);
}

// A call's result assigned to a global, to a local (one handler for both:
// the assignment form of a number call) and to a list element (the
// general assignment, which takes the index before the call and advances
// it after).
TEST(Calls, ResultAssignedToEveryFormOfVariable) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.global(Program::var(engine::kRealId, "y"));
  p.global(Program::list(3, {Program::var(engine::kRealId, "e", 0)},
                         {Program::setting(engine::kListAutoId, "a", 1)}));
  p.global(Program::var(engine::kRealId, "i"));
  p.function("main", {}, {}, {Program::var(engine::kRealId, "m", 5)});
  p.function("f", {Program::var(engine::kRealId, "q")}, {Program::var(engine::kRealId, "r")},
             {Program::var(engine::kRealId, "t", 1)});
  p.body("main",
         {p.set("x", p.call("f", {{"q", num("3")}})), p.set("m", p.call("f", {{"q", p.ref("m")}})),
          p.set("y", p.ref("m")), p.set("e", p.call("f", {{"q", p.ref("x")}})),
          p.set("i", p.ref("a", engine::kListIndexId))});
  p.body("f", {p.set("t", times(p.ref("q"), num("2"))), p.set("r", plus(p.ref("t"), num("1")))});
  p.compile();
  int32_t numbers = g_numbers.count;
  p.run();
  EXPECT_EQ(p.number("x"), 7.0);
  EXPECT_EQ(p.number("y"), 11.0);
  EXPECT_EQ(p.number_at("e", 0), 15.0);
  EXPECT_EQ(p.number_at("e", 1), 0.0);
  EXPECT_EQ(p.number("i"), 1.0);
  EXPECT_EQ(g_numbers.count, numbers);
}

TEST(Calls, AssignmentStoresIntoTheRightLocalAfterACallInItsValue) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {},
             {Program::var(engine::kRealId, "m", 0), Program::var(engine::kRealId, "k", 5)});
  p.function("f", {Program::var(engine::kRealId, "q")}, {Program::var(engine::kRealId, "fr")},
             {Program::var(engine::kRealId, "extra")});
  p.body("main",
         {p.set("m", p.call("f", {{"q", num("4")}})), p.set("x", plus(p.ref("m"), p.ref("k")))});
  p.body("f", {p.set("fr", times(p.ref("q"), num("2")))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 13.0);
}

TEST(Calls, LocalListGetsFreshElementsAndDescriptorPerCall) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.function("f", {}, {Program::var(engine::kRealId, "sum")},
             {Program::list(5, {Program::var(engine::kRealId, "e", 2)},
                            {Program::setting(engine::kListAutoId, "auto", 1)})});
  // Each call: add every element, overwrite them, so a second call would
  // see 9s if the elements or the index were shared.
  p.body("main", {p.set("x", p.call("f")), p.set("x", plus(p.ref("x"), p.call("f")))});
  p.body("f", {repeat(num("5"), {p.set("sum", plus(p.ref("sum"), p.ref("e")))}),
               repeat(num("2"), {p.set("e", num("9"))})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 20.0);
}

TEST(Calls, DepthBudgetStopsBodiesBeyondLevel199) {
  // d(n): r = n; if n < 250: r = d(n + 1). The deepest body that runs is
  // nesting level 199 below main, where the call of level 200 yields its
  // result's initial value (-1).
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.global(Program::var(engine::kRealId, "after"));
  p.function("main", {}, {});
  p.function("d", {Program::var(engine::kRealId, "n")}, {Program::var(engine::kRealId, "r", -1)});
  p.body("main", {p.set("x", p.call("d", {{"n", num("1")}})), p.set("after", num("1"))});
  p.body("d", {p.set("r", p.ref("n")),
               if_(less(p.ref("n"), num("250")),
                   {p.set("r", p.call("d", {{"n", plus(p.ref("n"), num("1"))}}))})});
  p.compile();
  int32_t numbers = g_numbers.count;
  p.run();
  EXPECT_EQ(p.number("x"), -1.0);
  EXPECT_EQ(p.number("after"), 1.0);
  EXPECT_EQ(g_numbers.count, numbers);
  EXPECT_EQ(engine::call_budget, engine::kCallBudget);
}

TEST(Calls, DepthBudgetCountsLevels) {
  // The same recursion, but each level records its n in x when it runs:
  // the last body to run is at n = 199.
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.function("d", {Program::var(engine::kRealId, "n")}, {});
  p.body("main", {p.call("d", {{"n", num("1")}})});
  p.body("d", {p.set("x", p.ref("n")), p.call("d", {{"n", plus(p.ref("n"), num("1"))}})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 199.0);
}

TEST(Calls, ArgumentsKeepTheirValuesWhileTheStackGrows) {
  // d(n, a, b): 199 levels of four number locals each grow the number
  // stack several times, during pushes of computed arguments (n + 1,
  // a + 0.25, rounded into the element) and of stored ones (b).
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.global(Program::var(engine::kRealId, "y"));
  p.global(Program::var(engine::kRealId, "z"));
  p.function("main", {}, {});
  p.function("d",
             {Program::var(engine::kRealId, "n"), Program::var(engine::kRealId, "a"),
              Program::var(engine::kRealId, "b")},
             {Program::var(engine::kRealId, "r", 0)});
  p.body("main", {p.call("d", {{"n", num("1")}, {"a", num("0.5")}, {"b", num("7")}})});
  p.body("d", {p.set("x", p.ref("n")), p.set("y", p.ref("a")), p.set("z", p.ref("b")),
               p.call("d", {{"n", plus(p.ref("n"), num("1"))},
                            {"a", plus(p.ref("a"), num("0.25"))},
                            {"b", p.ref("b")}})});
  p.compile();
  int32_t numbers = g_numbers.count;
  p.run();
  EXPECT_EQ(p.number("x"), 199.0);
  EXPECT_EQ(p.number("y"), 0.5 + 198 * 0.25);
  EXPECT_EQ(p.number("z"), 7.0);
  EXPECT_EQ(g_numbers.count, numbers);
}

TEST(Calls, SelfCallReusesTheCurrentFrame) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.function("f", {Program::var(engine::kRealId, "n", 0)}, {});
  p.body("main", {p.call("f")});
  p.body("f", {p.set("n", plus(p.ref("n"), num("1"))), p.set("x", p.ref("n")),
               if_(less(p.ref("n"), num("5")), {p.self_call("f")})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 5.0);
}

// A text function and a logic function: their results are handed back
// through the caller's handle and as a byte, and the text locals of every
// frame are released again.
TEST(Calls, TextAndLogicResults) {
  Program p;
  p.global(Program::text_var("a", "abc"));
  p.global(Program::text_var("b", ""));
  p.global(Program::text_var("c", "x"));
  p.global(Program::var(engine::kLogicId, "flag"));
  p.function("main", {}, {});
  p.function("echo", {Program::text_var("t", "")}, {Program::text_var("r", "unset")});
  p.function("yes", {}, {Program::var(engine::kLogicId, "y", 1)});
  p.body("main",
         {p.set("b", p.call("echo", {{"t", p.ref("a")}})),
          p.set("c", p.call("echo", {{"t", p.call("echo")}})), p.set("flag", p.call("yes"))});
  p.body("echo", {p.set("r", p.ref("t"))});
  p.body("yes", {});
  p.compile();
  int32_t texts = g_texts.count;
  p.run();
  auto text_of = [&](const char* label) {
    return g_texts.get(p.global_section().info[p.index_of(label)].data_index);
  };
  // The result is the argument's block itself, shared by reference.
  EXPECT_EQ(text_of("b"), text_of("a"));
  EXPECT_EQ(text_of("a")->refs, 2);
  // echo() without an argument returns its parameter's initial value.
  EXPECT_TRUE(text_equal_chars(text_of("c"), ""));
  EXPECT_EQ(g_logic.get(p.global_section().info[p.index_of("flag")].data_index), 1);
  EXPECT_EQ(g_texts.count, texts);
}

// ---- Variables and lists -------------------------------------------------

TEST(Lists, AutomaticIndexWrapsAround) {
  Program p;
  p.global(Program::list(3, {Program::var(engine::kRealId, "e")},
                         {Program::setting(engine::kListAutoId, "a", 1)}));
  p.global(Program::var(engine::kRealId, "s"));
  p.function("main", {}, {});
  // Fill 1, 2, 3, then read four times: 1, 2, 3, 1 -> s = 1*1000 + ...
  p.body("main", {p.set("e", num("1")), p.set("e", num("2")), p.set("e", num("3")),
                  repeat(num("4"), {p.set("s", plus(times(p.ref("s"), num("10")), p.ref("e")))})});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("s"), 1231.0);
}

TEST(Lists, StepMinusOneWrapsFromTheFirstToTheLast) {
  Program p;
  p.global(Program::list(4, {Program::var(engine::kRealId, "e")},
                         {Program::setting(engine::kListAutoId, "a", -1)}));
  p.global(Program::var(engine::kRealId, "i"));
  p.function("main", {}, {});
  p.body("main", {p.set("i", p.ref("e")), p.set("i", p.ref("a", engine::kListIndexId))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("i"), 3.0);
}

TEST(Lists, SettingCommandsReduceIntoRange) {
  struct Case {
    int32_t setting;
    const char* value;
    double expected;
  };
  const Case cases[] = {{engine::kListIndexId, "-1", 4},
                        {engine::kListIndexId, "12", 2},
                        {engine::kListAutoId, "-7", -2},
                        {engine::kListAutoId, "5", 0},
                        {engine::kListAutoId, "-1", -1}};
  // The value as a constant, a global and a local variable (each read in
  // place by a handler of its own) and as an expression.
  for (const Case& c : cases) {
    for (int source = 0; source < 4; ++source) {
      Program p;
      p.global(Program::list(5, {Program::var(engine::kRealId, "e")},
                             {Program::setting(engine::kListIndexId, "li", 0),
                              Program::setting(engine::kListAutoId, "la", 0)}));
      p.global(Program::var(engine::kRealId, "out"));
      p.global(Program::var(engine::kRealId, "g"));
      p.function("main", {}, {Program::var(engine::kRealId, "w")});
      const char* label = c.setting == engine::kListIndexId ? "li" : "la";
      fixture::Item value = source == 0   ? num(c.value)
                            : source == 1 ? p.ref("g")
                            : source == 2 ? p.ref("w")
                                          : plus(num(c.value), num("0"));
      p.body("main", {p.set("g", num(c.value)), p.set("w", num(c.value)),
                      p.ref(label).with({value}), p.set("out", p.ref(label))});
      p.compile();
      p.run();
      EXPECT_EQ(p.number("out"), c.expected) << c.value << " from source " << source;
    }
  }
}

// list_index set from a global or local variable, a constant or an
// expression (the handlers read the first three in place, and an index in
// range is stored as it is) lands where the value rounded to the nearest
// integer (ties to even; -2^31 beyond 32 bits and for not-a-number),
// reduced into 0 .. size - 1, puts it: values in range, negative,
// fractional with ties, infinite, not-a-number, at and beyond the size and
// beyond 32 and 64 bits.
TEST(Lists, IndexSettingsOfAnyValueLandOnTheReducedRoundedInteger) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // In range and at or beyond the size; negative; fractional, with ties
  // and signed zeros; beyond 32 and 64 bits; not finite.
  const std::vector<double> values[] = {
      {0, 1, 3, 4, 5, 6, 9, 10},
      {-1, -4, -5, -6},
      {0.5, 1.5, 2.5, 4.5, -0.5, -1.5, -0.0, 4.4, 4.6, 4.9999, 0x1p-1074},
      {2147483647.0, -2147483648.0, 2147483648.0, -2147483649.0, 1e10, 0x1p53, 0x1p63, -0x1p63},
      {1e300, kInf, -kInf, kNaN}};
  constexpr int64_t kSize = 5;
  auto expected = [](double v) {
    double r = std::nearbyint(v);
    int64_t a = r >= -2147483648.0 && r <= 2147483647.0 ? static_cast<int64_t>(r) : INT32_MIN;
    return static_cast<double>(((a % kSize) + kSize) % kSize);
  };
  for (const std::vector<double>& group : values) {
    for (double v : group) {
      // Two first indexes, so that a setting that stores nothing fails too.
      for (double first : {1.0, 3.0}) {
        for (int source = 0; source < 4; ++source) {
          if (source == 0 && !std::isfinite(v)) continue;  // no literal for these
          Program p;
          p.global(Program::list(kSize, {Program::var(engine::kRealId, "e")},
                                 {Program::setting(engine::kListIndexId, "li", first)}));
          p.global(Program::var(engine::kRealId, "g", v));
          p.global(Program::var(engine::kRealId, "out", -1));
          p.function("main", {}, {Program::var(engine::kRealId, "w")});
          fixture::Item value = source == 0   ? num(v)
                                : source == 1 ? p.ref("g")
                                : source == 2 ? p.ref("w")
                                              : plus(p.ref("g"), num("0"));
          p.body("main", {p.set("w", p.ref("g")), p.ref("li").with({std::move(value)}),
                          p.set("out", p.ref("li"))});
          p.compile();
          p.run();
          EXPECT_EQ(p.number("out"), expected(v)) << v << " from source " << source;
        }
      }
    }
  }
}

TEST(Lists, ListSizeIsAConstant) {
  Program p;
  p.global(Program::list(6, {Program::var(engine::kRealId, "e")}, {}, "size"));
  p.global(Program::var(engine::kRealId, "out"));
  p.function("main", {}, {});
  p.body("main", {p.set("out", p.ref("size"))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("out"), 6.0);
}

// With step 1, e = e + 100 reads element i, advances to i + 1, stores into
// element i and advances again to i + 2.
TEST(Lists, AssignmentTakesTheIndexBeforeItsValueAndAdvancesAfter) {
  Program p;
  p.global(Program::list(4, {Program::var(engine::kRealId, "e", 1)},
                         {Program::setting(engine::kListAutoId, "a", 1)}));
  p.global(Program::var(engine::kRealId, "i"));
  p.function("main", {}, {});
  p.body("main",
         {p.set("e", plus(p.ref("e"), num("100"))), p.set("i", p.ref("a", engine::kListIndexId))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("i"), 2.0);
  EXPECT_EQ(p.number_at("e", 0), 101.0);
  EXPECT_EQ(p.number_at("e", 1), 1.0);
}

TEST(Variables, NumberAssignmentRoundsToDouble) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.body("main", {p.set("x", num("0.333333333333333333333333"))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 1.0 / 3.0);
}

TEST(Variables, TextAssignmentSharesUntilChanged) {
  Program p;
  p.global(Program::text_var("a", "abc"));
  p.global(Program::text_var("b", ""));
  p.function("main", {}, {});
  p.body("main", {p.set("b", p.ref("a"))});
  p.compile();
  p.run();
  Text a = g_texts.get(p.global_section().info[p.index_of("a")].data_index);
  Text b = g_texts.get(p.global_section().info[p.index_of("b")].data_index);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(text_equal_chars(b, "abc"));
}

// The board (map 0) takes a block of its own when a map is assigned to it;
// any other map variable shares the value's block.
TEST(Variables, BoardMapAssignmentMakesTheBoardUnique) {
  g_maps.destroy();
  auto map_var = [](const std::string& label, int32_t width) {
    Map m = map_create(width, 1);
    fixture::Item v = I(engine::kMapId);
    v.label = label;
    v.data_section = core::kSectionMap;
    v.data_index = g_maps.add(m);
    ValueTraits<Map>::release(m);
    return v;
  };
  Program p;
  p.global(map_var("board", 15));
  p.global(map_var("level", 20));
  p.global(map_var("copy", 1));
  p.function("main", {}, {});
  p.body("main", {p.set("board", p.ref("level")), p.set("copy", p.ref("level"))});
  p.compile();
  p.run();
  EXPECT_EQ(g_maps.get(0)->width, 20);
  EXPECT_NE(g_maps.get(0), g_maps.get(1));
  EXPECT_EQ(g_maps.get(2), g_maps.get(1));
  g_maps.destroy();
}

TEST(Variables, BadReferenceIsNotCompiled) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  fixture::Item bad = I(engine::kRealId, {num("5")});
  bad.ref_section = core::kSectionGlobal;
  bad.ref_index = 1000;
  p.body("main", {std::move(bad), p.set("x", num("1"))});
  p.compile();
  p.run();
  EXPECT_EQ(p.number("x"), 1.0);
}

}  // namespace
