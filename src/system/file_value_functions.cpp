// Numbers and texts through the read file and the write file, and the
// settings of both: names, positions, the error flag, the length of
// fixed-length texts and the Unicode flag.
#include <bit>
#include <cmath>
#include <cstring>

#include "core/memory.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "system/file_functions.h"
#include "system/files.h"

using namespace values;
using namespace engine;

namespace sys {

namespace {

// ---- Numbers -------------------------------------------------------------

enum class Format : int32_t { kI8, kU8, kI16, kU16, kI24, kU24, kI32, kU32, kFloat, kDouble };

struct IntegerFormat {
  int32_t bytes;
  bool is_signed;
  double low, high;
};

// Indexed by the value of Format, so the rows must keep the order of its first six members. The
// 32-bit and floating formats have no row and need their own case in both switches.
constexpr IntegerFormat kIntegers[] = {
    {1, true, -128.0, 127.0}, {1, false, 0.0, 255.0},           {2, true, -32768.0, 32767.0},
    {2, false, 0.0, 65535.0}, {3, true, -8388608.0, 8388607.0}, {3, false, 0.0, 16777215.0},
};

// Sends the lowest byte first and drops the bits above the requested size: -2 arrives as
// 0xFFFFFFFE and goes out in two bytes as FE FF. The buffer limits bytes to 4.
void write_le(uint32_t value, int32_t bytes) {
  uint8_t out[4];
  for (int32_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
  file_write_block(out, bytes);
}

// The inverse of write_le, without sign extension; callers that need a sign add it themselves.
uint32_t read_le(int32_t bytes) {
  uint32_t value = 0;
  for (int32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(file_read_byte()) << (8 * i);
  return value;
}

// The number plus 0.5 cut to an integer, limited to 0 ... 4294967295.
uint32_t to_u32(double value) {
  double v = value + 0.5;
  // The negated comparison also catches NaN, which becomes 0 like negative numbers. 0.4 gives 0.9
  // and so 0; 2.5 gives 3.0 and so 3.
  if (!(v >= 1.0)) return 0;
  // Must come before the cast, which is undefined for a double outside the range of the target
  // type.
  if (v >= 4294967296.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

void write_number_command() {
  auto format = static_cast<Format>(engine::self().data1);
  double value = engine::double_param();
  switch (format) {
    case Format::kI32:
      write_le(static_cast<uint32_t>(round_to_int(value)), 4);
      break;
    case Format::kU32:
      write_le(to_u32(value), 4);
      break;
    case Format::kFloat: {
      float single = static_cast<float>(value);
      file_write_block(&single, 4);
      break;
    }
    case Format::kDouble:
      file_write_block(&value, 8);  // little-endian, as the machine stores it
      break;
    default: {
      // Limited first, then rounded, so that values beyond 32 bits still
      // give the nearest end of the range.
      const IntegerFormat& f = kIntegers[static_cast<int32_t>(format)];
      // For kU8 300 becomes 255 and is written as FF; for kI8 -200 becomes -128 and is written as
      // 80. NaN fails both comparisons, passes through unchanged and is replaced on the next line.
      double limited = value < f.low ? f.low : value > f.high ? f.high : value;
      if (std::isnan(limited)) limited = f.low;
      write_le(static_cast<uint32_t>(round_to_int(limited)), f.bytes);
    }
  }
}

// Mirrors write_number_command: the same data1 selects the format, so a number is read back with
// the size and byte order it was written in.
long double read_number_function() {
  auto format = static_cast<Format>(engine::self().data1);
  switch (format) {
    case Format::kI32:
      return static_cast<int32_t>(read_le(4));
    case Format::kU32:
      return read_le(4);
    case Format::kFloat: {
      uint32_t bits = read_le(4);
      float single;
      std::memcpy(&single, &bits, 4);
      return single;
    }
    case Format::kDouble: {
      // The low half comes first in the file, so the two reads must stay separate statements in
      // this order.
      uint64_t bits = read_le(4);
      bits |= static_cast<uint64_t>(read_le(4)) << 32;
      double value;
      std::memcpy(&value, &bits, 8);
      return value;
    }
    default: {
      const IntegerFormat& f = kIntegers[static_cast<int32_t>(format)];
      uint32_t value = read_le(f.bytes);
      // Moves the sign bit of a short number up to bit 31, so that the arithmetic shift back
      // copies it downwards. One signed byte FE: shift is 24, the value becomes 0xFE000000 and
      // returns as -2.
      int32_t shift = 32 - 8 * f.bytes;
      if (f.is_signed) return static_cast<int32_t>(value << shift) >> shift;
      return value;
    }
  }
}

// ---- Texts ---------------------------------------------------------------

enum class TextForm : int32_t { kZero, kLine, kFixed };

int32_t char_size() { return g_files.unicode ? 2 : 1; }

uint16_t read_char() { return g_files.unicode ? file_read_word() : file_read_byte(); }

// Collects read characters in chunks of 256 and appends them to a text,
// converting 16-bit characters through the current code page.
struct TextCollector {
  // The Unicode flag selects the buffer in both add and drain, so it has to stay the same from the
  // first add until finish.
  Text text = text_from_chars("", 0);
  int32_t n = 0;
  char bytes[256];
  char16_t wide[256];

  void add(uint16_t c) {
    if (g_files.unicode)
      wide[n++] = c;
    else
      bytes[n++] = static_cast<char>(c);
    // Draining as soon as the buffer is full keeps n below 256 whenever add is entered.
    if (n == 256) drain();
  }
  void drain() {
    if (g_files.unicode)
      text_append_wide(text, wide, n);
    else
      text_append_bytes(text, bytes, n);
    n = 0;
  }
  // Passes the text to the caller, who must release it; the collector has no destructor that
  // would, and must not be used afterwards.
  Text finish() {
    drain();
    return text;
  }
};

// Writes n characters of a text, then pad spaces, then an optional tail
// ("\r\n" or a zero character), as bytes or as 16-bit characters.
void write_text(Text t, int32_t length_limit, int32_t pad_to, const char* tail, int32_t tail_n) {
  int32_t n = text_length(t);
  if (g_files.unicode) {
    char16_t* wide = core::mem_allocate_array<char16_t>(n + 1);
    // The conversion returns the number of 16-bit characters, which can differ from the length in
    // bytes, so the limit is applied only after it.
    n = text_to_wide(t, wide);
    if (length_limit >= 0 && n > length_limit) n = length_limit;
    static_assert(std::endian::native == std::endian::little, "16-bit characters go out as stored");
    file_write_block(wide, n * 2);
    core::mem_free(wide);
  } else {
    if (length_limit >= 0 && n > length_limit) n = length_limit;
    file_write_block(text_chars(t), n);
  }
  // With a limit and width of 5, "abc" is followed by two spaces, while "abcdefg" is cut to
  // "abcde" and gets none. A pad_to of 0 adds nothing.
  for (int32_t i = n; i < pad_to; ++i) {
    if (g_files.unicode)
      file_write_word(' ');
    else
      file_write_byte(' ');
  }
  for (int32_t i = 0; i < tail_n; ++i) {
    if (g_files.unicode)
      file_write_word(static_cast<uint8_t>(tail[i]));
    else
      file_write_byte(static_cast<uint8_t>(tail[i]));
  }
}

void write_text_command() {
  auto form = static_cast<TextForm>(engine::self().data1);
  Text t;
  text_init(t);
  engine::run_value(t);
  switch (form) {
    case TextForm::kZero:
      // The tail of length 1 is the closing zero of the empty literal, which becomes the
      // terminator in the file.
      write_text(t, -1, 0, "", 1);
      break;
    case TextForm::kLine:
      write_text(t, -1, 0, "\r\n", 2);
      break;
    case TextForm::kFixed:
      // The same length serves as limit and as width, so each text takes exactly that many
      // characters and read_fixed can take it back.
      write_text(t, g_files.text_length, g_files.text_length, "", 0);
      break;
  }
  text_release(t);
}

// A line ends at CR, LF or a zero character (the end of the file reads as
// one); after CR or LF one more character is read and, unless it is the
// other of the pair, the position steps back over it.
Text read_line() {
  TextCollector line;
  uint16_t c;
  while ((c = read_char()) != 0 && c != '\r' && c != '\n') line.add(c);
  if (c != 0) {
    uint16_t next = read_char();
    // In "ab\r\ncd" the LF is swallowed with the CR and the next line starts at "c". In "a\n\nb"
    // the second LF is no partner of the first, so it is given back and yields an empty line. The
    // step is two bytes in Unicode mode.
    if (next != (c == '\r' ? '\n' : '\r')) g_files.read.position -= char_size();
  }
  return line.finish();
}

Text read_zero_terminated() {
  TextCollector text;
  // The terminating zero is consumed but not added, so the next read starts behind it.
  for (uint16_t c; (c = read_char()) != 0;) text.add(c);
  return text.finish();
}

// Exactly text-length characters; zero characters become spaces and the
// spaces at the end are dropped.
Text read_fixed() {
  TextCollector text;
  for (int32_t i = 0; i < g_files.text_length; ++i) {
    uint16_t c = read_char();
    // Replacing zeros here lets the trimming below remove zero padding as well: "ab" with three
    // zeros gives "ab". A zero between other characters remains as a space.
    text.add(c == 0 ? ' ' : c);
  }
  Text t = text.finish();
  int32_t n = text_length(t);
  while (n > 0 && text_chars(t)[n - 1] == ' ') --n;
  text_set_length(t, n);
  return t;
}

// Each reader returns a text that belongs to this function, so it is released once the result has
// been assigned.
void read_text_function(Text& result) {
  auto form = static_cast<TextForm>(engine::self().data1);
  Text t = form == TextForm::kLine   ? read_line()
           : form == TextForm::kZero ? read_zero_terminated()
                                     : read_fixed();
  text_assign(result, t);
  text_release(t);
}

// ---- Names, positions and flags ------------------------------------------

void name_command() {
  // data1 is 1 for the write file and 0 for the read file, here and in the name and position
  // functions below.
  bool write_side = engine::self().data1;
  Text name;
  text_init(name);
  engine::run_value(name);
  if (write_side)
    file_set_write_name(name);
  else
    file_set_read_name(name);
  text_release(name);
}

void name_function(Text& result) {
  // Borrowed from the file state, so it is not released here; a null name yields an empty text.
  Text name = engine::self().data1 ? g_files.write.name : g_files.read.name;
  if (name)
    text_assign(result, name);
  else
    text_clear(result);
}

// Negative positions are stored as 0. Only the stored number changes here; the file itself is not
// touched.
void position_command() {
  int32_t* position = engine::self().data1 ? &g_files.write.position : &g_files.read.position;
  int32_t n = int_param();
  *position = n < 0 ? 0 : n;
}

long double position_function() {
  return engine::self().data1 ? g_files.write.position : g_files.read.position;
}

// A program can clear the flag here as well as set it; the file commands raise it through fail().
void error_command() { g_files.error = engine::run_logic() != 0; }
uint8_t error_function() { return g_files.error; }

void text_length_command() {
  int32_t n = int_param();
  // At least 1, so that read_fixed consumes a character on every call and the limit in write_text
  // never turns negative, which would mean no limit.
  g_files.text_length = n <= 0 ? 1 : n;
}
long double text_length_function() { return g_files.text_length; }

// Affects the text formats only: numbers are read and written byte by byte whatever the flag says.
void unicode_command() { g_files.unicode = engine::run_logic() != 0; }
uint8_t unicode_function() { return g_files.unicode; }

constexpr int32_t kFileRead = 448, kFileWrite = 449, kReadPos = 481, kWritePos = 482,
                  kFileError = 509, kTextLen = 510, kUnicode = 729;

struct NumberId {
  int32_t id;
  Format format;
};
constexpr NumberId kNumberIds[] = {
    {466, Format::kI8},    {467, Format::kU8},     {468, Format::kI16}, {469, Format::kU16},
    {514, Format::kI24},   {515, Format::kU24},    {470, Format::kI32}, {471, Format::kU32},
    {472, Format::kFloat}, {473, Format::kDouble},
};
struct TextId {
  int32_t id;
  TextForm form;
};
constexpr TextId kTextIds[] = {
    {474, TextForm::kZero}, {475, TextForm::kLine}, {476, TextForm::kFixed}};

constexpr int32_t kNumberCount = sizeof kNumberIds / sizeof kNumberIds[0];
constexpr int32_t kTextCount = sizeof kTextIds / sizeof kTextIds[0];
// Must match the number of entries in others: a larger value would leave empty entries at the end
// of the table, a smaller one does not compile.
constexpr int32_t kOtherCount = 14;

// The table is filled once: two entries (command and function) per format.
engine::Translation g_table[2 * (kNumberCount + kTextCount) + kOtherCount];

}  // namespace

void register_file_value_translations() {
  using engine::leaf;
  using engine::params;
  using K = ResultKind;
  int32_t n = 0;
  for (const NumberId& e : kNumberIds) {
    int32_t format = static_cast<int32_t>(e.format);
    // Both entries share an id and a format; the result kind tells them apart, a command writing
    // the number and a number expression reading it.
    g_table[n++] =
        params(e.id, K::kCommand, write_number_command, engine::one_child<K::kNumber>(), format);
    g_table[n++] = leaf(e.id, K::kNumber, read_number_function, format);
  }
  for (const TextId& e : kTextIds) {
    int32_t form = static_cast<int32_t>(e.form);
    g_table[n++] =
        params(e.id, K::kCommand, write_text_command, engine::one_child<K::kText>(), form);
    g_table[n++] = leaf(e.id, K::kText, read_text_function, form);
  }
  const engine::Translation others[kOtherCount] = {
      params(kFileRead, K::kCommand, name_command, engine::one_child<K::kText>(), 0),
      leaf(kFileRead, K::kText, name_function, 0),
      params(kFileWrite, K::kCommand, name_command, engine::one_child<K::kText>(), 1),
      leaf(kFileWrite, K::kText, name_function, 1),
      params(kReadPos, K::kCommand, position_command, engine::one_child<K::kNumber>(), 0),
      leaf(kReadPos, K::kNumber, position_function, 0),
      params(kWritePos, K::kCommand, position_command, engine::one_child<K::kNumber>(), 1),
      leaf(kWritePos, K::kNumber, position_function, 1),
      params(kFileError, K::kCommand, error_command, engine::one_child<K::kLogic>()),
      leaf(kFileError, K::kLogic, error_function),
      params(kTextLen, K::kCommand, text_length_command, engine::one_child<K::kNumber>()),
      leaf(kTextLen, K::kNumber, text_length_function),
      params(kUnicode, K::kCommand, unicode_command, engine::one_child<K::kLogic>()),
      leaf(kUnicode, K::kLogic, unicode_function),
  };
  for (const engine::Translation& t : others) g_table[n++] = t;
  // The whole array is handed over, not just the first n entries, so the loops above must fill it:
  // 2 * (10 + 3) + 14 = 40.
  engine::add_translations(g_table);
}

}  // namespace sys
