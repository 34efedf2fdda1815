// The private heap of the allocator: blocks larger than the size classes, and
// small blocks when a class cannot get a page. Blocks come from the C library
// with a header that chains every live block, so that destroy releases them
// all at once and the block size is known without asking the C library.
#pragma once

#include <cstddef>

namespace core {

// A block of size bytes, aligned to 16; null when memory is exhausted.
void* private_heap_allocate(std::size_t size);

// The block resized to size bytes, contents kept up to the smaller size;
// null when memory is exhausted (the old block then stays as it was).
void* private_heap_reallocate(void* block, std::size_t size);

void private_heap_free(void* block);

// The size the block was allocated or reallocated with.
std::size_t private_heap_size(const void* block);

// Live blocks.
std::ptrdiff_t private_heap_count();

// Releases every block.
void private_heap_destroy();

}  // namespace core
