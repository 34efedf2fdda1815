// Interim allocator over the C library; the size-class allocator replaces it.
#include "core/memory.h"

#include <cstdio>
#include <cstdlib>

namespace mem {
namespace {

[[noreturn]] void out_of_memory() {
  std::fputs("vorlin: out of memory\n", stderr);
  std::_Exit(253);
}

}  // namespace

bool start() { return true; }

void* allocate(std::ptrdiff_t n) {
  void* p = std::malloc(n <= 0 ? 1 : static_cast<std::size_t>(n));
  if (!p) out_of_memory();
  return p;
}

void free(void* block) { std::free(block); }

void* reallocate(void* block, std::ptrdiff_t n) {
  if (n <= 0) {
    std::free(block);
    return nullptr;
  }
  void* p = std::realloc(block, static_cast<std::size_t>(n));
  if (!p) out_of_memory();
  return p;
}

void destroy() {}

}  // namespace mem
