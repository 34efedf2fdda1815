// Behaviour that ends or resets the whole allocator, tried in child processes
// so that the test process keeps its own allocator intact.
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

#include "app/out_of_memory.h"
#include "core/memory.h"
#include "core/memory_sanitizer.h"
#include "values/language.h"

namespace {

struct ChildResult {
  int status;
  std::string error_output;
};

// Runs body in a child process with its standard error captured. The child
// ends with 1 when an expectation failed inside it, else 0, unless body ends
// the process itself. Only pipes and the child's own id are used, so any
// number of these run side by side.
template <typename Body>
ChildResult run_in_child(Body body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, "pipe failed"};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) return {-1, "fork failed"};
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[1]);
    alarm(60);  // a hang fails the test instead of stopping the run
    body();
    std::fflush(stdout);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  close(pipe_ends[1]);
  ChildResult result{-1, {}};
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(pipe_ends[0], chunk, sizeof chunk);
    if (n > 0) {
      result.error_output.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_ends[0]);
  while (waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

int exit_code(const ChildResult& result) {
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

bool mapped(std::uintptr_t page) {
  unsigned char state;
  return mincore(reinterpret_cast<void*>(page), 4096, &state) == 0 || errno != ENOMEM;
}

// Address space the process uses now, in bytes.
rlim_t address_space_in_use() {
  unsigned long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

TEST(MemoryDestroy, ReleasesEverythingAtOnceAndTheNextAllocationStartsAfresh) {
  const ChildResult result = run_in_child([] {
    ASSERT_TRUE(mem::start());
    ASSERT_TRUE(mem::start());  // a second start changes nothing
    void* small = mem::allocate(100);
    void* large = mem::allocate(10000);
    std::memset(small, 1, 100);
    std::memset(large, 2, 10000);
    const std::uintptr_t region =
        reinterpret_cast<std::uintptr_t>(small) & ~std::uintptr_t{0xFFFFF};
    const mem::Statistics before = mem::statistics();
    EXPECT_GE(before.regions, 1);
    EXPECT_GE(before.heap_blocks, 1);

    mem::destroy();
    const mem::Statistics after = mem::statistics();
    EXPECT_EQ(after.regions, 0);
    EXPECT_EQ(after.committed_pages, 0);
    EXPECT_EQ(after.heap_blocks, 0);
    // Under AddressSanitizer the regions stay mapped, poisoned, for the leak
    // checker; otherwise their address space is given back.
    if (!mem::sanitizer::kActive) {
      EXPECT_FALSE(mapped(region));
    }

    // Blocks from before are ignored, as by a shutdown's late releases.
    mem::free(small);
    mem::free(large);
    EXPECT_EQ(mem::reallocate(large, 20000), nullptr);

    void* again = mem::allocate(100);
    std::memset(again, 3, 100);
    EXPECT_TRUE(mem::block_info(again).small);
    EXPECT_EQ(mem::statistics().regions, 1);
    void* large_again = mem::allocate(10000);
    EXPECT_EQ(mem::statistics().heap_blocks, 1);
    mem::free(large_again);
    EXPECT_EQ(mem::statistics().heap_blocks, 0);
  });
  EXPECT_EQ(exit_code(result), 0) << result.error_output;
}

TEST(MemoryOutOfMemory, ShowsTheMessageOfTheCurrentLanguageAndExits253) {
#ifdef VORLIN_ASAN
  // AddressSanitizer maps terabytes of shadow memory at start, so no limit
  // of the address space leaves the process able to run until the allocator
  // itself runs out.
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
  struct Case {
    int32_t row;
    const char* expected;  // standard error of the child, UTF-8
  };
  const Case cases[] = {
      {kEnglishRow,
       "Insufficient Memory: Sorry, this program will be terminated due to the insufficient "
       "memory!\n"},
      {1, "Nedostatek paměti: Lituji, program bude ukončen z důvodu nedostatku paměti!\n"},
      {14, "Brak pamięci: Żałuję, program będzie zakończeny z powodu braku pamięci!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const ChildResult result = run_in_child([row = c.row] {
      // No display: the message goes to standard error.
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      mem::set_failure_handler(out_of_memory_exit);
      select_language(row);
      // Small and large blocks alike run into the limit.
      const rlimit limit{address_space_in_use() + (256u << 20), RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
      for (;;) {
        static_cast<char*>(mem::allocate(1000))[999] = 1;
        static_cast<char*>(mem::allocate(300000))[0] = 1;
      }
    });
    EXPECT_EQ(exit_code(result), 253);
    EXPECT_EQ(result.error_output, c.expected);
  }
}

TEST(MemoryOutOfMemory, AClassWithoutANewRegionFallsBackToTheHeap) {
#ifdef VORLIN_ASAN
  // As above: the address-space limit cannot work under AddressSanitizer.
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
  const ChildResult result = run_in_child([] {
    ASSERT_TRUE(mem::start());
    // Too little address space for another region, enough for the heap.
    const rlimit limit{address_space_in_use() + (768u << 10), RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    const int32_t regions = mem::statistics().regions;
    // One page per block: the regions' free pages run out first.
    void* block = nullptr;
    for (int i = 0; i < 100000; ++i) {
      block = mem::allocate(4096);
      if (!mem::block_info(block).small) break;
    }
    const mem::BlockInfo info = mem::block_info(block);
    EXPECT_FALSE(info.small);
    EXPECT_EQ(info.size, 4096);
    EXPECT_EQ(mem::statistics().regions, regions);
    std::memset(block, 5, 4096);
    const std::ptrdiff_t heap_blocks = mem::statistics().heap_blocks;
    mem::free(block);
    EXPECT_EQ(mem::statistics().heap_blocks, heap_blocks - 1);
  });
  EXPECT_EQ(exit_code(result), 0) << result.error_output;
}

TEST(MessageBox, WithoutADisplayWritesTitleAndMessageToStandardError) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  struct Case {
    const char* title;
    const char* message;
    int32_t code_page;
    const char* expected;
  };
  const Case cases[] = {
      {"Insufficient Memory", "Sorry!", 1252, "Insufficient Memory: Sorry!\n"},
      {"Nedostatek pam\xecti", "\x8alus", 1250, "Nedostatek paměti: Šlus\n"},
      {"Gr\xfc\xdf", "\x80", 1252, "Grüß: €\n"},
      {"", "", 1252, ": \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    testing::internal::CaptureStderr();
    error_box_in_code_page(c.title, c.message, c.code_page);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
}

}  // namespace
