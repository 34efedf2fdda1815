// Programs nested far deeper than any program assembled in the editor. The
// compiler translates items to a fixed nesting depth and drops what lies
// deeper, as items that supply nothing; translating and running the deepest
// code it keeps must fit comfortably in the default 8 MB main-thread stack.
// The stack use is measured on a thread whose stack is a painted buffer, so
// that the figure holds for the build at hand, sanitizers included.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/stack_limit.h"
#include "program_fixture.h"

using namespace values;
using namespace engine;

namespace {

using fixture::I;
using fixture::Item;
using fixture::num;
using fixture::Program;
using fixture::slot;

constexpr size_t kMainStack = size_t{8} << 20;
constexpr uint8_t kPaint = 0xA5;

void* run_work(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

// Runs work on a thread with a stack of the given size and returns how many
// bytes of that stack it touched (the stack grows downwards, so the bytes
// still painted at the low end were never used).
size_t stack_used(size_t size, std::function<void()> work) {
  auto* stack = static_cast<uint8_t*>(std::aligned_alloc(4096, size));
  std::memset(stack, kPaint, size);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, size);
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attr, run_work, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  size_t untouched = 0;
  while (untouched < size && stack[untouched] == kPaint) ++untouched;
  std::free(stack);
  return size - untouched;
}

// The fixture flattens its trees recursively, with far bigger frames than
// the compiler's; it gets a stack of its own.
void compile_on_big_stack(Program& p) {
  stack_used(size_t{64} << 20, [&] { p.compile(); });
}

// Every jump of the code stays inside the code array.
void expect_code_in_bounds() {
  ASSERT_LE(engine::main_call_index, engine::code_count);
  for (int32_t i = 0; i < engine::code_count; ++i) {
    const ExecItem& e = engine::code[i];
    ASSERT_NE(e.handler, nullptr) << i;
    ASSERT_GE(e.skip, 0) << i;
    ASSERT_LE(i + e.skip, engine::code_count) << i;
  }
}

// One way of nesting: the command that sets "x" through `depth` nested
// items, and the value x then has when every level is compiled.
struct Nesting {
  const char* name;
  std::function<Item(Program&, int)> command;
  std::function<double(int)> full_value;
};

Item nested_sum(int depth) {
  Item x = num("1");
  for (int d = 0; d < depth; ++d) {
    Item sum = I(fixture::kAdd);
    sum.children.push_back(num("1"));
    sum.children.push_back(std::move(x));
    x = std::move(sum);
  }
  return x;
}

Item nested_ifs(Program& p, int depth) {
  Item inner = p.set("x", num("1"));
  for (int d = 0; d < depth; ++d) {
    std::vector<Item> then;
    then.push_back(std::move(inner));
    Item cond = I(engine::kIfId);
    cond.children.push_back(slot(engine::kIfCondId, {I(engine::kTrueId)}));
    cond.children.push_back(slot(engine::kThenId, std::move(then)));
    inner = std::move(cond);
  }
  return inner;
}

// inc(n) gives n + 1; the calls are nested as each other's argument.
Item nested_calls(Program& p, int depth) {
  Item arg = num("0");
  for (int d = 0; d < depth; ++d) {
    std::vector<std::pair<std::string, Item>> args;
    args.emplace_back("n", std::move(arg));
    arg = p.call("inc", std::move(args));
  }
  return p.set("x", std::move(arg));
}

const Nesting kNestings[] = {
    {"operators", [](Program& p, int depth) { return p.set("x", nested_sum(depth)); },
     [](int depth) { return depth + 1.0; }},
    {"if statements", nested_ifs, [](int) { return 1.0; }},
    {"calls as arguments", nested_calls, [](int depth) { return static_cast<double>(depth); }},
};

struct Outcome {
  double x = 0;
  double after = 0;  // set by the command after the deep one
  size_t stack = 0;
  bool balanced = false;
};

// Builds main with the deep command followed by one that sets "after",
// then compiles it again and runs it on the measured stack (the fixture's
// own flattening of the tree stays outside the measurement).
Outcome compile_and_run(const Nesting& nesting, int depth) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.global(Program::var(engine::kRealId, "after"));
  p.function("main", {}, {});
  p.function("inc", {Program::var(engine::kRealId, "n")}, {Program::var(engine::kRealId, "r")});
  p.body("inc", {p.set("r", I(fixture::kAdd, {p.ref("n"), num("1")}))});
  std::vector<Item> main;
  main.push_back(nesting.command(p, depth));
  main.push_back(p.set("after", num("7")));
  p.body("main", std::move(main));
  Outcome out;
  int32_t numbers = 0;
  compile_on_big_stack(p);
  out.stack = stack_used(kMainStack, [&] {
    engine::compile_program(p.global_section(), p.local_section(), p.program_section());
    numbers = g_numbers.count;
    p.run();
  });
  expect_code_in_bounds();
  out.x = p.number("x");
  out.after = p.number("after");
  out.balanced = g_numbers.count == numbers;
  return out;
}

