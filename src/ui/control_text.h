// Texts crossing between the program and the window system's controls, once
// each way: the program's code page becomes UTF-8 and back. Controls of
// several lines end their lines with LF where programs write CR LF.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace ui {

// A text's UTF-8, NUL-terminated, owned until the holder goes.
class Utf8 {
 public:
  // lines: CR LF, and a CR alone, become LF.
  Utf8(values::Text text, bool lines);
  ~Utf8();
  Utf8(const Utf8&) = delete;
  Utf8& operator=(const Utf8&) = delete;

  const char* bytes() const { return bytes_; }
  int32_t length() const { return length_; }

 private:
  char* bytes_;
  int32_t length_;
};

// A new Text from UTF-8; lines: LF becomes CR LF. Characters the code page
// lacks become "?".
values::Text text_of_utf8(const char* utf8, int32_t length, bool lines);

}  // namespace ui
