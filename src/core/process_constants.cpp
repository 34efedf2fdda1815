#include "core/process_constants.h"

#include <cfenv>
#include <cstring>
#include <ctime>

#include "core/language.h"
#include "core/memory.h"
#include "values/code_page.h"

int32_t g_timer_period = 60;
uint32_t g_random_seed = 0;
double g_factorials[kFactorialCount];
Text g_executable_path;
Text g_command_line;

uint32_t random_seed(int32_t day, int32_t minute, int32_t second, int32_t milliseconds) {
  uint32_t time = static_cast<uint32_t>(minute) * 2567u + static_cast<uint32_t>(second) * 137u +
                  static_cast<uint32_t>(milliseconds);
  return time * 486875u - static_cast<uint32_t>(day) * 1331825386u;
}

uint32_t random_seed_now() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  return random_seed(local.tm_mday, local.tm_min, local.tm_sec,
                     static_cast<int32_t>(now.tv_nsec / 1000000));
}

void build_factorials() {
  g_factorials[0] = 1.0;
  g_factorials[1] = 1.0;
  for (int i = 2; i < kFactorialCount; ++i)
    g_factorials[i] = static_cast<double>(static_cast<long double>(i) * g_factorials[i - 1]);
}

#if defined(__x86_64__) || defined(__i386__)
uint16_t x87_control_word() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void set_x87_control_word(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }
#endif

void set_floating_point_mode() {
#if defined(__x86_64__) || defined(__i386__)
  constexpr uint16_t kPrecisionMask = 0x0300, kPrecision64 = 0x0300, kRoundingMask = 0x0C00;
  uint16_t word = x87_control_word();
  set_x87_control_word(
      static_cast<uint16_t>((word & ~(kPrecisionMask | kRoundingMask)) | kPrecision64));
#endif
  std::fesetround(FE_TONEAREST);
}

Text text_from_utf8(const char* utf8) {
  int32_t n = static_cast<int32_t>(std::strlen(utf8));
  // Every character takes at least as many bytes in UTF-8 as in a code page.
  char* bytes = mem::allocate_array<char>(n + 1);
  int32_t length = code_page_from_utf8(g_language.code_page, utf8, n, bytes, n);
  Text text = text_from_chars(bytes, length);
  mem::free(bytes);
  return text;
}

namespace {

bool needs_quotes(const char* word) {
  if (!*word) return true;
  for (const char* p = word; *p; ++p)
    if (static_cast<unsigned char>(*p) <= ' ' || *p == '"') return true;
  return false;
}

}  // namespace

Text command_line_of(int argc, char* const* argv) {
  Text line = text_from_chars("");
  for (int i = 0; i < argc; ++i) {
    if (i > 0) text_append_char(line, ' ');
    Text word = text_from_utf8(argv[i]);
    if (needs_quotes(argv[i])) {
      text_append_char(line, '"');
      for (int32_t c = 0; c < text_length(word); ++c) {
        char ch = text_chars(word)[c];
        if (ch == '"') text_append_char(line, '"');
        text_append_char(line, ch);
      }
      text_append_char(line, '"');
    } else {
      text_append(line, word);
    }
    text_release(word);
  }
  return line;
}
