// Text: the string value of the language. A Text is a handle to a
// reference-counted, length-counted, NUL-terminated block of single-byte
// characters in the current code page. Copies share the block; a block is
// changed in place only when unique (copy on write). The text number records
// that a block still holds a program text unchanged, so that a language
// switch can replace it by its translation.
#pragma once

#include <cstdint>

#include "values/value_buffer.h"

namespace values {

struct TextBlock {
  int32_t refs;    // handles referring to the block
  int32_t length;  // characters, without the terminator
  int32_t number;  // program text number while unchanged, else -1
  char chars[1];   // length characters, then NUL

  static TextBlock* empty_block();
  static void free_block(TextBlock* block);
};

// A block of length n occupies n + 13 bytes.
constexpr int32_t kTextHeaderSize = 12;

using Text = TextBlock*;

template <>
struct ValueTraits<Text> : HandleTraits<TextBlock> {};

using TextBuffer = ValueBuffer<Text>;

// Lifetime and sharing.
void text_init(Text& t);
void text_release(Text& t);
Text text_copy(Text source);
void text_assign(Text& target, Text source);
void text_clear(Text& t);
void text_make_unique(Text& t);

// Construction (new block, count 1, text number -1).
Text text_from_chars(const char* chars, int32_t length = -1);
Text text_from_char(char c);
// Wide characters in the current code page; count < 0 reads up to a NUL. The
// text is sized by the converted bytes, so multi-byte pages are not cut.
Text text_from_wide(const char16_t* wide, int32_t count);
Text text_from_int(int32_t value);
Text text_from_hex8(uint32_t value);
// Creates a new empty file "VOR..." in $TMPDIR (default /tmp) and gives its
// full name; the empty text when it cannot be created.
Text text_temp_file_name();

// Queries.
inline int32_t text_length(Text t) { return t->length; }
inline const char* text_chars(Text t) { return t->chars; }
char text_char_at(Text t, int32_t position);
char text_last_char(Text t);
int32_t text_find_char(Text t, char c);
int32_t text_find_char_last(Text t, char c);
int32_t text_find(Text t, Text pattern);
int32_t text_line_count(Text t);
Text text_line(Text t, int32_t line);
int32_t text_copy_out(Text t, char* destination);
// Converts into length + 1 wide characters (terminated); returns the count.
int32_t text_to_wide(Text t, char16_t* destination);
bool text_equal(Text a, Text b);
bool text_equal_chars(Text a, const char* chars);
bool text_is_char(Text t, char c);
inline bool text_not_equal(Text a, Text b) { return !text_equal(a, b); }
bool text_less_or_equal(Text first, Text second);

// Texts from parts (new blocks).
Text text_left(Text t, int32_t n);
Text text_right(Text t, int32_t n);
Text text_mid(Text t, int32_t position, int32_t n);
Text text_concat(Text a, Text b);
Text text_concat_chars(Text a, const char* chars);
Text text_concat_char_text(char c, Text t);
Text text_concat_text_char(Text t, char c);

// In-place modifications.
void text_set_length(Text& t, int32_t n);
void text_upper(Text& t);
void text_lower(Text& t);
void text_delete(Text& t, int32_t position, int32_t n);
void text_trim_left(Text& t);
void text_trim_right(Text& t);
void text_append(Text& t, Text other);
void text_append_chars(Text& t, const char* chars);
void text_append_char(Text& t, char c);
void text_append_bytes(Text& t, const char* bytes, int32_t n);
void text_append_wide(Text& t, const char16_t* wide, int32_t n);
void text_append_2digits(Text& t, int32_t value);
void text_append_2digits_space(Text& t, int32_t value);
void text_append_4digits(Text& t, int32_t value);
int32_t text_strip_file_name_chars(Text& t, int32_t position);

}  // namespace values
