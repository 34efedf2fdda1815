/*
 * Converts texts to and from UTF-8, changing line ends on the UTF-8 side both ways, where CR and
 * LF are single bytes that occur in no other character.
 */
#include "ui/control_text.h"

#include <cstring>

#include "core/memory.h"
#include "values/utf8_text.h"

using namespace values;

namespace ui {

Utf8::Utf8(Text text, bool lines) {
  bytes_ = text_to_utf8(text, length_);
  if (!lines) return;
  // Rewritten in place, since out never passes i: "a", CR, LF, "b" shrinks from 4 bytes to 3.
  int32_t out = 0;
  for (int32_t i = 0; i < length_; ++i) {
    if (bytes_[i] == '\r') {
      bytes_[out++] = '\n';
      if (i + 1 < length_ && bytes_[i + 1] == '\n') ++i;
    } else {
      bytes_[out++] = bytes_[i];
    }
  }
  bytes_[out] = 0;
  length_ = out;
}

Utf8::~Utf8() { core::mem_free(bytes_); }

Text text_of_utf8(const char* utf8, int32_t length, bool lines) {
  if (!lines) return text_from_utf8(utf8, length);
  // Each LF grows by one byte, so the breaks are counted first to size the buffer: 5 bytes with 2
  // breaks need 7.
  int32_t breaks = 0;
  for (int32_t i = 0; i < length; ++i) breaks += utf8[i] == '\n';
  if (breaks == 0) return text_from_utf8(utf8, length);
  char* wide = static_cast<char*>(core::mem_allocate(static_cast<std::ptrdiff_t>(length) + breaks));
  int32_t out = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (utf8[i] == '\n') wide[out++] = '\r';
    wide[out++] = utf8[i];
  }
  Text text = text_from_utf8(wide, out);
  core::mem_free(wide);
  return text;
}

}  // namespace ui
