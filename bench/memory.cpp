// The run-time's allocator against the C library's malloc, realloc and free,
// mimalloc and jemalloc, on the allocation patterns of the run-time itself.
// Each pattern runs once per allocator in the same process; compare the
// lines of a pattern. The Harness lines run each pattern with an allocator
// that does nothing: what the pattern itself costs (its choices, its writes
// and the calls), the same for every allocator.
//
// mimalloc and jemalloc both replace malloc when they are linked, so they
// are opened with dlopen instead: RTLD_LOCAL keeps their symbols out of the
// process's scope (the run-time, glibc and the benchmark library keep
// glibc's malloc) and RTLD_DEEPBIND makes each library's own calls of
// malloc and free resolve inside itself. jemalloc keeps its thread state in
// initial-exec thread-local storage, which a library opened later only gets
// from the loader's spare static TLS; main makes that spare room large
// enough by starting the program again with the loader's tunable set. An
// allocator whose library is missing skips its lines with a message.
#include "core/memory.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

struct Runtime {
  static void* allocate(std::ptrdiff_t n) { return core::mem_allocate(n); }
  static void* reallocate(void* block, std::ptrdiff_t n) { return core::mem_reallocate(block, n); }
  static void free(void* block) { core::mem_free(block); }
};

struct Libc {
  static void* allocate(std::ptrdiff_t n) { return std::malloc(static_cast<std::size_t>(n)); }
  static void* reallocate(void* block, std::ptrdiff_t n) {
    return std::realloc(block, static_cast<std::size_t>(n));
  }
  static void free(void* block) { std::free(block); }
};

// Hands out one static buffer and keeps nothing: the floor of every pattern.
// Its calls stay out of line, as the other allocators' do.
struct Harness {
  static constexpr std::size_t kBuffer = std::size_t{1} << 20;
  alignas(64) static inline char buffer[kBuffer];
  [[gnu::noinline]] static void* allocate(std::ptrdiff_t) { return buffer; }
  [[gnu::noinline]] static void* reallocate(void*, std::ptrdiff_t) { return buffer; }
  [[gnu::noinline]] static void free(void* block) { benchmark::DoNotOptimize(block); }
};

// malloc, realloc and free of a shared library opened on its own.
struct Opened {
  void* (*malloc)(std::size_t) = nullptr;
  void* (*realloc)(void*, std::size_t) = nullptr;
  void (*free)(void*) = nullptr;
  const char* error = nullptr;
};

Opened open_allocator(const char* library, const char* malloc_name, const char* realloc_name,
                      const char* free_name) {
  Opened opened;
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (!handle) {
    opened.error = dlerror();
    return opened;
  }
  opened.malloc = reinterpret_cast<void* (*)(std::size_t)>(dlsym(handle, malloc_name));
  opened.realloc = reinterpret_cast<void* (*)(void*, std::size_t)>(dlsym(handle, realloc_name));
  opened.free = reinterpret_cast<void (*)(void*)>(dlsym(handle, free_name));
  if (!opened.malloc || !opened.realloc || !opened.free) opened.error = "allocator entry missing";
  return opened;  // never closed: blocks of it may outlive a benchmark's run
}

// One opened allocator per library, named by its traits type.
template <typename Traits>
struct Library {
  static const Opened& functions() {
    static const Opened opened =
        open_allocator(Traits::kLibrary, Traits::kMalloc, Traits::kRealloc, Traits::kFree);
    return opened;
  }
  static const char* unavailable() { return functions().error; }
  static void* allocate(std::ptrdiff_t n) {
    return functions().malloc(static_cast<std::size_t>(n));
  }
  static void* reallocate(void* block, std::ptrdiff_t n) {
    return functions().realloc(block, static_cast<std::size_t>(n));
  }
  static void free(void* block) { functions().free(block); }
};

// mimalloc's own entry points (its malloc is the same function).
struct MimallocTraits {
  static constexpr const char* kLibrary = "libmimalloc.so.2";
  static constexpr const char* kMalloc = "mi_malloc";
  static constexpr const char* kRealloc = "mi_realloc";
  static constexpr const char* kFree = "mi_free";
};
using Mimalloc = Library<MimallocTraits>;

// Debian's jemalloc has no prefix: its malloc, realloc and free.
struct JemallocTraits {
  static constexpr const char* kLibrary = "libjemalloc.so.2";
  static constexpr const char* kMalloc = "malloc";
  static constexpr const char* kRealloc = "realloc";
  static constexpr const char* kFree = "free";
};
using Jemalloc = Library<JemallocTraits>;

