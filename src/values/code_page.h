// Conversion between bytes in a Windows code page and UTF-16 / UTF-8, case
// mapping of single bytes and collation, all over the C library's iconv and
// wide-character functions. Code pages are Windows numbers (1250, 1252, 65001
// ...); 0 and 3 stand for the system's ANSI page, 1 for its OEM page and 2 for
// the Macintosh page. A number the C library does not know converts nothing.
//
// Single-byte pages are turned into 256-entry tables at their first use, so
// that the common conversions never call iconv; the Windows pages of the
// language table have those tables built in (values/code_page_tables.h) and
// never open iconv at all. Multi-byte pages go through cached iconv
// descriptors.
#pragma once

#include <cstdint>

namespace values {

// Sets the page that 0 (the ANSI page) stands for; 1252 until set.
void code_page_set_system(int32_t code_page);

// True when the C library can convert the page.
bool code_page_known(int32_t code_page);

// Largest number of bytes that one UTF-16 unit can become in the page.
int32_t code_page_max_bytes(int32_t code_page);

// Decodes n bytes into at most room UTF-16 units (n units always suffice);
// returns the number written. Bytes that form no character give U+FFFD.
int32_t code_page_to_wide(int32_t code_page, const char* bytes, int32_t n, char16_t* wide,
                          int32_t room);

// Encodes n UTF-16 units into at most room bytes; returns the number written.
// Characters the page lacks become "?".
int32_t code_page_from_wide(int32_t code_page, const char16_t* wide, int32_t n, char* bytes,
                            int32_t room);

// The same with UTF-8 on the other side (the terminal's encoding). A UTF-8
// text needs at most 3 bytes per byte of a single-byte page.
int32_t code_page_to_utf8(int32_t code_page, const char* bytes, int32_t n, char* utf8,
                          int32_t room);
int32_t code_page_from_utf8(int32_t code_page, const char* utf8, int32_t n, char* bytes,
                            int32_t room);

// The length in bytes of the well-formed UTF-8 character that n bytes start
// with; 0 when they start with none (a stray byte, an overlong form, a
// surrogate, a code point beyond U+10FFFF, a cut sequence).
int32_t utf8_char_length(const char* utf8, int32_t n);

// 256-entry tables mapping each byte to its upper-case or lower-case form in
// the page; a byte whose other form the page lacks maps to itself. In
// multi-byte pages only ASCII letters change, since other bytes may be parts
// of characters. A table stays valid until another page is first used.
const uint8_t* code_page_upper_table(int32_t code_page);
const uint8_t* code_page_lower_table(int32_t code_page);

// Case conversion of whole characters for multi-byte pages, where a byte
// table would change the trail bytes of double-byte characters: converts n
// bytes into at most room bytes (n x code_page_max_bytes always suffice) and
// returns the count written.
int32_t code_page_change_case(int32_t code_page, bool upper, const char* bytes, int32_t n,
                              char* out, int32_t room);

// Case-sensitive comparison of two byte strings in the page by the collation
// of the user's locale (LC_ALL, LC_COLLATE, LANG), or by code points when that
// locale is not installed: negative, 0 or positive.
int code_page_compare(int32_t code_page, const char* a, int32_t na, const char* b, int32_t nb);

}  // namespace values
