// The block allocator: size classes over pages that the allocator commits and
// decommits itself inside 1 MB regions, the private heap for the rest.
//
// All regions lie in one window of 32 gigabytes of address space, placed
// where the system put the first region (the first region is the top of the
// window; later ones are searched from its bottom up, away from where the
// system places its own mappings, which grow down into the window from its
// top). Blocks and descriptors are aligned to 8 bytes, so inside the window a
// 32-bit link, the offset from its base in units of 8 bytes, addresses any of
// them: the links of the lists are 32 bits wide. A 32768-byte table with one
// byte per megabyte tells whether an address lies in a region. When no region
// can be had (the window is taken, or the system refuses address space), that
// is noted, and small blocks come from the heap without another search until
// a region is given back.
//
// A region's first page holds 256 descriptors of 16 bytes: descriptor 0 is the
// region header, descriptor k describes page k. Pages not committed are kept
// in one list of free page descriptors over all regions.
//
// A class's free blocks form one singly linked list over all its pages, the
// last freed first, so that allocating and freeing touch only the block, its
// page descriptor and the class. A page whose last block is freed joins the
// class's empty pages; the most recently emptied one, the spare, stays
// committed, so that allocation and release alternating at a page boundary
// does not commit and decommit each time. The others are decommitted together once
// they are an eighth of the class's committed pages: one pass over the free
// list takes out every block of those pages. The list holds no more blocks
// than the class's pages hold, so the pass visits at most eight times as many
// blocks as it takes out, each of which a page's cutting put in: it costs a
// constant per block cut. A class thus keeps at most an eighth of its pages
// empty and committed, and one more. (A count of the free blocks would let
// the pass wait for a larger share, but counting on every allocation and
// release costs more than the pass.) The allocator keeps at most one empty
// region reserved, for the same reason as the empty page.
#include "core/memory.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/failure.h"
#include "core/memory_heap.h"
#include "core/memory_pages.h"
#include "core/memory_sanitizer.h"

