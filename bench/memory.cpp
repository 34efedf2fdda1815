// The run-time's allocator against the C library's malloc, realloc and free,
// on the allocation patterns of the run-time itself. Each pattern runs once
// per allocator in the same process; compare the pairs of lines.
#include "core/memory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Runtime {
  static void* allocate(std::ptrdiff_t n) { return mem::allocate(n); }
  static void* reallocate(void* block, std::ptrdiff_t n) { return mem::reallocate(block, n); }
  static void free(void* block) { mem::free(block); }
};

struct Libc {
  static void* allocate(std::ptrdiff_t n) { return std::malloc(static_cast<std::size_t>(n)); }
  static void* reallocate(void* block, std::ptrdiff_t n) {
    return std::realloc(block, static_cast<std::size_t>(n));
  }
  static void free(void* block) { std::free(block); }
};

// The same pseudo-random choices for both allocators, drawn before timing.
std::vector<int32_t> choices(std::size_t count, int32_t low, int32_t high, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> pick(low, high);
  std::vector<int32_t> values(count);
  for (int32_t& v : values) v = pick(random);
  return values;
}

// A text block is a 12-byte header, the characters and a NUL; appending
// resizes it to exactly the new length + 13. Texts are built by appends of a
// few characters up to 10 to 200 characters, and the oldest of 64 live texts
// is released for each new one, as a program building output lines does.
template <typename A>
void texts_appended_and_released(benchmark::State& state) {
  constexpr std::size_t kLive = 64;
  constexpr std::size_t kTable = 4096;
  const std::vector<int32_t> lengths = choices(kTable, 10, 200, 1);
  const std::vector<int32_t> chunks = choices(kTable, 1, 8, 2);
  void* texts[kLive] = {};
  std::size_t round = 0;
  std::size_t chunk_index = 0;
  for (auto _ : state) {
    const std::size_t slot = round % kLive;
    A::free(texts[slot]);
    auto* text = static_cast<char*>(A::allocate(13));
    int32_t length = 0;
    std::memset(text, 0, 13);
    const int32_t target = lengths[round++ % kTable];
    while (length < target) {
      const int32_t chunk = chunks[chunk_index++ % kTable];
      text = static_cast<char*>(A::reallocate(text, length + chunk + 13));
      std::memcpy(text + 12 + length, "abcdefgh", static_cast<std::size_t>(chunk));
      length += chunk;
      text[12 + length] = 0;
    }
    texts[slot] = text;
    benchmark::DoNotOptimize(text);
  }
  for (void* text : texts) A::free(text);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Calls push their locals (texts, a list descriptor, a sprite record) and
// drop them in reverse order on return, along a random walk of call depths
// between 0 and 24.
template <typename A>
void locals_pushed_and_dropped(benchmark::State& state) {
  constexpr int kLocalsPerCall = 4;
  constexpr std::ptrdiff_t kSizes[kLocalsPerCall] = {14, 16, 40, 96};
  constexpr int kMaxDepth = 24;
  const std::vector<int32_t> steps = choices(4096, 0, 1, 3);
  void* stack[kMaxDepth * kLocalsPerCall];
  int depth = 0;
  std::size_t step = 0;
  for (auto _ : state) {
    const bool call = depth == 0 || (depth < kMaxDepth && steps[step++ % steps.size()] == 1);
    if (call) {
      for (int k = 0; k < kLocalsPerCall; ++k) {
        void* local = A::allocate(kSizes[k]);
        std::memset(local, 0, 8);
        stack[depth * kLocalsPerCall + k] = local;
      }
      ++depth;
    } else {
      --depth;
      for (int k = kLocalsPerCall - 1; k >= 0; --k) A::free(stack[depth * kLocalsPerCall + k]);
    }
    benchmark::ClobberMemory();
  }
  while (depth > 0) {
    --depth;
    for (int k = kLocalsPerCall - 1; k >= 0; --k) A::free(stack[depth * kLocalsPerCall + k]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Small blocks of mixed sizes replaced at random in a working set of 512, the
// steady state of a program that keeps texts, icons and records alive.
template <typename A>
void small_blocks_replaced(benchmark::State& state) {
  constexpr std::size_t kLive = 512;
  const std::vector<int32_t> sizes = choices(4096, 8, 256, 4);
  const std::vector<int32_t> slots = choices(4096, 0, kLive - 1, 5);
  void* blocks[kLive] = {};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t slot = static_cast<std::size_t>(slots[i % slots.size()]);
    A::free(blocks[slot]);
    auto* block = static_cast<char*>(A::allocate(sizes[i++ % sizes.size()]));
    block[0] = 1;
    blocks[slot] = block;
  }
  for (void* block : blocks) A::free(block);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A value buffer grows by doubling its capacity from its first capacity to
// the final size, and every new element is written; then it is released.
// Arguments: first and final size in bytes.
template <typename A>
void buffer_grown_by_doubling(benchmark::State& state) {
  const auto first = static_cast<std::ptrdiff_t>(state.range(0));
  const auto final = static_cast<std::ptrdiff_t>(state.range(1));
  for (auto _ : state) {
    std::ptrdiff_t capacity = first;
    auto* data = static_cast<char*>(A::allocate(capacity));
    std::memset(data, 1, static_cast<std::size_t>(capacity));
    while (capacity < final) {
      data = static_cast<char*>(A::reallocate(data, 2 * capacity));
      std::memset(data + capacity, 1, static_cast<std::size_t>(capacity));
      capacity *= 2;
    }
    benchmark::DoNotOptimize(data);
    A::free(data);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK_TEMPLATE(texts_appended_and_released, Runtime);
BENCHMARK_TEMPLATE(texts_appended_and_released, Libc);
BENCHMARK_TEMPLATE(locals_pushed_and_dropped, Runtime);
BENCHMARK_TEMPLATE(locals_pushed_and_dropped, Libc);
BENCHMARK_TEMPLATE(small_blocks_replaced, Runtime);
BENCHMARK_TEMPLATE(small_blocks_replaced, Libc);
// Small work arrays, then a value buffer of numbers from its 512 elements.
BENCHMARK_TEMPLATE(buffer_grown_by_doubling, Runtime)->Args({64, 4096})->Args({4096, 1 << 20});
BENCHMARK_TEMPLATE(buffer_grown_by_doubling, Libc)->Args({64, 4096})->Args({4096, 1 << 20});

}  // namespace
