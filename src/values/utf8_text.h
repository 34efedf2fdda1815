// Texts to and from UTF-8, the encoding of the terminal, the command line and
// the window system, by way of the current code page.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace values {

// A Text's characters in UTF-8, NUL-terminated, in a block of the run-time
// allocator that the caller releases with core::mem_free. length receives the
// number of bytes without the terminator.
char* text_to_utf8(Text t, int32_t& length);

// A new Text from n bytes of UTF-8 (n < 0: up to the terminator). Characters
// the code page lacks become "?".
Text text_from_utf8(const char* utf8, int32_t n = -1);

}  // namespace values
