/*
 * Checks the conversions between the bytes of code pages, UTF-16 and UTF-8, and with them the case
 * tables, the change of case, the comparison and the length of UTF-8 characters. Small helpers
 * give each converter a buffer and cut the result to the count it returns, so a test compares
 * whole strings. Expected values come from literals, from round trips and from iconv. The system
 * code page is shared by the whole process: the test that changes it ends with 1252 set.
 */
#include "values/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "values/code_page_tables.h"

using namespace values;

namespace {

// One unit per byte is enough: a four-byte UTF-8 character gives two units and a bad byte gives
// one. The extra unit keeps the buffer from being empty when the input is. The resize relies on a
// count that is not negative.
std::u16string to_wide(int32_t code_page, const std::string& bytes) {
  std::u16string wide(bytes.size() + 1, u'\0');
  int32_t n = code_page_to_wide(code_page, bytes.data(), static_cast<int32_t>(bytes.size()),
                                wide.data(), static_cast<int32_t>(wide.size()));
  wide.resize(n);
  return wide;
}

// The result is cut at room bytes, so a caller that expects more than 64 must pass a larger room.
std::string from_wide(int32_t code_page, const std::u16string& wide, int32_t room = 64) {
  std::string bytes(room, '\0');
  int32_t n = code_page_from_wide(code_page, wide.data(), static_cast<int32_t>(wide.size()),
                                  bytes.data(), room);
  bytes.resize(n);
  return bytes;
}

std::string to_utf8(int32_t code_page, const std::string& bytes, int32_t room = 64) {
  std::string utf8(room, '\0');
  int32_t n = code_page_to_utf8(code_page, bytes.data(), static_cast<int32_t>(bytes.size()),
                                utf8.data(), room);
  utf8.resize(n);
  return utf8;
}

// The buffer is only as long as the UTF-8 input. That holds the results tested here: 日 has three
// bytes in UTF-8 and two in page 932, and a bad byte becomes one question mark.
std::string from_utf8(int32_t code_page, const std::string& utf8) {
  std::string bytes(utf8.size(), '\0');
  int32_t n = code_page_from_utf8(code_page, utf8.data(), static_cast<int32_t>(utf8.size()),
                                  bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(n);
  return bytes;
}

TEST(CodePage, KnownCharactersOfTheWindowsPages) {
  struct Case {
    int32_t code_page;
    const char* byte;
    char16_t wide;
  } cases[] = {
      {1250, "\x8E", u'Ž'}, {1250, "\xE8", u'č'}, {1251, "\xC0", u'А'}, {1251, "\xFF", u'я'},
      {1252, "\x80", u'€'}, {1252, "\x9F", u'Ÿ'}, {1253, "\xC1", u'Α'}, {1254, "\xF0", u'ğ'},
      {1255, "\xE0", u'א'}, {1256, "\xC7", u'ا'}, {1257, "\xE0", u'ą'}, {1252, "A", u'A'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_wide(c.code_page, c.byte), std::u16string(1, c.wide)) << c.code_page;
    EXPECT_EQ(from_wide(c.code_page, std::u16string(1, c.wide)), c.byte) << c.code_page;
  }
}

// The way back can only succeed if no two bytes of a page share a character, so this also covers
// bytes the page leaves undefined. Byte 0 is among the 256, which is why lengths are passed and
// not found from a terminator.
TEST(CodePage, EveryByteOfASingleBytePageSurvivesARoundTrip) {
  for (int32_t code_page = 1250; code_page <= 1258; ++code_page) {
    ASSERT_TRUE(code_page_known(code_page));
    EXPECT_EQ(code_page_max_bytes(code_page), 1);
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    std::u16string wide = to_wide(code_page, all);
    ASSERT_EQ(wide.size(), 256u) << code_page;
    EXPECT_EQ(from_wide(code_page, wide, 256), all) << code_page;
  }
}

// What the C library's conversion makes of one byte of a page alone, a byte
// it leaves undefined standing for its own value.
char16_t library_decoding(iconv_t cd, uint8_t byte) {
  char in = static_cast<char>(byte);
  char* in_ptr = &in;
  size_t in_left = 1;
  char16_t out[4];
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t out_left = sizeof out;
  // A call without buffers returns the converter to its initial state, so nothing left from the
  // byte before affects this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  bool converted = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1);
  // A converter may hold a character back until it sees what follows; a call without input makes
  // it write that character out.
  if (converted) iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
  // Only a result of exactly one UTF-16 unit counts: of the 8 bytes of out, 6 must be left.
  // Otherwise the byte's own value is returned.
  return converted && out_left == sizeof out - 2 ? out[0] : byte;
}

TEST(CodePage, PagesWithTablesOfTheirOwnConvertAsTheCLibraryDoes) {
  for (int32_t page : {1250, 1251, 1252, 1253, 1254, 1257}) {
    SCOPED_TRACE(page);
    ASSERT_NE(code_page_table(page), nullptr);
    // Naming the byte order keeps iconv from writing a byte order mark first, which would make two
    // units of each character. The units are then read as char16_t, so the test needs a
    // little-endian machine.
    iconv_t cd = iconv_open("UTF-16LE", ("CP" + std::to_string(page)).c_str());
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string every_byte(256, '\0');
    for (int b = 0; b < 256; ++b) every_byte[b] = static_cast<char>(b);
    const std::u16string wide = to_wide(page, every_byte);
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(wide[b], library_decoding(cd, static_cast<uint8_t>(b))) << "byte " << b;
    iconv_close(cd);
  }
  EXPECT_EQ(code_page_table(437), nullptr);
}

TEST(CodePage, UndefinedBytesStandForTheirOwnValue) {
  EXPECT_EQ(to_wide(1252, "\x81\x9D"), u"\u0081\u009D");
  EXPECT_EQ(from_wide(1252, u"\u0081"), "\x81");
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks) {
  EXPECT_EQ(from_wide(1252, u"a\u010Db"), "a?b");
  EXPECT_EQ(from_wide(1250, u"\U0001F600x"), "?x");  // a surrogate pair is one character
  EXPECT_EQ(from_wide(1250, u"\xD800x"), "?x");      // an unpaired surrogate too
  EXPECT_EQ(from_wide(1252, u"abc", 2), "ab");       // output bounded by room
}

// Ž is 8E in both 1250 and 1252, but ť is missing from 1252 and becomes a question mark. In the
// malformed text C3 gives one mark and the parenthesis after it survives, then FF, E2 and 82 give
// one each. In the last case "a" takes one byte and € three, which is more than the room of 3.
TEST(CodePage, Utf8OfSingleBytePages) {
  EXPECT_EQ(to_utf8(1250, "\x8Elu\x9D"), "Žluť");
  EXPECT_EQ(to_utf8(1252, "\x80"), "€");
  EXPECT_EQ(from_utf8(1250, "Žluť kůň"), "\x8Elu\x9D k\xF9\xF2");
  EXPECT_EQ(from_utf8(1252, "Žluť"), "\x8Elu?");
  // Malformed UTF-8 gives one replacement per bad byte.
  EXPECT_EQ(from_utf8(1252, "a\xC3(\xFF\xE2\x82"), "a?(???");
  EXPECT_EQ(from_utf8(1252, "\xED\xA0\x80"), "???");  // encoded surrogate
  EXPECT_EQ(from_utf8(1252, "\xC1\x81"), "??");       // overlong form
  // A character that does not fit the room is left out whole.
  EXPECT_EQ(to_utf8(1252, "a\x80", 3), "a");
}

TEST(CodePage, MultiByteUtf8Page) {
  EXPECT_TRUE(code_page_known(65001));
  EXPECT_EQ(code_page_max_bytes(65001), 4);
  EXPECT_EQ(to_wide(65001, "\xC3\xA9t\xC3\xA9"), u"été");
  EXPECT_EQ(to_wide(65001, "a\xC3"), u"a\uFFFD");  // cut sequence at the end
  // The literal is in two pieces because a hex escape takes in all hex digits after it, and "a" is
  // one.
  EXPECT_EQ(to_wide(65001,
                    "\xFF"
                    "a"),
            u"\uFFFDa");
  EXPECT_EQ(from_wide(65001, u"été\U0001F600"), "\xC3\xA9t\xC3\xA9\xF0\x9F\x98\x80");
  // Towards bytes, a lone surrogate becomes a question mark even though UTF-8 could hold U+FFFD;
  // that character stands for bad input only on the way to UTF-16.
  EXPECT_EQ(from_wide(65001,
                      u"a\xDC00"
                      "b"),
            "a?b");
  EXPECT_EQ(to_utf8(65001, "\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(CodePage, MultiByteShiftJisPage) {
  const std::string nihon = "\x93\xFA\x96\x7B";  // 日本 in code page 932
  EXPECT_EQ(to_wide(932, nihon), u"日本");
  EXPECT_EQ(from_wide(932, u"日本"), nihon);
  EXPECT_EQ(to_utf8(932, nihon), "日本");
  EXPECT_EQ(from_utf8(932, "日本"), nihon);
  // The byte table of a multi-byte page changes ASCII letters only.
  const uint8_t* upper = code_page_upper_table(932);
  // 0x93 is the lead byte of 日 above. It must map to itself, or a lookup byte by byte would turn
  // the character into another.
  EXPECT_EQ(upper[uint8_t{'a'}], 'A');
  EXPECT_EQ(upper[0x93], 0x93);
}

// The input is 6000 bytes, or 3000 UTF-16 units. A surrogate pair split between two chunks would
// give two question marks, and a split UTF-8 sequence would give marks of its own, so the count of
// 2000 and the strict alternation show that characters stay whole.
TEST(CodePage, LongInputsConvertInChunks) {
  std::string utf8;
  for (int i = 0; i < 1000; ++i) utf8 += "\xC3\xA9\xF0\x9F\x98\x80";  // é and a pair
  std::string bytes(4000, '\0');
  int32_t n =
      code_page_from_utf8(1252, utf8.data(), static_cast<int32_t>(utf8.size()), bytes.data(), 4000);
  ASSERT_EQ(n, 2000);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(bytes[2 * i], '\xE9') << i;
    ASSERT_EQ(bytes[2 * i + 1], '?') << i;
  }
  std::string back(12000, '\0');
  n = code_page_from_utf8(65001, utf8.data(), static_cast<int32_t>(utf8.size()), back.data(),
                          12000);
  EXPECT_EQ(back.substr(0, n), utf8);
}

// An unknown page still gets usable tables, which change ASCII letters and leave other bytes such
// as E9 alone, and a comparison that puts a prefix first.
TEST(CodePage, UnknownPagesConvertNothing) {
  EXPECT_FALSE(code_page_known(12345));
  EXPECT_EQ(to_wide(12345, "abc"), u"");
  EXPECT_EQ(from_wide(12345, u"abc"), "");
  EXPECT_EQ(code_page_upper_table(12345)[uint8_t{'a'}], 'A');
  EXPECT_EQ(code_page_upper_table(12345)[0xE9], 0xE9);
  EXPECT_LT(code_page_compare(12345, "ab", 2, "abc", 3), 0);
}

TEST(CodePage, SystemPageStandsForZero) {
  code_page_set_system(1251);
  EXPECT_EQ(to_wide(0, "\xC0"), u"А");
  code_page_set_system(1252);
  EXPECT_EQ(to_wide(0, "\xC0"), u"À");
  // Page 1 follows the system page just set: byte 82 is é in 850 but a low quotation mark in 1252.
  EXPECT_EQ(to_wide(1, "\x82"), u"é");  // the OEM page of 1252 is 850
}

// Each pair is looked up in both directions. The distance between the cases varies, 20 hex for E8
// and C8, 10 for 9A and 8A, 2 for BE and BC, so a fixed offset would fail.
TEST(CodePage, CaseTables) {
  struct Case {
    int32_t code_page;
    uint8_t lower, upper;
  } cases[] = {
      {1250, 0xE8, 0xC8},  // č Č
      {1250, 0x9A, 0x8A},  // š Š
      {1250, 0xBE, 0xBC},  // ľ Ľ
      {1251, 0xE0, 0xC0},  // а А
      {1253, 0xE1, 0xC1},  // α Α
      {1257, 0xE0, 0xC0},  // ą Ą
      {1252, 0xFF, 0x9F},  // ÿ Ÿ
      {1252, 'q', 'Q'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_page_upper_table(c.code_page)[c.lower], c.upper) << c.code_page;
    EXPECT_EQ(code_page_lower_table(c.code_page)[c.upper], c.lower) << c.code_page;
  }
  EXPECT_EQ(code_page_upper_table(1252)[0xDF], 0xDF);  // ß has no capital in the page
  EXPECT_EQ(code_page_upper_table(1252)[0xB5], 0xB5);  // nor µ
  EXPECT_EQ(code_page_upper_table(1252)[uint8_t{'1'}], '1');
}

// In page 932 the fullwidth b, 82 82, becomes 82 61, so only the trail byte changes and the
// character is handled as a unit.
TEST(CodePage, ChangeCaseOfWholeCharacters) {
  char out[16];
  // Fullwidth b (82 82) and a (82 81) in code page 932.
  int32_t n = code_page_change_case(932, true, "b\x82\x82\x82\x81", 5, out, 16);
  EXPECT_EQ(std::string(out, n), "B\x82\x61\x82\x60");
  n = code_page_change_case(65001, false, "\xC3\x89\xC5\xBD", 4, out, 16);
  EXPECT_EQ(std::string(out, n), "\xC3\xA9\xC5\xBE");                  // é ž
  EXPECT_EQ(code_page_change_case(65001, true, "abc", 3, out, 2), 2);  // bounded by room
}

TEST(CodePage, CompareIsCaseSensitiveAndTotal) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "abc", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"", "a", -1}, {"b", "a", 1},
  };
  for (const Case& c : cases) {
    int result = code_page_compare(1252, c.a, static_cast<int32_t>(std::strlen(c.a)), c.b,
                                   static_cast<int32_t>(std::strlen(c.b)));
    // Only the sign of the result is compared, as its size is not fixed: 5 becomes 1 and -5
    // becomes -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
  }
  EXPECT_NE(code_page_compare(1252, "a", 1, "A", 1), 0);
  std::string long_a(1000, 'x'), long_b(1000, 'x');
  // The texts differ in their last byte alone, so a comparison that stopped after a first chunk
  // would find them equal.
  long_b[999] = 'y';
  EXPECT_LT(code_page_compare(1252, long_a.data(), 1000, long_b.data(), 1000), 0);
}

// The length is that of the first character only, so C3 A9 followed by x gives 2. Zero means that
// no valid character starts there, empty input included.
TEST(CodePage, Utf8CharacterLengths) {
  struct Case {
    std::string bytes;
    int32_t length;
  } cases[] = {
      {"a", 1},
      {"\xc3\xa9x", 2},
      {"\xe2\x82\xac", 3},
      {"\xf0\x9f\x98\x80", 4},
      {"\xef\xbf\xbd", 3},  // U+FFFD itself
      {"", 0},
      {"\x80", 0},
      {"\xc0\xaf", 0},  // stray, overlong
      {"\xed\xa0\x80", 0},
      {"\xf4\x90\x80\x80", 0},
      {"\xe2\x82", 0},  // surrogate, too large, cut
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8_char_length(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.length)
        << c.bytes;
}

}  // namespace
