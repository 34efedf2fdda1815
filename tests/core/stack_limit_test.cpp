#include "core/stack_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "support/vorlin_process.h"

namespace {

// Each test runs in its own process under CTest, so raising the limit here
// touches no other test.
TEST(StackLimit, StartLetsTheMainStackGrowAndSetsAFloorBelowTheCaller) {
  EXPECT_FALSE(core::stack_limit_nearly_full());
  core::stack_limit_start();
  ASSERT_NE(core::g_stack_floor, nullptr);
  const char* frame = static_cast<const char*>(__builtin_frame_address(0));
  EXPECT_LT(core::g_stack_floor, frame);
  EXPECT_FALSE(core::stack_limit_nearly_full());
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= (rlim_t{64} << 20)) {
    EXPECT_TRUE(limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= (rlim_t{64} << 20));
    // Well over the usual 8 MB lies between the caller and the floor.
    EXPECT_GT(frame - core::g_stack_floor, 32 << 20);
  }
}

// f's body nests its own call 1000 operators deep; main's exit code is f()
// modulo 256. The whole recursion (199 bodies of 1000 levels each) needs far
// more stack than 1, 2 or 4 MB, and where the stack would not hold it the
// guard ends the recursion as the call budget does.
std::string deep_recursion_source() {
  constexpr int kDepth = 1000;
  std::string source =
      "languages en\nglobal\n  function f\nfunction main\n  oparam\n    return_code\n"
      "  body\n    return_code\n      function f\n"
      "function f\n  oparam\n    real r = 0\n  body\n    real r\n";
  std::string indent = "      ";
  for (int d = 0; d < kDepth; ++d) {
    source += indent + "+\n" + indent + "  1\n";
    indent += "  ";
  }
  source += indent + "function f\n";
  return source;
}

// However low the hard stack limit of the process (some containers and CI
// runners set 4 MB), the run-time runs the program on a stack of its own
// choosing: a deep program gets the result it gets under the usual limits,
// and never a crash.
TEST(StackLimit, ADeepProgramRunsAlikeUnderAnyHardStackLimit) {
  test_support::TempDir dir;
  const std::string image = test_support::build_program(dir, "deep", deep_recursion_source());
  ASSERT_FALSE(image.empty());
  test_support::VorlinCall call;
  call.args = {"--headless", image};
  const test_support::VorlinRun usual = test_support::run_vorlin(call);
  ASSERT_EQ(usual.signal, 0) << usual.err;
  EXPECT_EQ(usual.exit_code, 199000 % 256) << usual.err;
  for (rlim_t megabytes : {1, 2, 4}) {
    call.stack_limit = megabytes << 20;
    const test_support::VorlinRun run = test_support::run_vorlin(call);
    EXPECT_EQ(run.signal, 0) << megabytes << " MB: " << run.err;
    EXPECT_EQ(run.exit_code, usual.exit_code) << megabytes << " MB: " << run.err;
    EXPECT_EQ(run.err, "") << megabytes << " MB";
  }
}

}  // namespace
