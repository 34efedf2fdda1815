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
#include <vector>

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

constexpr std::uintptr_t kMegabyte = std::uintptr_t{1} << 20;

// The region of a small block.
std::uintptr_t region_of(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block) & ~(kMegabyte - 1);
}

// Takes every free megabyte of the span bytes below top with a mapping that
// gives no access and costs no memory, as other libraries and the system
// take address space near the allocator's.
void crowd_below(std::uintptr_t top, std::uintptr_t span) {
  const std::uintptr_t bottom = top > span ? top - span : kMegabyte;
  for (std::uintptr_t a = top - kMegabyte; a >= bottom; a -= kMegabyte) {
    void* wanted = reinterpret_cast<void*>(a);
    void* got = mmap(wanted, kMegabyte, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (got != MAP_FAILED && got != wanted) munmap(got, kMegabyte);
  }
}

// Allocates one-page blocks while they come from regions, at most limit.
std::vector<void*> fill_pages(int limit) {
  std::vector<void*> blocks;
  while (static_cast<int>(blocks.size()) < limit) {
    void* block = core::mem_allocate(4096);
    if (!core::mem_block_info(block).small) {
      core::mem_free(block);
      break;
    }
    std::memset(block, 7, 4096);
    blocks.push_back(block);
  }
  return blocks;
}

// With the 4 GB below its first region taken by others, the allocator goes
// on with regions further away instead of handing out heap blocks.
TEST(MemoryAddressSpace, RegionsGoOnBeyondFourGigabytesOfOthersMappings) {
  const ChildResult result = run_in_child([] {
    ASSERT_TRUE(core::mem_start());
    void* first = core::mem_allocate(4096);
    crowd_below(region_of(first), std::uintptr_t{4} << 30);
    // Three regions' worth of pages.
    const std::vector<void*> blocks = fill_pages(3 * 255);
    EXPECT_EQ(blocks.size(), 3u * 255);
    EXPECT_GE(core::mem_statistics().regions, 3);
    for (void* block : blocks) core::mem_free(block);
    core::mem_free(first);
  });
  EXPECT_EQ(exit_code(result), 0) << result.error_output;
}

// When no region can be had at all, every allocation that would need one
// learns so at once and takes a heap block; once regions are given back,
// allocations come from regions again.
TEST(MemoryAddressSpace, AFullWindowIsDecidedAtOnce) {
  const ChildResult result = run_in_child([] {
    // The child inherits the test process's allocator; free blocks left in
    // its classes by earlier tests would serve the small allocations below
    // without a region, so the child starts from an allocator of its own.
    core::mem_destroy();
    ASSERT_TRUE(core::mem_start());
    // Two regions of the allocator's, then the address space around them
    // taken by others.
    std::vector<void*> blocks = fill_pages(300);
    ASSERT_EQ(blocks.size(), 300u);
    crowd_below(region_of(blocks[0]), std::uintptr_t{64} << 30);
    for (void* block : fill_pages(1000)) blocks.push_back(block);
    EXPECT_LT(blocks.size(), 1000u);
    // Each of these would search the whole window if fullness were not
    // known (the child's alarm ends a run that does).
    std::vector<void*> small_blocks;
    for (int i = 0; i < 100000; ++i) {
      void* block = core::mem_allocate(8);
      EXPECT_FALSE(core::mem_block_info(block).small);
      small_blocks.push_back(block);
    }
    for (void* block : small_blocks) core::mem_free(block);
    for (void* block : blocks) core::mem_free(block);
    // The emptied regions: one kept in reserve, the other given back and
    // found again.
    const std::vector<void*> again = fill_pages(1000);
    EXPECT_GE(again.size(), 2u * 255);
    for (void* block : again) core::mem_free(block);
  });
  EXPECT_EQ(exit_code(result), 0) << result.error_output;
}

}  // namespace
