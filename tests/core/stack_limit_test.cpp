#include "core/stack_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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

}  // namespace
