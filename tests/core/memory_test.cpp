#include "core/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kRegion = 1 << 20;

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The byte at position i of a block filled with the given seed.
std::uint8_t pattern(std::uint32_t seed, std::ptrdiff_t i) {
  return static_cast<std::uint8_t>(seed * 131 + static_cast<std::uint32_t>(i) * 7 + (i >> 8));
}

void fill(void* block, std::ptrdiff_t from, std::ptrdiff_t to, std::uint32_t seed) {
  auto* bytes = static_cast<std::uint8_t*>(block);
  for (std::ptrdiff_t i = from; i < to; ++i) bytes[i] = pattern(seed, i);
}

// Position of the first byte that differs from the pattern, or n.
std::ptrdiff_t first_difference(const void* block, std::ptrdiff_t n, std::uint32_t seed) {
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  for (std::ptrdiff_t i = 0; i < n; ++i)
    if (bytes[i] != pattern(seed, i)) return i;
  return n;
}

// True while the system keeps the page in memory.
bool resident(std::uintptr_t page) {
  unsigned char state = 0;
  return mincore(reinterpret_cast<void*>(page), kPage, &state) == 0 && (state & 1) != 0;
}

TEST(MemoryAllocate, TakesTheFirstClassThatHoldsTheRequest) {
  struct Case {
    std::ptrdiff_t n;
    bool small;
    std::ptrdiff_t size;
  };
  const Case cases[] = {
      {0, true, 8},       {-5, true, 8},       {1, true, 8},        {8, true, 8},
      {9, true, 16},      {100, true, 128},    {2048, true, 2048},  {2049, true, 4096},
      {4096, true, 4096}, {4097, false, 4352}, {5000, false, 5120}, {65536, false, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    void* block = core::mem_allocate(c.n);
    ASSERT_NE(block, nullptr);
    const core::MemBlockInfo info = core::mem_block_info(block);
    EXPECT_EQ(info.small, c.small);
    EXPECT_EQ(info.size, c.size);
    // Class blocks are aligned to their size: a 4096-byte block fills a page.
    EXPECT_EQ(address(block) % static_cast<std::uintptr_t>(c.small ? c.size : 16), 0u);
    const std::ptrdiff_t n = std::max<std::ptrdiff_t>(c.n, 1);
    fill(block, 0, n, 1);
    EXPECT_EQ(first_difference(block, n, 1), n);
    core::mem_free(block);
  }
}

TEST(MemoryReallocate, KeepsOrMovesBlocksByTheirClassAndUse) {
  enum Place { kSame, kMoved, kEither };
  struct Case {
    std::ptrdiff_t from;  // a heap block of this size when from_heap
    bool from_heap;
    std::ptrdiff_t to;
    Place place;
    bool small;
    std::ptrdiff_t size;
  };
  const Case cases[] = {
      {64, false, 40, kSame, true, 64},          {64, false, 17, kSame, true, 64},
      {64, false, 64, kSame, true, 64},          {64, false, 16, kMoved, true, 16},
      {64, false, 65, kMoved, true, 128},        {8, false, 1, kSame, true, 8},
      {16, false, 8, kSame, true, 16},           {16, false, 4, kMoved, true, 8},
      {16, false, 5, kSame, true, 16},           {4096, false, 1025, kSame, true, 4096},
      {4096, false, 1024, kMoved, true, 1024},   {4096, false, 4097, kMoved, false, 4352},
      {3000, true, 100, kMoved, true, 128},      {3000, true, 2048, kMoved, true, 2048},
      {3000, true, 2049, kEither, false, 2304},  {5000, true, 20000, kEither, false, 20224},
      {20000, true, 4097, kEither, false, 4352},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.from_heap ? " (heap)" : "") << " -> " << c.to);
    void* block = core::mem_allocate(c.from_heap ? 5000 : c.from);
    if (c.from_heap) block = core::mem_reallocate(block, c.from);
    ASSERT_EQ(core::mem_block_info(block).small, !c.from_heap);
    fill(block, 0, c.from, 2);
    void* result = core::mem_reallocate(block, c.to);
    ASSERT_NE(result, nullptr);
    if (c.place == kSame) {
      EXPECT_EQ(result, block);
    } else if (c.place == kMoved) {
      EXPECT_NE(result, block);
    }
    const core::MemBlockInfo info = core::mem_block_info(result);
    EXPECT_EQ(info.small, c.small);
    EXPECT_EQ(info.size, c.size);
    const std::ptrdiff_t kept = std::min(c.from, c.to);
    EXPECT_EQ(first_difference(result, kept, 2), kept);
    core::mem_free(result);
  }
}

