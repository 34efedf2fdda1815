#include "core/memory_heap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "core/memory_sanitizer.h"

namespace core {

namespace {

// 32 bytes keep the C library's 16-byte alignment for the block after it.
struct alignas(16) Header {
  Header* next;
  Header* prev;
  std::size_t size;
};

Header* g_blocks;  // every live block, the newest first
std::ptrdiff_t g_count;
// Blocks that destroy keeps under the leak checker (see destroy).
Header* g_retired;

Header* header_of(const void* block) {
  return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}

void link_front(Header* h) {
  h->prev = nullptr;
  h->next = g_blocks;
  if (g_blocks) g_blocks->prev = h;
  g_blocks = h;
}

void unlink(Header* h) {
  if (h->prev)
    h->prev->next = h->next;
  else
    g_blocks = h->next;
  if (h->next) h->next->prev = h->prev;
}

// Blocks of 2 MB and more (the item information and code arrays of a large
// program, big value buffers) are written soon after they are made; on
// transparent huge pages that costs one page fault per 2 MB instead of one
// per 4 KB. The advice covers the whole pages inside the block, so it never
// reaches memory of another block; where the kernel has no huge pages it
// does nothing.
constexpr std::size_t kHugeBlock = std::size_t{2} << 20;
constexpr std::uintptr_t kPage = 4096;

void advise_huge_pages(Header* h, std::size_t size) {
  if (size < kHugeBlock) return;
  auto start = (reinterpret_cast<std::uintptr_t>(h) + kPage - 1) & ~(kPage - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(h + 1) + size) & ~(kPage - 1);
  madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The header grows the request; a size near the top of the address range
// cannot be had at all.
bool too_large(std::size_t size) { return size > static_cast<std::size_t>(PTRDIFF_MAX); }

}  // namespace

void* private_heap_allocate(std::size_t size) {
  if (too_large(size)) return nullptr;
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (!h) return nullptr;
  h->size = size;
  advise_huge_pages(h, size);
  link_front(h);
  ++g_count;
  return h + 1;
}

void* private_heap_reallocate(void* block, std::size_t size) {
  if (too_large(size)) return nullptr;
  Header* old = header_of(block);
  Header* prev = old->prev;
  Header* next = old->next;
  auto* h = static_cast<Header*>(std::realloc(old, sizeof(Header) + size));
  if (!h) return nullptr;
  h->size = size;
  advise_huge_pages(h, size);
  // The block may have moved; its neighbours in the chain point to it.
  if (prev)
    prev->next = h;
  else
    g_blocks = h;
  if (next) next->prev = h;
  return h + 1;
}

void private_heap_free(void* block) {
  Header* h = header_of(block);
  unlink(h);
  --g_count;
  std::free(h);
}

std::size_t private_heap_size(const void* block) { return header_of(block)->size; }

std::ptrdiff_t private_heap_count() { return g_count; }

void private_heap_destroy() {
  while (g_blocks) {
    Header* h = g_blocks;
    g_blocks = h->next;
    if (kSanitizerActive) {
      // The leak checker would report every C library block referenced only
      // from the released blocks; they stay allocated and reachable instead.
      h->next = g_retired;
      g_retired = h;
    } else {
      std::free(h);
    }
  }
  g_count = 0;
}

}  // namespace core