// Whether allocator A can run; skips the benchmark with the reason if not.
template <typename A>
bool available(benchmark::State& state) {
  if constexpr (requires { A::unavailable(); }) {
    if (const char* error = A::unavailable()) {
      state.SkipWithError(error);
      return false;
    }
  }
  return true;
}

// The same pseudo-random choices for every allocator, drawn before timing.
// A table's length is a constant power of two, so that taking the next
// choice is a mask and a load (a division by a length known only at run
// time would cost more than some of the allocators' calls).
constexpr std::size_t kChoices = 4096;
static_assert(std::has_single_bit(kChoices));

struct Choices {
  int32_t values[kChoices];
  int32_t operator[](std::size_t i) const { return values[i % kChoices]; }
};

Choices choices(int32_t low, int32_t high, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> pick(low, high);
  Choices table;
  for (int32_t& v : table.values) v = pick(random);
  return table;
}

// A text block is a 12-byte header, the characters and a NUL; appending
// resizes it to exactly the new length + 13. Texts are built by appends of a
// few characters up to 10 to 200 characters, and the oldest of 64 live texts
// is released for each new one, as a program building output lines does.
template <typename A>
void texts_appended_and_released(benchmark::State& state) {
  if (!available<A>(state)) return;
  constexpr std::size_t kLive = 64;
  const Choices lengths = choices(10, 200, 1);
  const Choices chunks = choices(1, 8, 2);
  void* texts[kLive] = {};
  std::size_t round = 0;
  std::size_t chunk_index = 0;
  for (auto _ : state) {
    const std::size_t slot = round % kLive;
    A::free(texts[slot]);
    auto* text = static_cast<char*>(A::allocate(13));
    int32_t length = 0;
    std::memset(text, 0, 13);
    const int32_t target = lengths[round++];
    while (length < target) {
      const int32_t chunk = chunks[chunk_index++];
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
  if (!available<A>(state)) return;
  constexpr int kLocalsPerCall = 4;
  constexpr std::ptrdiff_t kSizes[kLocalsPerCall] = {14, 16, 40, 96};
  constexpr int kMaxDepth = 24;
  const Choices steps = choices(0, 1, 3);
  void* stack[kMaxDepth * kLocalsPerCall];
  int depth = 0;
  std::size_t step = 0;
  for (auto _ : state) {
    const bool call = depth == 0 || (depth < kMaxDepth && steps[step++] == 1);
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
  if (!available<A>(state)) return;
  constexpr std::size_t kLive = 512;
  const Choices sizes = choices(8, 256, 4);
  const Choices slots = choices(0, kLive - 1, 5);
  void* blocks[kLive] = {};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t slot = static_cast<std::size_t>(slots[i]);
    A::free(blocks[slot]);
    auto* block = static_cast<char*>(A::allocate(sizes[i++]));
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
  if (!available<A>(state)) return;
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

// Every pattern for each allocator, in this order; the optional rest of the
// arguments is the benchmark's argument list.
#define FOR_EACH_ALLOCATOR(PATTERN, ...)             \
  BENCHMARK_TEMPLATE(PATTERN, Runtime) __VA_ARGS__;  \
  BENCHMARK_TEMPLATE(PATTERN, Harness) __VA_ARGS__;  \
  BENCHMARK_TEMPLATE(PATTERN, Libc) __VA_ARGS__;     \
  BENCHMARK_TEMPLATE(PATTERN, Mimalloc) __VA_ARGS__; \
  BENCHMARK_TEMPLATE(PATTERN, Jemalloc) __VA_ARGS__

FOR_EACH_ALLOCATOR(texts_appended_and_released);
FOR_EACH_ALLOCATOR(locals_pushed_and_dropped);
FOR_EACH_ALLOCATOR(small_blocks_replaced);
// Small work arrays, then a value buffer of numbers from its 512 elements.
FOR_EACH_ALLOCATOR(buffer_grown_by_doubling, ->Args({64, 4096})->Args({4096, 1 << 20}));

// Spare static TLS for the libraries opened later: jemalloc needs about
// 5 KB, more than the loader's default of 512 bytes.
constexpr const char* kStaticTlsTunable = "glibc.rtld.optional_static_tls=16384";

}  // namespace

int main(int argc, char** argv) {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (!tunables || !std::strstr(tunables, "glibc.rtld.optional_static_tls")) {
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += kStaticTlsTunable;
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("bench_memory: cannot start again with more static TLS");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