TEST(DeepNesting, ShallowProgramsRunInFull) {
  for (const Nesting& nesting : kNestings) {
    Outcome o = compile_and_run(nesting, 500);
    EXPECT_EQ(o.x, nesting.full_value(500)) << nesting.name;
    EXPECT_EQ(o.after, 7.0) << nesting.name;
    EXPECT_TRUE(o.balanced) << nesting.name;
  }
}

// Beyond the bound the same depth is compiled however deep the tree goes,
// the rest of the program still runs, and the deepest code that is kept
// compiles and runs in under a quarter of the main stack.
TEST(DeepNesting, ItemsBeyondTheBoundAreDroppedAndTheStackSuffices) {
  for (const Nesting& nesting : kNestings) {
    Outcome deep = compile_and_run(nesting, 3000);
    Outcome deeper = compile_and_run(nesting, 4000);
    EXPECT_EQ(deep.x, deeper.x) << nesting.name;
    EXPECT_NE(deep.x, nesting.full_value(3000)) << nesting.name;
    EXPECT_EQ(deep.after, 7.0) << nesting.name;
    EXPECT_TRUE(deep.balanced && deeper.balanced) << nesting.name;
    EXPECT_LT(deeper.stack, kMainStack / 4) << nesting.name;
    RecordProperty(std::string("stack bytes, ") + nesting.name, std::to_string(deeper.stack));
  }
  // Operands are kept level by level down to the bound, which lies far
  // beyond what people assemble.
  Outcome sum = compile_and_run(kNestings[0], 3000);
  EXPECT_GE(sum.x, 1000.0);
}

// Groups in a sequence are walked in place, not nested: any depth of them
// is compiled and runs.
TEST(DeepNesting, NestedGroupsAreNotBounded) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  Item g = p.set("x", num("5"));
  for (int d = 0; d < 5000; ++d) {
    Item outer = I(engine::kGroupId);
    outer.children.push_back(std::move(g));
    g = std::move(outer);
  }
  std::vector<Item> main;
  main.push_back(std::move(g));
  p.body("main", std::move(main));
  compile_on_big_stack(p);
  p.run();
  EXPECT_EQ(p.number("x"), 5.0);
}

// f gives 1 + (1 + ... (1 + f())) with `depth` levels around its own call;
// main's own call takes one level of the budget of 200, so 199 bodies of f
// run, the innermost call runs none (r stays 0) and a full run gives
// 199 x depth. floor moves the lowest stack address calls may reach (null:
// no check, as before start-up); it must lie in the stack of the thread
// that runs.
double deep_recursion(int depth, const char* floor, bool& balanced) {
  Program p;
  p.global(Program::var(engine::kRealId, "x"));
  p.function("main", {}, {});
  p.function("f", {}, {Program::var(engine::kRealId, "r")});
  Item sum = p.call("f");
  for (int d = 0; d < depth; ++d) sum = I(fixture::kAdd, {num("1"), std::move(sum)});
  p.body("f", {p.set("r", std::move(sum))});
  p.body("main", {p.set("x", p.call("f"))});
  compile_on_big_stack(p);
  int32_t numbers = g_numbers.count;
  const char* saved = core::g_stack_floor;
  core::g_stack_floor = floor;
  p.run();
  core::g_stack_floor = saved;
  balanced = g_numbers.count == numbers;
  return p.number("x");
}

// Run on a stack of the 64 MB that programs get (core/stack_limit.h): the
// whole recursion needs more than the 8 MB of a test's main thread at the
// frame sizes of a sanitizer build.
TEST(DeepNesting, RecursionOfADeepBodyStopsWhenTheStackIsNearlyFull) {
  constexpr int kDepth = 400;
  stack_used(size_t{64} << 20, [] {
    bool balanced = false;
    EXPECT_EQ(deep_recursion(kDepth, nullptr, balanced), 199.0 * kDepth);
    EXPECT_TRUE(balanced);
    // With only about 1 MB left, calls stop running their bodies long
    // before the budget does, each level still adding its whole depth, and
    // the stacks unwind in full.
    const char* frame = static_cast<const char*>(__builtin_frame_address(0));
    double x = deep_recursion(kDepth, frame - (1 << 20), balanced);
    EXPECT_GT(x, 0.0);
    EXPECT_LT(x, 199.0 * kDepth);
    EXPECT_EQ(std::fmod(x, kDepth), 0.0);
    EXPECT_TRUE(balanced);
  });
}

}  // namespace
