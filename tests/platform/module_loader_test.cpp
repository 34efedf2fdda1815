#include "platform/module_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "probe.h"

// The test modules are reached through stubs as vorlin reaches its own.
// Under ctest every case runs in a process of its own, so the first call in
// a case opens the module through the stub's lazy entry, and later calls go
// straight to the function: each case checks both.

namespace {

void search_probe_modules_only() { setenv("VORLIN_MODULE_PATH", VORLIN_PROBE_MODULES, 1); }

TEST(ModuleStubs, LongDoublesPassWithEveryBitAndLeaveTheX87StackBalanced) {
  search_probe_modules_only();
  const long double x = 1.0L + 0x1p-62L;  // more bits than a double holds
  // More calls than the x87 stack has registers: a result left on it would
  // overflow it.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(platform::probe_long_double(x, 3), x * 3) << i;
}

TEST(ModuleStubs, OpeningAModuleKeepsTheFloatingPointModes) {
  search_probe_modules_only();
  // The run's modes as start-up sets them: the x87 at 64-bit precision.
  uint16_t before, after;
  uint32_t sse_before, sse_after;
  __asm__ volatile("fnstcw %0" : "=m"(before));
  __asm__ volatile("stmxcsr %0" : "=m"(sse_before));
  ASSERT_EQ(platform::probe_integers(1, 0, 0, 0, 0, 0, 0, 0), 1);
  __asm__ volatile("fnstcw %0" : "=m"(after));
  __asm__ volatile("stmxcsr %0" : "=m"(sse_after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(sse_after, sse_before);
}

TEST(ModuleStubs, EightDoublesInVectorRegisters) {
  search_probe_modules_only();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(platform::probe_doubles(0.5, 1, 2, 3, 4, 5, 6, 7.25),
              0.5 + 2 + 6 + 12 + 20 + 30 + 42 + 58);
}

TEST(ModuleStubs, IntegersInRegistersAndOnTheStack) {
  search_probe_modules_only();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(platform::probe_integers(1, 2, 3, 4, 5, 6, 7, int64_t{1} << 40),
              1 + 4 + 9 + 16 + 25 + 36 + 49 + (int64_t{8} << 40));
}

TEST(ModuleStubs, RecordsPassedAndReturnedInMemory) {
  search_probe_modules_only();
  for (int i = 0; i < 2; ++i) {
    platform::ProbeRecord out = platform::probe_record({1, 2, 3}, 10);
    EXPECT_EQ(out.first, 11);
    EXPECT_EQ(out.second, 4);
    EXPECT_EQ(out.third, -7);
  }
}

TEST(ModuleStubs, VariadicCallsKeepTheirCountOfVectorRegisters) {
  search_probe_modules_only();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(platform::probe_variadic(3, 1.0, 2.0, 3.0), 123.0);
}

TEST(ModuleStubs, ExceptionsReachTheCaller) {
  search_probe_modules_only();
  for (int code : {7, 8}) {
    try {
      platform::probe_throw(code);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "probe " + std::to_string(code));
    }
  }
}

TEST(ModuleStubs, AModuleThatIsMissingIsToldOnceAndAnswersNothing) {
  search_probe_modules_only();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(platform::probe_absent_number(5), 0);
    platform::ProbePair pair = platform::probe_absent_pair();
    EXPECT_EQ(pair.left, 0);
    EXPECT_EQ(pair.right, 0);
    EXPECT_EQ(pair.rest, 0);
    EXPECT_EQ(platform::probe_absent_name(), nullptr);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("vorlin: the module vorlin-absent.so is in none of ") +
                VORLIN_PROBE_MODULES + "; going on without it\n");
}

TEST(ModuleSearchPath, OrderAndOverride) {
  struct Case {
    const char* executable;
    const char* override_path;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      // Beside the executable, then an installed tree's lib/vorlin, then the
      // folders compiled in.
      {"/opt/v/bin/vorlin", nullptr, {"/opt/v/bin", "/opt/v/lib/vorlin", "/inst", "/built"}},
      {"/vorlin", nullptr, {"/", "/lib/vorlin", "/inst", "/built"}},
      // A folder is searched once.
      {"/inst/vorlin", "", {"/inst", "/lib/vorlin", "/built"}},
      {"/x/built/vorlin", nullptr, {"/x/built", "/x/lib/vorlin", "/inst", "/built"}},
      // The override alone, its empty entries and repeats dropped.
      {"/opt/v/bin/vorlin", "/a::/b:/a", {"/a", "/b"}},
      // Without the executable's path, the folders compiled in.
      {"", nullptr, {"/inst", "/built"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::module_search_path(c.executable, c.override_path, "/inst", "/built"),
              c.folders)
        << c.executable << " " << (c.override_path ? c.override_path : "(none)");
}

}  // namespace
