#include "values/utf8_text.h"

#include <cstring>

#include "core/memory.h"
#include "values/code_page.h"
#include "values/language.h"

namespace values {

// One byte of any page becomes at most 3 bytes of UTF-8, and a sequence of
// UTF-8 never becomes more bytes than it has.

char* text_to_utf8(Text t, int32_t& length) {
  int32_t room = text_length(t) * 3;
  char* utf8 = static_cast<char*>(core::mem_allocate(room + 1));
  length = code_page_to_utf8(g_language.code_page, text_chars(t), text_length(t), utf8, room);
  utf8[length] = 0;
  return utf8;
}

Text text_from_utf8(const char* utf8, int32_t n) {
  if (n < 0) n = static_cast<int32_t>(std::strlen(utf8));
  if (n == 0) return text_from_chars("", 0);
  char* bytes = static_cast<char*>(core::mem_allocate(n));
  int32_t length = code_page_from_utf8(g_language.code_page, utf8, n, bytes, n);
  Text t = text_from_chars(bytes, length);
  core::mem_free(bytes);
  return t;
}

}  // namespace values
