// The Windows single-byte code pages of the language table, as tables of
// their own: a program in one of them converts its texts without loading the
// C library's conversion modules, which costs more at start-up than the run
// of a small program. Each table holds what the C library's conversion gives
// for every byte, with a byte the page leaves undefined standing for the code
// point of its value.
#pragma once

#include <cstdint>

namespace values {

// The UTF-16 units of bytes 0x80 to 0xFF of a built-in page (bytes below
// 0x80 are ASCII in every one of them), or null for a page without a table.
const char16_t* code_page_table(int32_t code_page);

}  // namespace values
