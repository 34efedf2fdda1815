/*
 * Builds, searches and edits reference-counted strings. New strings come from new_block or, when
 * there is nothing to hold, from the shared static empty block. Functions that return a Text hand
 * the caller one reference, to be dropped with text_release. Edits call text_make_unique, directly
 * or through grow_by, before they write, so other handles to the same block keep the old
 * characters. An edit may move the block, so a character pointer taken earlier must be fetched
 * again afterwards. Conversion, case change and ordering read the code page from g_language at the
 * time of the call.
 */
#include "values/text.h"

#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/memory.h"
#include "values/code_page.h"
#include "values/language.h"

namespace values {

// Sizes are computed from kTextHeaderSize while characters are reached through the field, so the
// two must agree.
static_assert(offsetof(TextBlock, chars) == kTextHeaderSize);

namespace {

// The shared empty text. Its own reference is never released, so its count
// never reaches 0.
TextBlock g_empty_text = {1, 0, -1, {0}};

std::ptrdiff_t block_size(int32_t length) {
  // Header, characters and terminator: a length of 5 needs 12 + 5 + 1 = 18 bytes.
  return static_cast<std::ptrdiff_t>(length) + kTextHeaderSize + 1;
}

// A new block of the given length with count 1, text number -1 and the
// terminator in place; the characters are left for the caller.
Text new_block(int32_t length) {
  auto* block = static_cast<TextBlock*>(core::mem_allocate(block_size(length)));
  block->refs = 1;
  block->length = length;
  block->number = -1;
  block->chars[length] = 0;
  return block;
}

// Counts the reference it hands out, so callers release the empty text like any other and need no
// special case.
Text empty_text() {
  ++g_empty_text.refs;
  return &g_empty_text;
}

// A new text holding n bytes (the empty text when n <= 0).
Text text_of_bytes(const char* bytes, int32_t n) {
  if (n <= 0) return empty_text();
  Text t = new_block(n);
  std::memcpy(t->chars, bytes, static_cast<size_t>(n));
  return t;
}

// Replaces the handle by a new text; the old block goes only after the new
// one exists, so a source inside it stays valid while it is read.
void replace(Text& target, Text fresh) {
  Text old = target;
  target = fresh;
  text_release(old);
}

// Makes the text unique and grows it by n characters; returns where they go.
char* grow_by(Text& t, int32_t n) {
  // Must come before the reallocation: a shared block would move under its other handles, and the
  // static empty text does not belong to the allocator.
  text_make_unique(t);
  int32_t length = t->length + n;
  t = static_cast<Text>(core::mem_reallocate(t, block_size(length)));
  // Taken from the moved block and still with the old length, so it points at the old terminator,
  // where the new characters start.
  char* tail = t->chars + t->length;
  t->length = length;
  t->chars[length] = 0;
  return tail;
}

bool lies_within(const char* p, Text t) {
  // std::less_equal gives a total order even for pointers into unrelated blocks, which the
  // built-in operator does not promise.
  std::less_equal<const char*> le;
  return le(t->chars, p) && le(p, t->chars + t->length);
}

// Appends n bytes; the bytes may lie inside the text itself, and are read
// only after the block has grown (and perhaps moved).
void append_raw(Text& t, const char* bytes, int32_t n) {
  if (n <= 0) return;
  // Remembered as an offset because growing can move the block. Appending "abc" to itself gives
  // offset 0, grows the length from 3 to 6 and copies three bytes from the start of the new block
  // to position 3.
  std::ptrdiff_t offset = lies_within(bytes, t) ? bytes - t->chars : -1;
  char* tail = grow_by(t, n);
  std::memmove(tail, offset >= 0 ? t->chars + offset : bytes, static_cast<size_t>(n));
}

int32_t wide_length(const char16_t* wide) {
  int32_t n = 0;
  while (wide[n]) ++n;
  return n;
}

// Converts wide characters into a new text in the current code page.
Text text_of_wide(const char16_t* wide, int32_t n) {
  if (!wide) return empty_text();
  // A negative count means the input ends at a NUL; a count of 0 or more is taken as given.
  if (n < 0) n = wide_length(wide);
  if (n == 0) return empty_text();
  int32_t code_page = g_language.code_page;
  // Room for the worst case: with at most 2 bytes per character, 10 wide characters reserve 20
  // bytes, and the surplus is given back below.
  int32_t room = n * code_page_max_bytes(code_page);
  Text t = new_block(room);
  int32_t length = code_page_from_wide(code_page, wide, n, t->chars, room);
  // An empty result is represented by the shared block, so the reserved one is freed here.
  if (length == 0) {
    core::mem_free(t);
    return empty_text();
  }
  if (length != room) {
    t = static_cast<Text>(core::mem_reallocate(t, block_size(length)));
    t->length = length;
    t->chars[length] = 0;
  }
  return t;
}

// Clamps a start position and a count to a text as text_mid does.
void clamp_range(Text t, int32_t& position, int32_t& n) {
  if (position < 0) position = 0;
  if (position > t->length) position = t->length;
  if (n < 0) n = 0;
  // The position is already within 0 to length, so the difference cannot be negative, and no sum
  // of position and n can overflow. In a text of 6, position 4 with n 10 leaves n = 2.
  if (n > t->length - position) n = t->length - position;
}

// Upper- or lower-cases in place through the page's byte table, or, in a
// multi-byte page, character by character into a new block.
void change_case(Text& t, bool upper) {
  int32_t code_page = g_language.code_page;
  int32_t max_bytes = code_page_max_bytes(code_page);
  // Changing case can change the number of bytes in such a page, so the result is built in a
  // separate block while the source is still being read.
  if (max_bytes > 1) {
    int32_t room = t->length * max_bytes;
    Text fresh = new_block(room);
    int32_t n = code_page_change_case(code_page, upper, t->chars, t->length, fresh->chars, room);
    fresh = static_cast<Text>(core::mem_reallocate(fresh, block_size(n)));
    fresh->length = n;
    fresh->chars[n] = 0;
    replace(t, fresh);
    return;
  }
  const uint8_t* table =
      upper ? code_page_upper_table(code_page) : code_page_lower_table(code_page);
  text_make_unique(t);
  for (int32_t i = 0; i < t->length; ++i)
    t->chars[i] = static_cast<char>(table[static_cast<uint8_t>(t->chars[i])]);
}

bool is_file_name_forbidden(char c) {
  // The unsigned cast keeps bytes from 128 up from counting as control characters where char is
  // signed. NUL is caught by the first test, before strchr could match its own terminator.
  return static_cast<uint8_t>(c) < 32 || std::strchr("\"*/<>?|", c) != nullptr;
}

}  // namespace

// Adds no reference, unlike empty_text; whoever keeps the handle must retain it.
TextBlock* TextBlock::empty_block() { return &g_empty_text; }

void TextBlock::free_block(TextBlock* block) {
  // The static block was never allocated, so it must not reach the allocator.
  if (block != &g_empty_text) core::mem_free(block);
}

// Lifetime and sharing.

void text_init(Text& t) { t = empty_text(); }

// The handle still holds the old pointer afterwards; give it a new value before using it again.
void text_release(Text& t) { ValueTraits<Text>::release(t); }

Text text_copy(Text source) {
  ++source->refs;
  return source;
}

// The new reference is taken before the old one is dropped, so assigning a text to itself cannot
// free it.
void text_assign(Text& target, Text source) { replace(target, text_copy(source)); }

void text_clear(Text& t) { replace(t, empty_text()); }

void text_make_unique(Text& t) {
  // The empty text is copied even if its count were 1: it is static.
  if (t->refs > 1 || t == &g_empty_text) {
    Text copy = new_block(t->length);
    std::memcpy(copy->chars, t->chars, static_cast<size_t>(t->length));
    --t->refs;
    t = copy;
  }
  // Also reset for a block that was already unique, since callers are about to change its
  // characters.
  t->number = -1;
}

// Construction.

Text text_from_chars(const char* chars, int32_t length) {
  if (!chars) return empty_text();
  if (length < 0) length = static_cast<int32_t>(std::strlen(chars));
  return text_of_bytes(chars, length);
}

Text text_from_char(char c) { return text_of_bytes(&c, c ? 1 : 0); }

Text text_from_wide(const char16_t* wide, int32_t count) { return text_of_wide(wide, count); }

Text text_from_int(int32_t value) {
  // The longest result, "-2147483648", has 11 characters; no terminator is needed because the
  // length is passed on.
  char digits[12];
  char* p = digits + sizeof digits;
  // Works on the magnitude as unsigned so that -2147483648 needs no case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Digits are written from the end backwards: -45 stores 5, then 4, then the sign. The body runs
  // at least once, so 0 gives "0".
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--p = '-';
  return text_of_bytes(p, static_cast<int32_t>(digits + sizeof digits - p));
}

Text text_from_hex8(uint32_t value) {
  Text t = new_block(8);
  // Fills from the right with the lowest four bits first, keeping leading zeros: 255 becomes
  // "000000FF".
  for (int i = 7; i >= 0; --i, value >>= 4) t->chars[i] = "0123456789ABCDEF"[value & 15];
  return t;
}

Text text_temp_file_name() {
  const char* directory = std::getenv("TMPDIR");
  if (!directory || !*directory) directory = "/tmp";
  size_t length = std::strlen(directory);
  const char* separator = directory[length - 1] == '/' ? "" : "/";
  char name[PATH_MAX];
  int written = std::snprintf(name, sizeof name, "%s%sVORXXXXXX", directory, separator);
  // snprintf returns the length it needed, so a value at or above the buffer size means the name
  // was cut.
  if (written < 0 || written >= static_cast<int>(sizeof name)) return empty_text();
  // mkstemp fills in the X characters and creates the file in one step. Only the descriptor is
  // closed; the file stays and keeps the name taken.
  int fd = mkstemp(name);
  if (fd < 0) return empty_text();
  close(fd);
  return text_from_chars(name);
}

// Queries.

char text_char_at(Text t, int32_t position) {
  // The unsigned comparison rejects negative positions along with those past the end.
  return static_cast<uint32_t>(position) < static_cast<uint32_t>(t->length) ? t->chars[position]
                                                                            : '\0';
}

char text_last_char(Text t) { return t->length ? t->chars[t->length - 1] : '\0'; }

int32_t text_find_char(Text t, char c) {
  // Scans up to the first NUL, like a C string search.
  const char* found = c ? std::strchr(t->chars, c) : nullptr;
  return found ? static_cast<int32_t>(found - t->chars) : -1;
}

int32_t text_find_char_last(Text t, char c) {
  // Goes by the length, so unlike text_find_char it also looks beyond an embedded NUL.
  for (int32_t i = t->length - 1; i >= 0; --i)
    if (t->chars[i] == c) return i;
  return -1;
}

int32_t text_find(Text t, Text pattern) {
  int32_t n = pattern->length;
  if (n == 0) return 0;
  // A one-character pattern therefore stops at the first NUL, while longer patterns are searched
  // over the full length.
  if (n == 1) return text_find_char(t, pattern->chars[0]);
  for (int32_t start = 0; start <= t->length - n; ++start)
    if (t->chars[start] == pattern->chars[0] &&
        std::memcmp(t->chars + start + 1, pattern->chars + 1, static_cast<size_t>(n - 1)) == 0)
      return start;
  return -1;
}

int32_t text_line_count(Text t) {
  int32_t breaks = 0;
  for (const char* p = t->chars; *p; ++p)
    if (p[0] == '\r' && p[1] == '\n') ++breaks;
  int32_t n = t->length;
  bool ends_with_break = n >= 2 && t->chars[n - 2] == '\r' && t->chars[n - 1] == '\n';
  // A final CR LF ends its line without opening another: "a\r\nb" counts 2 lines, "a\r\n" counts
  // 1, and the empty text 0.
  return breaks + (n == 0 || ends_with_break ? 0 : 1);
}

Text text_line(Text t, int32_t line) {
  int32_t start = 0;
  for (int32_t i = 0; i < t->length - 1; ++i) {
    if (t->chars[i] != '\r' || t->chars[i + 1] != '\n') continue;
    if (line <= 0) return text_of_bytes(t->chars + start, i - start);
    --line;
    start = i + 2;
    ++i;
  }
  return line <= 0 ? text_of_bytes(t->chars + start, t->length - start) : empty_text();
}

int32_t text_copy_out(Text t, char* destination) {
  // No terminator is written; the destination needs room for length bytes.
  std::memcpy(destination, t->chars, static_cast<size_t>(t->length));
  return t->length;
}

int32_t text_to_wide(Text t, char16_t* destination) {
  int32_t count =
      code_page_to_wide(g_language.code_page, t->chars, t->length, destination, t->length);
  destination[count] = 0;
  return count;
}

bool text_equal(Text a, Text b) {
  return a->length == b->length &&
         std::memcmp(a->chars, b->chars, static_cast<size_t>(a->length)) == 0;
}

bool text_equal_chars(Text a, const char* chars) {
  size_t n = std::strlen(chars);
  return static_cast<size_t>(a->length) == n && std::memcmp(a->chars, chars, n) == 0;
}

bool text_is_char(Text t, char c) { return t->length == 1 && t->chars[0] == c; }

bool text_less_or_equal(Text first, Text second) {
  return code_page_compare(g_language.code_page, first->chars, first->length, second->chars,
                           second->length) <= 0;
}

// Texts from parts.

Text text_left(Text t, int32_t n) {
  if (n > t->length) n = t->length;
  return text_of_bytes(t->chars, n);
}

Text text_right(Text t, int32_t n) {
  if (n > t->length) n = t->length;
  return n > 0 ? text_of_bytes(t->chars + t->length - n, n) : empty_text();
}

Text text_mid(Text t, int32_t position, int32_t n) {
  clamp_range(t, position, n);
  return text_of_bytes(t->chars + position, n);
}

Text text_concat(Text a, Text b) {
  // Sharing first leaves a untouched, because the append makes its own copy. If b is empty nothing
  // is appended, and the result stays a second handle to a's block.
  Text t = text_copy(a);
  text_append(t, b);
  return t;
}

Text text_concat_chars(Text a, const char* chars) {
  Text t = text_copy(a);
  text_append_chars(t, chars);
  return t;
}

Text text_concat_char_text(char c, Text t) {
  Text result = new_block(t->length + 1);
  result->chars[0] = c;
  std::memcpy(result->chars + 1, t->chars, static_cast<size_t>(t->length));
  return result;
}

Text text_concat_text_char(Text t, char c) {
  Text result = text_copy(t);
  text_append_char(result, c);
  return result;
}

// In-place modifications.

void text_set_length(Text& t, int32_t n) {
  if (n < 0) n = 0;
  text_make_unique(t);
  t = static_cast<Text>(core::mem_reallocate(t, block_size(n)));
  // When the text grows, the added characters are not set here; the caller has to fill them.
  t->length = n;
  t->chars[n] = 0;
}

void text_upper(Text& t) { change_case(t, true); }

void text_lower(Text& t) { change_case(t, false); }

void text_delete(Text& t, int32_t position, int32_t n) {
  clamp_range(t, position, n);
  // Returns before the copy, so a deletion that removes nothing keeps the block shared and its
  // number intact.
  if (n == 0) return;
  text_make_unique(t);
  // Moves the rest down together with the terminator; the block keeps its size.
  std::memmove(t->chars + position, t->chars + position + n,
               static_cast<size_t>(t->length - position - n + 1));
  t->length -= n;
}

void text_trim_left(Text& t) {
  text_make_unique(t);
  int32_t n = 0;
  while (n < t->length && t->chars[n] != 0 && static_cast<uint8_t>(t->chars[n]) <= 32) ++n;
  // The extra byte moves the terminator along with the remaining characters.
  std::memmove(t->chars, t->chars + n, static_cast<size_t>(t->length - n + 1));
  t->length -= n;
}

// Strips NUL bytes too, whereas text_trim_left stops at one.
void text_trim_right(Text& t) {
  text_make_unique(t);
  while (t->length > 0 && static_cast<uint8_t>(t->chars[t->length - 1]) <= 32) --t->length;
  t->chars[t->length] = 0;
}

void text_append(Text& t, Text other) { append_raw(t, other->chars, other->length); }

void text_append_chars(Text& t, const char* chars) {
  append_raw(t, chars, static_cast<int32_t>(std::strlen(chars)));
}

void text_append_char(Text& t, char c) { *grow_by(t, 1) = c; }

void text_append_bytes(Text& t, const char* bytes, int32_t n) { append_raw(t, bytes, n); }

void text_append_wide(Text& t, const char16_t* wide, int32_t n) {
  Text converted = text_of_wide(wide, n);
  text_append(t, converted);
  // The append copied the bytes, so the temporary's reference is dropped here.
  text_release(converted);
}

void text_append_2digits(Text& t, int32_t value) {
  // Only the low byte counts, read as signed: 200 becomes -56 and prints "00", 120 is capped to
  // "99", and 261 prints "05".
  int32_t v = static_cast<int8_t>(value & 0xFF);
  if (v < 0) v = 0;
  if (v > 99) v = 99;
  char* tail = grow_by(t, 2);
  tail[0] = static_cast<char>('0' + v / 10);
  tail[1] = static_cast<char>('0' + v % 10);
}

void text_append_2digits_space(Text& t, int32_t value) {
  text_append_2digits(t, value);
  // Only the tens digit is blanked, so 7 gives " 7" and 0 gives " 0".
  if (t->chars[t->length - 2] == '0') t->chars[t->length - 2] = ' ';
}

void text_append_4digits(Text& t, int32_t value) {
  // Takes the low 16 bits as signed, so 40000 becomes -25536 and prints "0000". After the clamp
  // both halves are at most 99: 1987 is written as 19 and 87.
  int32_t v = static_cast<int16_t>(value & 0xFFFF);
  if (v < 0) v = 0;
  if (v > 9999) v = 9999;
  text_append_2digits(t, v / 100);
  text_append_2digits(t, v % 100);
}

int32_t text_strip_file_name_chars(Text& t, int32_t position) {
  text_make_unique(t);
  int32_t kept = 0;
  int32_t removed_before = 0;
  for (int32_t i = 0; i < t->length; ++i) {
    if (is_file_name_forbidden(t->chars[i])) {
      if (i < position) ++removed_before;
    } else {
      // Compacts in place; kept never passes i, so no unread character is overwritten.
      t->chars[kept++] = t->chars[i];
    }
  }
  t->length = kept;
  t->chars[kept] = 0;
  // Moves the position with the text: in "a*b?c", position 4 has two removed characters before it
  // and becomes 2, still at the "c" of "abc".
  return position - removed_before;
}

}  // namespace values
