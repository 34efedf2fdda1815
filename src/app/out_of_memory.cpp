#include "app/out_of_memory.h"

#include <algorithm>
#include <cstring>

#include "app/startup.h"
#include "core/failure.h"
#include "platform/message_box.h"
#include "system/console.h"
#include "values/code_page.h"
#include "values/language.h"

using namespace values;
using namespace sys;

namespace app {

namespace {

// Interface texts are short; longer ones are cut.
constexpr int32_t kMaxBytes = 1024;
// A byte of a single-byte page becomes at most 3 bytes of UTF-8.
constexpr int32_t kMaxUtf8 = 3 * kMaxBytes + 1;

struct Utf8 {
  char text[kMaxUtf8];
};

Utf8 to_utf8(const char* text, int32_t code_page) {
  Utf8 out;
  const auto n = static_cast<int32_t>(std::min<std::size_t>(std::strlen(text), kMaxBytes));
  int32_t written = code_page_to_utf8(code_page, text, n, out.text, kMaxUtf8 - 1);
  if (written <= 0 && n > 0) {
    std::memcpy(out.text, text, static_cast<std::size_t>(n));
    written = n;
  }
  out.text[written] = '\0';
  return out;
}

}  // namespace

void error_box_in_code_page(const char* title, const char* message, int32_t code_page) {
  const Utf8 caption = to_utf8(title, code_page);
  const Utf8 text = to_utf8(message, code_page);
  platform::error_box(caption.text, text.text);
}

void out_of_memory_exit() {
  static bool reporting = false;
  if (!reporting) {
    reporting = true;
    // What the program wrote comes before the message.
    console_flush();
    const LanguageRow& row = language_row(g_language.current_row);
    error_box_in_code_page(row.oom_title, row.oom_message, row.code_page);
  }
  shutdown(core::kExitOutOfMemory);
}

}  // namespace app
