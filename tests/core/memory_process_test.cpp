// Behaviour that resets the whole allocator or runs it out of address space,
// tried in child processes so that the test process keeps its own allocator
// intact.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/child_process.h"
#include "core/memory.h"
#include "core/memory_sanitizer.h"

namespace {

using fixture::address_space_in_use;
using fixture::ChildResult;
using fixture::exit_code;
using fixture::run_in_child;

bool mapped(std::uintptr_t page) {
  unsigned char state;
  return mincore(reinterpret_cast<void*>(page), 4096, &state) == 0 || errno != ENOMEM;
}

TEST(MemoryDestroy, ReleasesEverythingAtOnceAndTheNextAllocationStartsAfresh) {
  const ChildResult result = run_in_child([] {
    ASSERT_TRUE(core::mem_start());
    ASSERT_TRUE(core::mem_start());  // a second start changes nothing
    void* small = core::mem_allocate(100);
    void* large = core::mem_allocate(10000);
    std::memset(small, 1, 100);
    std::memset(large, 2, 10000);
    const std::uintptr_t region =
        reinterpret_cast<std::uintptr_t>(small) & ~std::uintptr_t{0xFFFFF};
    const core::MemStatistics before = core::mem_statistics();
    EXPECT_GE(before.regions, 1);
    EXPECT_GE(before.heap_blocks, 1);

    core::mem_destroy();
    const core::MemStatistics after = core::mem_statistics();
    EXPECT_EQ(after.regions, 0);
    EXPECT_EQ(after.committed_pages, 0);
    EXPECT_EQ(after.heap_blocks, 0);
    // Under AddressSanitizer the regions stay mapped, poisoned, for the leak
    // checker; otherwise their address space is given back.
    if (!core::kSanitizerActive) {
      EXPECT_FALSE(mapped(region));
    }

    // Blocks from before are ignored, as by a shutdown's late releases.
    core::mem_free(small);
    core::mem_free(large);
    EXPECT_EQ(core::mem_reallocate(large, 20000), nullptr);

    void* again = core::mem_allocate(100);
    std::memset(again, 3, 100);
    EXPECT_TRUE(core::mem_block_info(again).small);
    EXPECT_EQ(core::mem_statistics().regions, 1);
    void* large_again = core::mem_allocate(10000);
    EXPECT_EQ(core::mem_statistics().heap_blocks, 1);
    core::mem_free(large_again);
    EXPECT_EQ(core::mem_statistics().heap_blocks, 0);
  });
  EXPECT_EQ(exit_code(result), 0) << result.error_output;
}

TEST(MemoryOutOfMemory, AClassWithoutANewRegionFallsBackToTheHeap) {
#ifdef VORLIN_ASAN
  // As above: the address-space limit cannot work under AddressSanitizer.
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
  const ChildResult result = run_in_child([] {
    ASSERT_TRUE(core::mem_start());
    // Too little address space for another region, enough for the heap.
    const rlimit limit{address_space_in_use() + (768u << 10), RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    const int32_t regions = core::mem_statistics().regions;
    // One page per block: the regions' free pages run out first.
    void* block = nullptr;
    for (int i = 0; i < 100000; ++i) {
      block = core::mem_allocate(4096);
      if (!core::mem_block_info(block).small) break;
    }
    const core::MemBlockInfo info = core::mem_block_info(block);
    EXPECT_FALSE(info.small);
    EXPECT_EQ(info.size, 4096);
    EXPECT_EQ(core::mem_statistics().regions, regions);
    std::memset(block, 5, 4096);
    const std::ptrdiff_t heap_blocks = core::mem_statistics().heap_blocks;
    core::mem_free(block);
    EXPECT_EQ(core::mem_statistics().heap_blocks, heap_blocks - 1);
  });
  EXPECT_EQ(exit_code(result), 0) << result.error_output;
}

}  // namespace