TEST(MemoryReallocate, NullAndNonPositiveSizes) {
  EXPECT_EQ(core::mem_reallocate(nullptr, 0), nullptr);
  EXPECT_EQ(core::mem_reallocate(nullptr, -1), nullptr);
  void* fresh = core::mem_reallocate(nullptr, 10);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(core::mem_block_info(fresh).size, 16);

  // Shrinking to nothing frees: the block is handed out again at once.
  EXPECT_EQ(core::mem_reallocate(fresh, 0), nullptr);
  EXPECT_EQ(core::mem_allocate(16), fresh);
  EXPECT_EQ(core::mem_reallocate(fresh, -3), nullptr);

  void* large = core::mem_allocate(10000);
  const std::ptrdiff_t heap_blocks = core::mem_statistics().heap_blocks;
  EXPECT_EQ(core::mem_reallocate(large, 0), nullptr);
  EXPECT_EQ(core::mem_statistics().heap_blocks, heap_blocks - 1);
}

TEST(MemoryFree, IgnoresAddressesThatAreNoLiveBlock) {
  auto* block = static_cast<char*>(core::mem_allocate(64));
  fill(block, 0, 64, 3);
  const std::uintptr_t region = address(block) & ~(kRegion - 1);
  // Inside the block, and in the region's descriptor page.
  void* const strays[] = {block + 1,
                          block + 8,
                          block + 32,
                          block + 63,
                          reinterpret_cast<void*>(region),
                          reinterpret_cast<void*>(region + 16)};
  for (void* stray : strays) {
    SCOPED_TRACE(stray);
    core::mem_free(stray);
    EXPECT_EQ(core::mem_reallocate(stray, 10), nullptr);
    EXPECT_EQ(core::mem_block_info(stray).size, 0);
  }
  EXPECT_EQ(core::mem_block_info(block).size, 64);
  EXPECT_EQ(first_difference(block, 64, 3), 64);
  // Had a stray been taken for a block, the class would hand it out next.
  for (int i = 0; i < 4; ++i) {
    const std::uintptr_t next = address(core::mem_allocate(64));
    EXPECT_TRUE(next + 64 <= address(block) || next >= address(block) + 64);
  }
}

TEST(MemoryPages, AnEmptyPageStaysCommittedUntilASecondOneEmpties) {
  // One 4096-byte block fills a page, so these two lie on two pages and the
  // class has no empty page left.
  void* first = core::mem_allocate(4096);
  void* second = core::mem_allocate(4096);
  fill(first, 0, 4096, 4);
  const int32_t committed = core::mem_statistics().committed_pages;

  core::mem_free(first);
  EXPECT_EQ(core::mem_statistics().committed_pages, committed);
  EXPECT_TRUE(resident(address(first)));

  core::mem_free(second);
  EXPECT_EQ(core::mem_statistics().committed_pages, committed - 1);
  EXPECT_FALSE(resident(address(first)));

  // The page kept serves the next request without committing.
  EXPECT_EQ(core::mem_allocate(4096), second);
  EXPECT_EQ(core::mem_statistics().committed_pages, committed - 1);
  core::mem_free(second);
}

TEST(MemoryPages, AlternatingAtAPageBoundaryKeepsThePage) {
  // Fill the 8-byte class up to a page boundary: the last block taken opens
  // a fresh page, whose release and reuse must not commit again.
  std::vector<void*> blocks;
  int32_t committed = core::mem_statistics().committed_pages;
  while (core::mem_statistics().committed_pages == committed)
    blocks.push_back(core::mem_allocate(8));
  committed = core::mem_statistics().committed_pages;
  void* opener = blocks.back();
  for (int i = 0; i < 100; ++i) {
    core::mem_free(opener);
    opener = core::mem_allocate(8);
    EXPECT_EQ(core::mem_statistics().committed_pages, committed);
  }
  EXPECT_EQ(opener, blocks.back());
  blocks.back() = opener;
  for (void* block : blocks) core::mem_free(block);
}

TEST(MemoryPages, EmptyPagesAreReleasedTogetherWhateverTheOrderOfRelease) {
  // Sixteen 256-byte blocks fill a page. The blocks are freed one of each
  // page at a time, so that the pages empty only in the last round, one
  // after another, while the class's free list holds blocks of every page.
  const int32_t before = core::mem_statistics().committed_pages;
  std::map<std::uintptr_t, std::vector<void*>> pages;
  for (int i = 0; i < 64 * 16; ++i) {
    void* block = core::mem_allocate(256);
    fill(block, 0, 256, static_cast<std::uint32_t>(i));
    pages[address(block) & ~(kPage - 1)].push_back(block);
  }
  const auto our_pages = static_cast<int32_t>(pages.size());
  const int32_t others = core::mem_statistics().committed_pages - our_pages;
  auto live_pages = our_pages;
  for (std::size_t round = 0; round < 16; ++round) {
    for (auto& [page, blocks] : pages) {
      if (round >= blocks.size()) continue;
      core::mem_free(blocks[round]);
      if (round + 1 == blocks.size()) --live_pages;
      // The empty pages kept are at most an eighth of the class's, and one.
      const int32_t class_pages = core::mem_statistics().committed_pages - others;
      ASSERT_LE(class_pages - live_pages, class_pages / 8 + 1) << "round " << round;
    }
  }
  EXPECT_LE(core::mem_statistics().committed_pages, before + 1);

  // The free list left by the releases hands out usable blocks, each once.
  std::vector<void*> again;
  for (int i = 0; i < 64 * 16; ++i) {
    void* block = core::mem_allocate(256);
    fill(block, 0, 256, 7);
    again.push_back(block);
  }
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
  for (void* block : again) {
    EXPECT_EQ(first_difference(block, 256, 7), 256);
    core::mem_free(block);
  }
}

