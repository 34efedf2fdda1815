// The out-of-memory exit: the box in the current language, tried in child
// processes that run out of address space, and the box's texts in a code
// page.
#include "app/out_of_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/child_process.h"
#include "core/image_fixture.h"
#include "core/memory.h"
#include "core/memory_sanitizer.h"
#include "support/vorlin_process.h"
#include "values/language.h"

using namespace values;
using namespace app;

namespace {

using fixture::address_space_in_use;
using fixture::ChildResult;
using fixture::exit_code;
using fixture::run_in_child;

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
      core::mem_set_failure_handler(out_of_memory_exit);
      select_language(row);
      // Small and large blocks alike run into the limit.
      const rlimit limit{address_space_in_use() + (256u << 20), RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
      for (;;) {
        static_cast<char*>(core::mem_allocate(1000))[999] = 1;
        static_cast<char*>(core::mem_allocate(300000))[0] = 1;
      }
    });
    EXPECT_EQ(exit_code(result), 253);
    EXPECT_EQ(result.error_output, c.expected);
  }
}

// An image of 100 million empty texts, written sparse (the text section's
// count and size raised, the file cut to that length), needs more memory
// than the run-time may have under the limit: the run ends with the message
// and 253 within its time bound, whatever number of small blocks find no
// region.
TEST(MemoryOutOfMemory, AnImageThatDoesNotFitEndsTheRunWithTheMessage) {
#ifdef VORLIN_ASAN
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
  constexpr uint32_t kTexts = 100000000;
  fixture::ImageWriter writer;
  writer.language(9, {""});
  fixture::Bytes bytes = writer.bytes();
  const size_t text_at = fixture::section_offset(writer, core::kSectionText);
  const size_t entry = 16 + 32 * core::kSectionText;
  const uint32_t size =
      static_cast<uint32_t>(writer.data[core::kSectionText].size()) + 4 * (kTexts - 1);
  ASSERT_EQ(text_at + writer.data[core::kSectionText].size(), bytes.size());
  fixture::set_u32(bytes, entry, size);
  fixture::set_u32(bytes, entry + 4, kTexts);
  test_support::TempDir dir;
  const std::string path = dir.file("texts.vor", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(text_at + size)), 0);
  test_support::VorlinCall call;
  call.args = {"--headless", path};
  call.address_space_limit = rlim_t{1} << 30;
  const test_support::VorlinRun run = test_support::run_vorlin(call);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 253) << run.err;
  EXPECT_EQ(run.err,
            "Insufficient Memory: Sorry, this program will be terminated due to the insufficient "
            "memory!\n");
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
