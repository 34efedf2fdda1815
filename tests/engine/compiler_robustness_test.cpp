// The compiler on item sections that no building tool would write: random
// flags, identifiers, references and data indexes. It must neither fail nor
// read outside its sections, the code it produces must keep every jump
// inside the code array, and running that code must end with the value
// stacks back at their globals.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/translation_modules.h"
#include "core/image_format.h"
#include "core/run_options.h"
#include "engine/calls.h"
#include "engine/compiler.h"
#include "engine/run_loop.h"
#include "platform/event_loop.h"
#include "program_fixture.h"

using namespace core;
using namespace values;
using namespace engine;
using namespace app;

namespace {

// Identifiers worth mixing: the structural ones, the variables, list
// settings, calls and a few of the expression families.
constexpr int32_t kIds[] = {
    0,  1,  2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17, 24, 27,
    28, 29, 34,  39,  40,  41,  43,  44,  45,  46,  47,  48,  49,  51,  53,  54,  56,  63, 64, 65,
    66, 73, 122, 244, 245, 246, 247, 248, 250, 253, 255, 256, 257, 285, 402, 477, 636, 999};

struct RandomSection {
  std::vector<core::ProgramItem> items;
  std::vector<engine::ItemInfo> info;

  engine::ItemSection section() {
    info.assign(items.size() + 1, engine::ItemInfo{});
    engine::ItemSection s;
    s.items = items.data();
    s.info = info.data();
    s.count = static_cast<int32_t>(items.size());
    return s;
  }
};

// Function items mostly get the data section that links them on (3 for
// declarations in GLOBAL, 4 for definitions in LOCAL), so that calls compile.
RandomSection random_section(std::mt19937& rng, int32_t count, int32_t buffer_size,
                             int32_t function_data_section, int32_t function_data_range) {
  RandomSection r;
  auto pick = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  for (int32_t i = 0; i < count; ++i) {
    core::ProgramItem it{};
    uint32_t flags = 0;
    if (pick(0, 2) > 0) flags |= core::kItemHasChildren;
    if (pick(0, 2) > 0) flags |= core::kItemHasNext;
    if (pick(0, 15) == 0) flags |= core::kItemDisabled;
    if (pick(0, 15) == 0) flags |= core::kItemInDisabled;
    it.flags = flags;
    it.ref_section = pick(0, 4);
    it.ref_index = pick(-2, count + 2);
    it.data_section = pick(-1, 5);
    it.data_index = pick(-2, buffer_size + 2);
    it.icon_index = -1;
    it.name_index = pick(-2, buffer_size + 2);
    it.function_id = kIds[pick(0, static_cast<int32_t>(std::size(kIds)) - 1)];
    if (it.function_id == 47 && function_data_section >= 0 && pick(0, 2) > 0) {
      it.data_section = function_data_section;
      it.data_index = pick(0, function_data_range - 1);
    }
    r.items.push_back(it);
  }
  return r;
}

TEST(CompilerRobustness, RandomSectionsCompileAndRunBalanced) {
  int runs = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    fixture::Program::reset_buffers();
    fixture::TestHandlers handlers;
    std::mt19937 rng(seed);
    constexpr int32_t kBuffer = 8;
    for (int32_t i = 0; i < kBuffer; ++i) {
      g_numbers.add(i);
      g_logic.add(static_cast<uint8_t>(i & 1));
      Text t = text_from_chars("3");
      g_texts.add(t);
      text_release(t);
    }
    RandomSection global = random_section(rng, 20, kBuffer, core::kSectionLocal, 30);
    RandomSection local = random_section(rng, 30, kBuffer, core::kSectionProgram, 60);
    RandomSection program = random_section(rng, 60, kBuffer, -1, 0);
    // The main function's definition, with the first body.
    local.items[0].function_id = 47;
    local.items[0].data_section = core::kSectionProgram;
    local.items[0].data_index = 0;
    engine::ItemSection g = global.section(), l = local.section(), p = program.section();
    engine::tree_pass(g);
    engine::list_pass(g, true);
    engine::sprite_property_pass(g);
    engine::tree_pass(l);
    engine::list_pass(l, false);
    engine::local_offset_pass(l);
    engine::sprite_property_pass(l);
    engine::tree_pass(p);
    register_builtin_translations();
    engine::compile_program(g, l, p);

    ASSERT_LE(engine::main_call_index, engine::code_count) << seed;
    for (int32_t i = 0; i < engine::code_count; ++i) {
      const ExecItem& e = engine::code[i];
      ASSERT_NE(e.handler, nullptr) << seed;
      ASSERT_GE(e.skip, 0) << "seed " << seed << " item " << i;
      ASSERT_LE(i + e.skip, engine::code_count) << "seed " << seed << " item " << i;
      if (engine::is_call_handler(e.handler)) {
        ASSERT_GE(e.data1, 0) << seed;
        ASSERT_LT(e.data1, engine::code_count) << seed;
      }
    }
    for (int32_t i = 0; i < p.count; ++i) {
      ASSERT_GE(p.info[i].size, 1);
      ASSERT_LE(i + p.info[i].size, p.count);
    }

    // Run it in virtual time with a tick limit, so that every loop and
    // wait ends, and a small call budget, so that recursion stays shallow.
    if (engine::code_count == 0) continue;
    ++runs;
    int32_t numbers = g_numbers.count, texts = g_texts.count, lists = g_lists.count;
    platform::timer_set_virtual(true);
    platform::timer_start(engine::kTimerPeriodMs);
    g_run_options.max_ticks = engine::run_loop_tick_count + 3;
    engine::reset_run_state();
    engine::call_budget = 6;
    engine::run_command_at(engine::code + engine::main_call_index);
    platform::quit_take();
    platform::timer_stop();
    platform::timer_set_virtual(false);
    g_run_options.max_ticks = -1;
    EXPECT_EQ(g_numbers.count, numbers) << seed;
    EXPECT_EQ(g_texts.count, texts) << seed;
    EXPECT_EQ(g_lists.count, lists) << seed;
  }
  EXPECT_GT(runs, 250);
  engine::reset_run_state();
  fixture::Program::reset_buffers();
}

}  // namespace