TEST(MemoryRegions, AtMostOneEmptyRegionStaysReserved) {
  const int32_t regions = core::mem_statistics().regions;
  const int32_t committed = core::mem_statistics().committed_pages;
  // One page per block, until five more regions are in use.
  std::vector<void*> blocks;
  while (core::mem_statistics().regions < regions + 5 && blocks.size() < 100000)
    blocks.push_back(core::mem_allocate(4096));
  ASSERT_EQ(core::mem_statistics().regions, regions + 5);
  for (void* block : blocks) core::mem_free(block);
  // What stays: one empty region, and the region that holds the empty page
  // the class keeps.
  EXPECT_LE(core::mem_statistics().regions, regions + 2);
  EXPECT_LE(core::mem_statistics().committed_pages, committed + 1);
  // Blocks still come from the classes after regions were released.
  void* block = core::mem_allocate(4096);
  EXPECT_TRUE(core::mem_block_info(block).small);
  core::mem_free(block);
}

// Random allocate, free and reallocate sequences against a model of the live
// blocks: every block keeps its contents, and no two live blocks overlap.
TEST(MemoryRandom, SequencesAgreeWithAShadowModel) {
  struct Live {
    void* block;
    std::ptrdiff_t n;  // bytes the caller may use
    std::uint32_t seed;
  };
  std::mt19937 random(20261221);
  std::vector<Live> live;
  std::map<std::uintptr_t, std::uintptr_t> spans;  // start -> end of each live block
  const std::ptrdiff_t heap_blocks = core::mem_statistics().heap_blocks;

  // Mostly small sizes, spread over every class, the heap and the edges.
  auto random_size = [&]() -> std::ptrdiff_t {
    const unsigned kind = random() % 16;
    if (kind == 0) return -static_cast<std::ptrdiff_t>(random() % 3);
    if (kind == 1) return 4096 + static_cast<std::ptrdiff_t>(random() % 3) - 1;
    const unsigned bits = 1 + random() % (kind < 14 ? 12 : 16);
    return 1 + static_cast<std::ptrdiff_t>(random() % (1u << bits));
  };
  auto add_span = [&](const void* block, std::ptrdiff_t n) {
    const std::uintptr_t start = address(block);
    const std::uintptr_t end = start + static_cast<std::uintptr_t>(std::max<std::ptrdiff_t>(n, 1));
    auto after = spans.lower_bound(start);
    if (after != spans.end()) {
      ASSERT_GE(after->first, end) << "overlaps a live block";
    }
    if (after != spans.begin()) {
      ASSERT_LE(std::prev(after)->second, start) << "overlaps a live block";
    }
    spans[start] = end;
  };
  auto check = [&](const Live& l) {
    const std::ptrdiff_t n = std::max<std::ptrdiff_t>(l.n, 0);
    ASSERT_EQ(first_difference(l.block, n, l.seed), n) << "contents lost";
    ASSERT_GE(core::mem_block_info(l.block).size, n);
  };

  for (std::uint32_t step = 0; step < 60000 && !HasFatalFailure(); ++step) {
    const unsigned op = random() % 10;
    if (op < 4 || live.empty()) {
      const std::ptrdiff_t n = random_size();
      void* block = core::mem_allocate(n);
      ASSERT_NE(block, nullptr);
      add_span(block, n);
      fill(block, 0, n, step);
      live.push_back({block, n, step});
    } else {
      const std::size_t pick = random() % live.size();
      Live& l = live[pick];
      check(l);
      spans.erase(address(l.block));
      if (op < 7) {
        core::mem_free(l.block);
        l = live.back();
        live.pop_back();
      } else {
        const std::ptrdiff_t n = random_size();
        void* block = core::mem_reallocate(l.block, n);
        if (n <= 0) {
          ASSERT_EQ(block, nullptr);
          l = live.back();
          live.pop_back();
        } else {
          ASSERT_NE(block, nullptr);
          add_span(block, n);
          l.block = block;
          const std::ptrdiff_t kept = std::clamp<std::ptrdiff_t>(l.n, 0, n);
          ASSERT_EQ(first_difference(block, kept, l.seed), kept) << "contents lost";
          fill(block, kept, n, l.seed);
          l.n = n;
        }
      }
    }
    // Keep a working set of a few hundred blocks, like a running program.
    if (live.size() > 400 && random() % 2 == 0) {
      check(live.front());
      spans.erase(address(live.front().block));
      core::mem_free(live.front().block);
      live.front() = live.back();
      live.pop_back();
    }
  }
  for (const Live& l : live) {
    check(l);
    core::mem_free(l.block);
  }
  EXPECT_EQ(core::mem_statistics().heap_blocks, heap_blocks);
}

}  // namespace
