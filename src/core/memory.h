// The run-time's one allocator. Every value, buffer, text, media block and the
// code array is allocated here; nothing returns failure to a caller: exhausted
// memory calls the failure handler, which ends the process
// (core::kExitOutOfMemory).
//
// Blocks of up to 4096 bytes come from ten size classes (8, 16, ... 4096
// bytes) cut from 4 KB pages inside 1 MB regions that the allocator reserves
// itself; larger blocks come from a private heap, rounded up to 256 bytes.
// Small blocks are aligned to their class size, heap blocks to 16 bytes.
//
// Single-threaded: only the main thread may allocate or free. The first
// allocation starts the allocator when start() has not run yet.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// Prepares the allocator; a second call does nothing. False on failure.
bool mem_start();

// A block of at least n bytes (n <= 0 counts as 1). Never null. Not zeroed.
void* mem_allocate(std::ptrdiff_t n);

// Releases a block; null does nothing, and so does an address inside a region
// that is not the start of a live block.
void mem_free(void* block);

// A block of at least n bytes keeping the old contents up to the smaller size.
// A null block acts as allocate (null for n <= 0); n <= 0 frees and gives null.
// A small block stays in place while n fits its class and uses more than a
// quarter of it. An address inside a region that is not a live block gives
// null and changes nothing.
void* mem_reallocate(void* block, std::ptrdiff_t n);

// What exhausted memory does: it shows the out-of-memory message and ends
// the process, and is called on every failure, also one that happens while
// the message is being built. Start-up installs the run-time's; without one a
// failure writes one line to standard error and ends the process with
// core::kExitOutOfMemory.
using MemFailureHandler = void (*)();
void mem_set_failure_handler(MemFailureHandler handler);

// Releases everything at once, for tests that start the allocator afresh
// (a run's shutdown leaves its memory to the kernel). Afterwards free and
// reallocate ignore the old blocks, and the next allocation starts afresh.
void mem_destroy();

// Typed helpers over the same allocator.
template <typename T>
T* mem_allocate_array(std::ptrdiff_t count) {
  return static_cast<T*>(mem_allocate(count * static_cast<std::ptrdiff_t>(sizeof(T))));
}

// Diagnostics, used by tests and benchmarks.

struct MemBlockInfo {
  bool small;           // from a size class (else from the heap)
  std::ptrdiff_t size;  // usable bytes; 0 when not a live block
};

// What the allocator knows about a live block, or about any address inside
// one of its regions.
MemBlockInfo mem_block_info(const void* block);

struct MemStatistics {
  int32_t regions;             // 1 MB regions reserved
  int32_t committed_pages;     // block pages committed, over all regions
  std::ptrdiff_t heap_blocks;  // live blocks of the heap
};

MemStatistics mem_statistics();

}  // namespace core