namespace core {

namespace {

constexpr int kPagesPerRegion = static_cast<int>(kRegionSize / kPageSize);
constexpr int kClassCount = 10;
constexpr std::ptrdiff_t kLargestClass = 4096;
constexpr std::size_t kHeapGranule = 256;
// A heap block shrunk to this or less moves into a size class.
constexpr std::ptrdiff_t kHeapShrinkLimit = 2048;
constexpr int kWindowRegions = 32768;
constexpr std::uintptr_t kWindowSize = kWindowRegions * kRegionSize;
// A link counts units of 8 bytes from the window base.
constexpr int kLinkShift = 3;
constexpr uint32_t kRegionLinks = kRegionSize >> kLinkShift;
constexpr uint32_t kPageLinks = kPageSize >> kLinkShift;
constexpr uint32_t kDescriptorLinks = 16 >> kLinkShift;
// Region number 0 is never used, so offset 0 can mean "no link" everywhere.
constexpr int kFirstRegion = 1;
// Address space given back when memory runs out, so that the message box can
// still be built.
constexpr std::size_t kEmergencyReserve = 8 * kRegionSize;

// Offset from the window base in units of 8 bytes. Blocks lie at offsets of
// at least one page, descriptors in lists at offsets of at least 16 bytes.
using Link = uint32_t;

// The first word of a free block: the next in its class's free list.
struct FreeBlock {
  Link next;
};

// The first two words of a page descriptor in a doubly linked list of
// descriptors. The previous link of a list's head is stale.
struct Node {
  Link next;
  Link prev;
};

struct PageDescriptor {
  Node links;           // in the free page descriptors, or the class's empty pages
  uint32_t size_class;  // of the committed page
  int32_t in_use;       // blocks handed out; 0 while empty or not committed
};

// Descriptor 0 of a region. Its fourth word lies where descriptors keep their
// in-use count and stays 0, so that an address in the descriptor page is not
// taken for a live block.
struct RegionHeader {
  int32_t committed_pages;
  uint32_t unused[2];
  int32_t in_use;
};

static_assert(sizeof(PageDescriptor) == 16 && sizeof(RegionHeader) == 16);
static_assert(kPagesPerRegion * sizeof(PageDescriptor) == kPageSize);

// The pages of a class. The heads of the classes' free lists, which change
// on every allocation and release, are kept apart in a table of their own.
struct SizeClass {
  Link spare_page;   // descriptor of the empty page kept committed; 0 none
  Link older_empty;  // descriptors of the other empty pages
  int32_t older_count;
  int32_t pages;  // committed
};

// Zero-initialised, so the allocator is usable from any static initialiser.
struct State {
  bool started;
  bool destroyed;  // destroy ran and nothing has started since
  std::uintptr_t base;
  int32_t search;    // next region number to try
  bool window_full;  // no region could be had since the last was given back
  int32_t regions;
  int32_t committed_pages;
  Link spare_region;  // 0 none
  Link free_pages;
  Link free_blocks[kClassCount];  // the head of each class's free list
  SizeClass classes[kClassCount];
  uint8_t region_map[kWindowRegions];
  void* emergency_reserve;
};

State g;

void report_out_of_memory() {
  std::fputs("vorlin: out of memory\n", stderr);
  std::fflush(stderr);
}

MemFailureHandler g_failure_handler = report_out_of_memory;

constexpr uint32_t block_size_of(uint32_t size_class) { return 8u << size_class; }

// The first class whose blocks hold n bytes, 1 <= n <= 4096; without a
// branch, as sizes of 8 and less join the 8-byte class through the low bits.
inline int class_of(std::ptrdiff_t n) {
  return std::bit_width(static_cast<std::size_t>(n - 1) | 7) - 3;
}

inline std::byte* at(Link link) {
  return reinterpret_cast<std::byte*>(g.base + (std::uintptr_t{link} << kLinkShift));
}
inline Node* node_at(Link link) { return reinterpret_cast<Node*>(at(link)); }
inline PageDescriptor* descriptor_at(Link link) {
  return reinterpret_cast<PageDescriptor*>(at(link));
}
inline RegionHeader* header_at(Link region) { return reinterpret_cast<RegionHeader*>(at(region)); }

inline Link region_link(int32_t number) { return static_cast<Link>(number) * kRegionLinks; }
inline int32_t region_number(Link link) { return static_cast<int32_t>(link / kRegionLinks); }
inline Link region_of(Link link) { return link & ~(kRegionLinks - 1); }
inline Link descriptor_of(Link block) {
  return region_of(block) + kDescriptorLinks * ((block / kPageLinks) & 255);
}
inline Link page_of_descriptor(Link descriptor) {
  return region_of(descriptor) + kPageLinks * ((descriptor & (kPageLinks - 1)) / kDescriptorLinks);
}

// True, with its byte offset from the window base, when the address lies in
// one of the regions.
inline bool in_region(const void* address, std::uintptr_t& offset) {
  offset = reinterpret_cast<std::uintptr_t>(address) - g.base;
  return offset < kWindowSize && g.region_map[offset >> 20];
}

// The descriptor of the live block at a byte offset in a region, or null
// when the offset is not the start of a block of a committed page.
inline PageDescriptor* live_block(std::uintptr_t offset) {
  PageDescriptor* d = descriptor_at(descriptor_of(static_cast<Link>(offset >> kLinkShift)));
  if (d->in_use <= 0 || (offset & (block_size_of(d->size_class) - 1)) != 0) return nullptr;
  return d;
}

// Doubly linked lists of page descriptors.

inline void list_push(Link& head, Link link) {
  Node* n = node_at(link);
  n->next = head;
  if (head) node_at(head)->prev = link;
  head = link;
}

inline Link list_pop(Link& head) {
  const Link link = head;
  head = node_at(link)->next;
  return link;
}

inline void list_unlink(Link& head, Link link) {
  Node* n = node_at(link);
  if (link == head)
    head = n->next;
  else
    node_at(n->prev)->next = n->next;
  if (n->next) node_at(n->next)->prev = n->prev;
}

// A class's free list. These touch the links inside free blocks, which are
// poisoned under AddressSanitizer.

inline FreeBlock* free_block_at(Link link) { return reinterpret_cast<FreeBlock*>(at(link)); }

VORLIN_NO_ASAN inline void block_push(Link& head, Link link) {
  free_block_at(link)->next = head;
  head = link;
}

VORLIN_NO_ASAN inline Link block_pop(Link& head) {
  const Link link = head;
  head = free_block_at(link)->next;
  return link;
}

// Cuts a fresh page into blocks and puts them at the front of the class's
// free list in address order, the lowest first.
VORLIN_NO_ASAN void cut_page(Link& head, Link page, uint32_t block_size) {
  const Link step = block_size >> kLinkShift;
  const Link last = page + kPageLinks - step;
  for (Link b = page; b < last; b += step) free_block_at(b)->next = b + step;
  free_block_at(last)->next = head;
  head = page;
  sanitizer_poison(at(page), kPageSize);
}

// Takes every block of an empty page other than the kept one out of the
// class's free list.
VORLIN_NO_ASAN void drop_blocks_of_empty_pages(Link& head, Link kept) {
  Link* link = &head;
  while (*link) {
    const Link block = *link;
    const Link descriptor = descriptor_of(block);
    if (descriptor != kept && descriptor_at(descriptor)->in_use == 0)
      *link = free_block_at(block)->next;
    else
      link = &free_block_at(block)->next;
  }
}

// Gives a region back; its number is the first to try when a region is next
// wanted.
void release_region(Link region) {
  for (int k = 1; k < kPagesPerRegion; ++k)
    list_unlink(g.free_pages, region + static_cast<Link>(k) * kDescriptorLinks);
  g.region_map[region_number(region)] = 0;
  g.search = region_number(region);
  g.window_full = false;
  --g.regions;
  sanitizer_remove_root(at(region), kRegionSize);
  // Whatever the system maps here next must not inherit the poison.
  sanitizer_unpoison(at(region), kRegionSize);
  pages_release(at(region), kRegionSize);
}

// Reserves a region at the next free megabyte of the window; it becomes the
// spare empty region and its pages join the free page descriptors. A search
// that finds none, or a system that refuses address space, marks the window
// full: later calls fail at once until a region is given back.
bool new_region() {
  if (g.window_full) return false;
  for (int tries = 0; tries < kWindowRegions - kFirstRegion; ++tries) {
    const int32_t number = g.search;
    g.search = number == kWindowRegions - 1 ? kFirstRegion : number + 1;
    if (g.region_map[number]) continue;
    const Link region = region_link(number);
    const PageReservation reserved =
        pages_reserve_at(reinterpret_cast<std::uintptr_t>(at(region)), kRegionSize);
    if (reserved == PageReservation::kTaken) continue;
    if (reserved == PageReservation::kRefused) break;
    if (!pages_commit(at(region), kPageSize)) {
      pages_release(at(region), kRegionSize);
      return false;
    }
    g.region_map[number] = 1;
    ++g.regions;
    sanitizer_add_root(at(region), kRegionSize);
    header_at(region)->committed_pages = 0;
    g.spare_region = region;
    for (int k = kPagesPerRegion - 1; k >= 1; --k)
      list_push(g.free_pages, region + static_cast<Link>(k) * kDescriptorLinks);
    return true;
  }
  g.window_full = true;
  return false;
}

// The paths below are rare; kept out of line, they leave the common paths of
// allocate and free short and free of register saves.

// Commits a page for the class; it becomes the class's spare empty page.
[[gnu::noinline]] bool new_page(int size_class) {
  if (!g.started && !mem_start()) return false;
  if (!g.free_pages && !new_region()) return false;
  const Link descriptor = g.free_pages;
  const Link page = page_of_descriptor(descriptor);
  if (!pages_commit(at(page), kPageSize)) return false;
  const Link region = region_of(descriptor);
  ++header_at(region)->committed_pages;
  ++g.committed_pages;
  if (g.spare_region == region) g.spare_region = 0;
  list_pop(g.free_pages);
  PageDescriptor* d = descriptor_at(descriptor);
  d->size_class = static_cast<uint32_t>(size_class);
  d->in_use = 0;
  cut_page(g.free_blocks[size_class], page, block_size_of(static_cast<uint32_t>(size_class)));
  // The class had no free block, so no empty page either.
  SizeClass& c = g.classes[size_class];
  c.spare_page = descriptor;
  ++c.pages;
  return true;
}

// Decommits an empty page whose blocks are out of the free list; a region
// left without committed pages becomes the spare empty region, releasing the
// previous one.
void release_page(Link descriptor) {
  PageDescriptor* d = descriptor_at(descriptor);
  const Link page = page_of_descriptor(descriptor);
  pages_decommit(at(page), kPageSize);
  --g.classes[d->size_class].pages;
  d->in_use = 0;
  list_push(g.free_pages, descriptor);
  --g.committed_pages;
  const Link region = region_of(descriptor);
  if (--header_at(region)->committed_pages == 0) {
    if (g.spare_region) release_region(g.spare_region);
    g.spare_region = region;
  }
}

// Takes the blocks of the class's empty pages other than the spare out of its
// free list and decommits those pages.
[[gnu::noinline]] void release_older_empty_pages(uint32_t size_class) {
  SizeClass& c = g.classes[size_class];
  drop_blocks_of_empty_pages(g.free_blocks[size_class], c.spare_page);
  while (c.older_empty) release_page(list_pop(c.older_empty));
  c.older_count = 0;
}

// The last block of the page was freed: it becomes the class's spare, the
// previous spare joins the older empty pages, and those are released once
// they are an eighth of the class's pages (out of line, so that the common
// case here saves no registers).
[[gnu::noinline]] void page_emptied(uint32_t size_class, Link descriptor) {
  SizeClass& c = g.classes[size_class];
  const Link previous = c.spare_page;
  c.spare_page = descriptor;
  if (!previous) return;
  list_push(c.older_empty, previous);
  if (8 * ++c.older_count >= c.pages) release_older_empty_pages(size_class);
}

// A block was taken from an older empty page: the page leaves them.
[[gnu::noinline]] void* older_page_taken(SizeClass& c, Link descriptor, void* block) {
  list_unlink(c.older_empty, descriptor);
  --c.older_count;
  return block;
}

[[noreturn]] void out_of_memory() {
  // The reserve gives the handler room to build its message.
  if (g.emergency_reserve) {
    pages_release(g.emergency_reserve, kEmergencyReserve);
    g.emergency_reserve = nullptr;
  }
  g_failure_handler();
  _exit(kExitOutOfMemory);  // a handler must not return
}

[[gnu::noinline]] void* heap_allocate(std::ptrdiff_t n) {
  // The heap works without regions, but the allocator must count as started
  // for its blocks to be freed.
  if (!g.started) mem_start();
  const std::size_t size = (static_cast<std::size_t>(n) + kHeapGranule - 1) & ~(kHeapGranule - 1);
  auto* block = static_cast<std::byte*>(private_heap_allocate(size));
  if (!block) out_of_memory();
  sanitizer_poison(block + n, size - static_cast<std::size_t>(n));
  return block;
}

[[gnu::noinline]] void heap_free(void* block) { private_heap_free(block); }

[[noreturn]] void report_bad_free(const void* block) {
  std::fprintf(stderr, "vorlin: free of block %p that is not in use\n", block);
  std::abort();
}

}  // namespace

bool mem_start() {
  if (g.started) return true;
  if (!system_pages_fit()) return false;
  const std::uintptr_t first = pages_find_free_region();
  if (!first) return false;
  const std::uintptr_t below = (kWindowRegions - 1) * kRegionSize;
  g = State{};
  g.base = first > below ? first - below : 0;
  g.search = static_cast<int32_t>((first - g.base) >> 20);
  if (!new_region()) return false;
  g.emergency_reserve = pages_reserve_anywhere(kEmergencyReserve);
  g.started = true;
  return true;
}

namespace {

// Pops the head of a class's free list, which is not empty.
inline void* class_allocate(int size_class, std::ptrdiff_t n) {
  const Link link = block_pop(g.free_blocks[size_class]);
  const Link descriptor = descriptor_of(link);
  void* block = at(link);
  sanitizer_unpoison(block, static_cast<std::size_t>(n));
  if (descriptor_at(descriptor)->in_use++ == 0) {
    // The block came from an empty page, most often the spare.
    SizeClass& c = g.classes[size_class];
    if (descriptor != c.spare_page) return older_page_taken(c, descriptor, block);
    c.spare_page = 0;
  }
  return block;
}

// Allocation when the class has no free block, for sizes of 0 and less, and
// for the heap's sizes.
[[gnu::noinline]] void* allocate_slow(std::ptrdiff_t n) {
  if (n > kLargestClass) return heap_allocate(n);
  if (n <= 0) n = 1;
  const int size_class = class_of(n);
  if (g.free_blocks[size_class] || new_page(size_class)) return class_allocate(size_class, n);
  return heap_allocate(n);
}

}  // namespace

void* mem_allocate(std::ptrdiff_t n) {
  // The common case, a free block in the class, calls nothing and saves no
  // registers; everything else is one tail call.
  if (n > 0 && n <= kLargestClass) {
    const int size_class = class_of(n);
    if (g.free_blocks[size_class]) return class_allocate(size_class, n);
  }
  return allocate_slow(n);
}

void mem_free(void* block) {
  std::uintptr_t offset;
  if (!in_region(block, offset)) {
    if (block && !g.destroyed) heap_free(block);
    return;
  }
  PageDescriptor* d = live_block(offset);
  if (!d) return;
  if (kSanitizerActive && sanitizer_poisoned(block)) report_bad_free(block);
  sanitizer_poison(block, block_size_of(d->size_class));
  const Link link = static_cast<Link>(offset >> kLinkShift);
  block_push(g.free_blocks[d->size_class], link);
  if (--d->in_use == 0) page_emptied(d->size_class, descriptor_of(link));
}

void* mem_reallocate(void* block, std::ptrdiff_t n) {
  if (!block) return n <= 0 ? nullptr : mem_allocate(n);
  if (n <= 0) {
    mem_free(block);
    return nullptr;
  }
  std::uintptr_t offset;
  if (in_region(block, offset)) {
    PageDescriptor* d = live_block(offset);
    if (!d) return nullptr;
    const std::ptrdiff_t size = block_size_of(d->size_class);
    if ((n <= 8 && size <= 8) || (n <= size && n > size / 4)) {
      sanitizer_poison(block, static_cast<std::size_t>(size));
      sanitizer_unpoison(block, static_cast<std::size_t>(n));
      return block;
    }
    void* moved = mem_allocate(n);
    sanitizer_unpoison(block, static_cast<std::size_t>(size));
    std::memcpy(moved, block, static_cast<std::size_t>(std::min(n, size)));
    mem_free(block);
    return moved;
  }
  if (g.destroyed) return nullptr;
  const std::size_t old_size = private_heap_size(block);
  // The C library's reallocation reads the whole old block.
  sanitizer_unpoison(block, old_size);
  if (n > kHeapShrinkLimit) {
    const std::size_t size = (static_cast<std::size_t>(n) + kHeapGranule - 1) & ~(kHeapGranule - 1);
    auto* grown = static_cast<std::byte*>(private_heap_reallocate(block, size));
    if (!grown) out_of_memory();
    sanitizer_poison(grown + n, size - static_cast<std::size_t>(n));
    return grown;
  }
  void* moved = mem_allocate(n);
  std::memcpy(moved, block, std::min(static_cast<std::size_t>(n), old_size));
  private_heap_free(block);
  return moved;
}

void mem_destroy() {
  // Under the leak checker the regions stay mapped and scanned, as the heap
  // keeps its blocks (see heap::destroy); the allocator forgets them all.
  if (!kSanitizerActive) {
    for (int number = kFirstRegion; number < kWindowRegions; ++number)
      if (g.region_map[number]) pages_release(at(region_link(number)), kRegionSize);
  }
  private_heap_destroy();
  if (g.emergency_reserve) pages_release(g.emergency_reserve, kEmergencyReserve);
  g = State{};
  g.destroyed = true;
}

MemBlockInfo mem_block_info(const void* block) {
  std::uintptr_t offset;
  if (in_region(block, offset)) {
    const PageDescriptor* d = live_block(offset);
    return {true, d ? static_cast<std::ptrdiff_t>(block_size_of(d->size_class)) : 0};
  }
  if (!block || g.destroyed) return {false, 0};
  return {false, static_cast<std::ptrdiff_t>(private_heap_size(block))};
}

MemStatistics mem_statistics() { return {g.regions, g.committed_pages, private_heap_count()}; }

void mem_set_failure_handler(MemFailureHandler handler) {
  g_failure_handler = handler ? handler : report_out_of_memory;
}

}  // namespace core
