// The run-time's one allocator. Every value, buffer, text, media block and the
// code array is allocated here; nothing returns failure to a caller: exhausted
// memory ends the process with the out-of-memory message (exit code 253).
#pragma once

#include <cstddef>

namespace mem {

// Prepares the allocator; a second call does nothing. False on failure.
bool start();

// A block of at least n bytes (n <= 0 counts as 1). Never null. Not zeroed.
void* allocate(std::ptrdiff_t n);

// Releases a block; null does nothing.
void free(void* block);

// A block of at least n bytes keeping the old contents up to the smaller size.
// A null block acts as allocate (null for n <= 0); n <= 0 frees and gives null.
void* reallocate(void* block, std::ptrdiff_t n);

// Releases everything at once; only shutdown calls it.
void destroy();

// Typed helpers over the same allocator.
template <typename T>
T* allocate_array(std::ptrdiff_t count) {
  return static_cast<T*>(allocate(count * static_cast<std::ptrdiff_t>(sizeof(T))));
}

}  // namespace mem
