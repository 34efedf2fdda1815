/*
 * Checks the reference-counted text type: sharing, copy on write, searching, cutting, appending,
 * conversion and change of case. A Text points to a block with a reference count, a length and a
 * text number; a copy shares the block, and a change gives the changed holder a block of its own
 * with the number -1. Tests keep each reference in a Held, which releases it at the end of its
 * scope, so counts can be checked exactly. Case and wide conversions depend on the global
 * language, which the fixture resets around each test.
 */
#include "values/text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "values/language.h"

using namespace values;

namespace {

// Owns one reference for the duration of a test.
struct Held {
  Text t;
  // Takes over the caller's reference without adding one, so text_copy is needed to hold a text
  // that someone else also releases.
  explicit Held(Text text) : t(text) {}
  explicit Held(const char* chars) : t(text_from_chars(chars)) {}
  ~Held() { text_release(t); }
  // A copied holder would release the same reference a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Uses the stored length, so characters after a NUL are part of the result.
  std::string str() const { return std::string(text_chars(t), text_length(t)); }
};

// A text as the loader makes it: a program text with its text number.
Text program_text(const char* chars, int32_t number) {
  Text t = text_from_chars(chars);
  // The number is written straight into the block, so chars must not be empty: the block could
  // then be the shared empty one, and every empty text would get the number.
  t->number = number;
  return t;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { select_language(kEnglishRow); }
  void TearDown() override { select_language(kEnglishRow); }
};

TEST_F(TextTest, EmptyTextIsSharedAndNeverFreed) {
  Text empty = TextBlock::empty_block();
  // Other code may hold the empty block too, so the test compares with the count found here and
  // not with a fixed number.
  int32_t refs = empty->refs;
  {
    Held a(text_from_chars(nullptr));
    Held b(text_from_char('\0'));
    Held c(text_from_chars("abc", 0));
    EXPECT_EQ(a.t, empty);
    EXPECT_EQ(b.t, empty);
    EXPECT_EQ(c.t, empty);
    EXPECT_EQ(empty->refs, refs + 3);
  }
  EXPECT_EQ(empty->refs, refs);
  EXPECT_EQ(empty->length, 0);
  EXPECT_EQ(empty->number, -1);
  EXPECT_EQ(empty->chars[0], '\0');
}

// text_upper finds two references, so b moves to a block of its own and gives up its share of the
// old one. Both counts are then 1 and a still reads "abc".
TEST_F(TextTest, CopiesShareAndModificationCopiesOnWrite) {
  Held a("abc");
  Held b(text_copy(a.t));
  EXPECT_EQ(a.t, b.t);
  EXPECT_EQ(a.t->refs, 2);
  text_upper(b.t);
  EXPECT_EQ(b.str(), "ABC");
  EXPECT_EQ(a.str(), "abc");
  EXPECT_EQ(a.t->refs, 1);
  EXPECT_EQ(b.t->refs, 1);
}

TEST_F(TextTest, AssignKeepsSelfAssignmentIntact) {
  Held a("abc");
  // If the old block were released before the new reference was taken, the only reference would go
  // and the text with it.
  text_assign(a.t, a.t);
  EXPECT_EQ(a.str(), "abc");
  EXPECT_EQ(a.t->refs, 1);
  Held b("x");
  text_assign(b.t, a.t);
  EXPECT_EQ(b.t, a.t);
  EXPECT_EQ(a.t->refs, 2);
  text_clear(b.t);
  EXPECT_EQ(b.t, TextBlock::empty_block());
  EXPECT_EQ(a.t->refs, 1);
}

TEST_F(TextTest, MakeUniqueResetsTheTextNumber) {
  Held a(program_text("abc", 4));
  Held b(text_copy(a.t));
  EXPECT_EQ(b.t->number, 4);  // copies by reference keep it
  text_make_unique(b.t);
  EXPECT_NE(a.t, b.t);
  EXPECT_EQ(a.t->number, 4);
  EXPECT_EQ(b.t->number, -1);
  EXPECT_EQ(b.str(), "abc");
}

// The number marks a text as unchanged since loading. Trimming clears it even though the text has
// a single holder and keeps its characters, whereas a deletion of zero characters returns before
// that.
TEST_F(TextTest, ModifiedProgramTextsLoseTheirNumber) {
  Held a(program_text("abc", 2));
  text_delete(a.t, 1, 0);  // nothing to delete: stays a program text
  EXPECT_EQ(a.t->number, 2);
  text_trim_left(a.t);  // nothing removed, still changed
  EXPECT_EQ(a.t->number, -1);
  EXPECT_EQ(a.str(), "abc");
}

TEST_F(TextTest, ConstructionFromNumbers) {
  EXPECT_EQ(Held(text_from_int(0)).str(), "0");
  EXPECT_EQ(Held(text_from_int(-17)).str(), "-17");
  EXPECT_EQ(Held(text_from_int(2147483647)).str(), "2147483647");
  // Written as a difference because 2147483648 does not fit an int, so the smallest value has no
  // direct literal of that type.
  EXPECT_EQ(Held(text_from_int(-2147483647 - 1)).str(), "-2147483648");
  // 1029 is 405 in hex, padded with zeros to eight digits.
  EXPECT_EQ(Held(text_from_hex8(1029)).str(), "00000405");
  EXPECT_EQ(Held(text_from_hex8(0xDEADBEEF)).str(), "DEADBEEF");
}

// With a length given, the NUL inside counts as a character and a terminator still follows at
// index 5. Without one, the text ends at the first NUL.
TEST_F(TextTest, FromCharsStopsAtNulOnlyWithoutLength) {
  Held a(text_from_chars("ab\0cd", 5));
  EXPECT_EQ(text_length(a.t), 5);
  EXPECT_EQ(text_chars(a.t)[5], '\0');
  EXPECT_EQ(Held(text_from_chars("ab\0cd")).str(), "ab");
  EXPECT_EQ(Held(text_from_char('x')).str(), "x");
}

TEST_F(TextTest, CharacterQueries) {
  Held t("abca");
  EXPECT_EQ(text_char_at(t.t, 3), 'a');
  EXPECT_EQ(text_char_at(t.t, 4), '\0');
  EXPECT_EQ(text_char_at(t.t, -1), '\0');
  EXPECT_EQ(text_last_char(t.t), 'a');
  EXPECT_EQ(text_last_char(TextBlock::empty_block()), '\0');
  EXPECT_EQ(text_find_char(t.t, 'a'), 0);
  EXPECT_EQ(text_find_char(t.t, 'z'), -1);
  // The terminator is not part of the text, so a search for NUL does not find it.
  EXPECT_EQ(text_find_char(t.t, '\0'), -1);
  EXPECT_EQ(text_find_char_last(t.t, 'a'), 3);
  EXPECT_EQ(text_find_char_last(t.t, 'z'), -1);
  EXPECT_TRUE(text_is_char(Held("a").t, 'a'));
  EXPECT_FALSE(text_is_char(t.t, 'a'));
}

// An empty pattern is found at 0. In "aab" the attempt at 0 fails on its second character and the
// search must go on from 1, and in "abcab" the match for "cab" ends with the last character.
TEST_F(TextTest, Find) {
  struct Case {
    const char* text;
    const char* pattern;
    int32_t position;
  } cases[] = {
      {"abcabc", "ca", 2}, {"abcabc", "", 0},    {"abcabc", "c", 2},  {"abcabc", "abd", -1},
      {"abcabc", "bc", 1}, {"ab", "abc", -1},    {"aab", "ab", 1},    {"", "a", -1},
      {"abc", "abc", 0},   {"xxabcab", "ab", 2}, {"abcab", "cab", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_find(Held(c.text).t, Held(c.pattern).t), c.position)
        << c.text << " / " << c.pattern;
}

// Only CR and LF together end a line, and a break at the very end starts no further line: "x\r\n"
// has one line, and a lone break gives one empty line. Asking for a line past the last returns the
// empty text.
TEST_F(TextTest, Lines) {
  struct Case {
    const char* text;
    int32_t count;
    const char* lines[4];  // lines 0..3
  } cases[] = {
      {"", 0, {"", "", "", ""}},
      {"x", 1, {"x", "", "", ""}},
      {"x\r\ny", 2, {"x", "y", "", ""}},
      {"x\r\n", 1, {"x", "", "", ""}},
      {"x\r\n\r\ny", 3, {"x", "", "y", ""}},
      {"a\rb\nc", 1, {"a\rb\nc", "", "", ""}},  // lone CR or LF is no break
      {"\r\n", 1, {"", "", "", ""}},
      {"x\r", 1, {"x\r", "", "", ""}},
  };
  for (const Case& c : cases) {
    Held t(c.text);
    EXPECT_EQ(text_line_count(t.t), c.count) << '"' << c.text << '"';
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(Held(text_line(t.t, k)).str(), c.lines[k]) << '"' << c.text << "\" line " << k;
  }
  // A negative line number is taken as the first line.
  EXPECT_EQ(Held(text_line(Held("x\r\ny").t, -3)).str(), "x");
}

TEST_F(TextTest, Parts) {
  Held abc("abc");
  Held abcdef("abcdef");
  EXPECT_EQ(Held(text_left(abc.t, -1)).str(), "");
  EXPECT_EQ(Held(text_left(abc.t, 2)).str(), "ab");
  EXPECT_EQ(Held(text_left(abc.t, 1000)).str(), "abc");
  EXPECT_EQ(Held(text_right(abc.t, 2)).str(), "bc");
  EXPECT_EQ(Held(text_right(abc.t, -1)).str(), "");
  EXPECT_EQ(Held(text_right(abc.t, 1000)).str(), "abc");
  EXPECT_EQ(Held(text_mid(abcdef.t, 4, 10)).str(), "ef");
  // A negative start is moved to 0 without shortening the part, so two characters come back and
  // not none.
  EXPECT_EQ(Held(text_mid(abc.t, -2, 2)).str(), "ab");
  EXPECT_EQ(Held(text_mid(abc.t, 7, 2)).str(), "");
  EXPECT_EQ(Held(text_mid(abc.t, 1, -5)).str(), "");
  EXPECT_EQ(Held(text_mid(abc.t, 1, 1)).str(), "b");
  EXPECT_EQ(Held(text_concat(abc.t, abcdef.t)).str(), "abcabcdef");
  EXPECT_EQ(Held(text_concat(abc.t, abc.t)).str(), "abcabc");
  EXPECT_EQ(Held(text_concat_chars(abc.t, "de")).str(), "abcde");
  EXPECT_EQ(Held(text_concat_char_text('x', abc.t)).str(), "xabc");
  EXPECT_EQ(Held(text_concat_text_char(abc.t, 'x')).str(), "abcx");
  EXPECT_EQ(abc.str(), "abc");
  // Some parts are the whole text and may share its block. Their holders are gone by now, so a
  // count other than 1 would mean a reference lost or released twice.
  EXPECT_EQ(abc.t->refs, 1);
}

TEST_F(TextTest, Comparisons) {
  Held abc("abc");
  EXPECT_TRUE(text_equal(abc.t, Held("abc").t));
  EXPECT_FALSE(text_equal(abc.t, Held("abd").t));
  EXPECT_FALSE(text_equal(abc.t, Held("ab").t));
  // The texts differ only after a NUL, so the comparison must go by length and not stop at the
  // terminator.
  EXPECT_FALSE(text_equal(Held(text_from_chars("a\0b", 3)).t, Held(text_from_chars("a\0c", 3)).t));
  EXPECT_TRUE(text_not_equal(abc.t, Held("ABC").t));
  EXPECT_TRUE(text_equal_chars(abc.t, "abc"));
  EXPECT_FALSE(text_equal_chars(abc.t, "abcd"));
  EXPECT_TRUE(text_less_or_equal(abc.t, abc.t));
  EXPECT_TRUE(text_less_or_equal(Held("ab").t, abc.t));
  EXPECT_FALSE(text_less_or_equal(abc.t, Held("ab").t));
  EXPECT_TRUE(text_less_or_equal(Held("abc").t, Held("abd").t));
  EXPECT_FALSE(text_less_or_equal(Held("abd").t, Held("abc").t));
  EXPECT_TRUE(text_less_or_equal(TextBlock::empty_block(), abc.t));
  // Characters after a NUL still count.
  EXPECT_TRUE(
      text_less_or_equal(Held(text_from_chars("a\0b", 3)).t, Held(text_from_chars("a\0c", 3)).t));
  EXPECT_FALSE(
      text_less_or_equal(Held(text_from_chars("a\0c", 3)).t, Held(text_from_chars("a\0b", 3)).t));
}

TEST_F(TextTest, SetLengthAndDelete) {
  Held t("abcdef");
  text_set_length(t.t, 3);
  EXPECT_EQ(t.str(), "abc");
  EXPECT_EQ(text_chars(t.t)[3], '\0');
  text_set_length(t.t, -4);
  EXPECT_EQ(t.str(), "");

  // Positions and counts outside the text are limited, not refused: deleting 10 from position 4
  // removes the last two characters, and deleting 2 from -2 removes the first two. A position past
  // the end or a negative count changes nothing.
  struct Case {
    int32_t position, n;
    const char* result;
  } cases[] = {{1, 2, "adef"},   {4, 10, "abcd"}, {-2, 2, "cdef"},
               {7, 2, "abcdef"}, {0, 6, ""},      {2, -1, "abcdef"}};
  for (const Case& c : cases) {
    // Each case needs a fresh text, as the deletion changes it in place.
    Held d("abcdef");
    text_delete(d.t, c.position, c.n);
    EXPECT_EQ(d.str(), c.result) << c.position << "," << c.n;
    EXPECT_EQ(text_chars(d.t)[text_length(d.t)], '\0');
  }
}

// Trimming removes control characters as well as spaces. On the right it also passes a NUL, which
// is why that text is built with its length of 8: space, NUL, 01 and space go, and four characters
// stay.
TEST_F(TextTest, Trim) {
  Held left(text_from_chars(" \t\x01 a b \x01 ", -1));
  text_trim_left(left.t);
  EXPECT_EQ(left.str(), "a b \x01 ");
  Held right(text_from_chars(" a b \x01\0 ", 8));
  text_trim_right(right.t);
  EXPECT_EQ(right.str(), " a b");
  EXPECT_EQ(text_chars(right.t)[4], '\0');
  // As a signed char A0 is negative and so below the space; the bytes must be compared as unsigned
  // for it to stay.
  Held high("\xA0x\xA0");  // code 160 is no space here
  text_trim_left(high.t);
  text_trim_right(high.t);
  EXPECT_EQ(high.str(), "\xA0x\xA0");
  Held spaces("   ");
  text_trim_left(spaces.t);
  EXPECT_EQ(spaces.str(), "");
}

TEST_F(TextTest, Appends) {
  Held t("ab");
  // Source and target are the same block here, so the length to append must be fixed before the
  // text grows.
  text_append(t.t, t.t);
  EXPECT_EQ(t.str(), "abab");
  text_append_chars(t.t, "cd");
  text_append_char(t.t, 'e');
  text_append_bytes(t.t, "fgh", 2);
  text_append_bytes(t.t, "xyz", 0);
  text_append_bytes(t.t, "xyz", -1);
  EXPECT_EQ(t.str(), "ababcdefg");
  // Bytes from inside the text itself survive the growth of the block.
  text_append_bytes(t.t, text_chars(t.t) + 4, 3);
  EXPECT_EQ(t.str(), "ababcdefgcde");
}

TEST_F(TextTest, AppendingToASharedTextLeavesTheOtherCopy) {
  Held a(program_text("ab", 1));
  Held b(text_copy(a.t));
  // The text appended is also the shared one. Its bytes must still be readable after b has its own
  // block, and a keeps both its characters and its number.
  text_append(b.t, b.t);
  EXPECT_EQ(b.str(), "abab");
  EXPECT_EQ(b.t->number, -1);
  EXPECT_EQ(a.str(), "ab");
  EXPECT_EQ(a.t->number, 1);
}

// The value is first cut to a signed byte, or to 16 bits for four digits, and then limited. So 300
// leaves 44, 150 becomes -106 and gives 00, and 120 is limited to 99. With four digits, 65548
// leaves 12 and 40000 becomes -25536, which gives 0000.
TEST_F(TextTest, AppendDigits) {
  struct Case {
    void (*append)(Text&, int32_t);
    int32_t value;
    const char* digits;
  } cases[] = {
      {text_append_2digits, 7, "07"},        {text_append_2digits, 120, "99"},
      {text_append_2digits, 150, "00"},      {text_append_2digits, 300, "44"},
      {text_append_2digits, 0, "00"},        {text_append_2digits, 99, "99"},
      {text_append_2digits_space, 7, " 7"},  {text_append_2digits_space, 0, " 0"},
      {text_append_2digits_space, 42, "42"}, {text_append_4digits, 2024, "2024"},
      {text_append_4digits, 12345, "9999"},  {text_append_4digits, -5, "0000"},
      {text_append_4digits, 7, "0007"},      {text_append_4digits, 65536 + 12, "0012"},
      {text_append_4digits, 40000, "0000"},  // negative as a signed 16-bit number
  };
  for (const Case& c : cases) {
    Held t("x");
    c.append(t.t, c.value);
    EXPECT_EQ(t.str(), std::string("x") + c.digits) << c.value;
  }
}

// The position returned still points at the same character: in "a<b>c" two characters before
// position 4 are removed, so it becomes 2. The colon, the backslash and bytes such as E9 stay, so
// a whole path keeps its form.
TEST_F(TextTest, StripFileNameChars) {
  struct Case {
    const char* text;
    int32_t position;
    const char* result;
    int32_t new_position;
  } cases[] = {
      {"a<b>c", 4, "abc", 2},
      {"a<b>c", 0, "abc", 0},
      {"a<b>c", 5, "abc", 3},
      {"\"*/?|\x1fok", 8, "ok", 2},
      {"C:\\dir\\f\xE9.txt", 3, "C:\\dir\\f\xE9.txt", 3},
  };
  for (const Case& c : cases) {
    Held t(c.text);
    EXPECT_EQ(text_strip_file_name_chars(t.t, c.position), c.new_position) << c.text;
    EXPECT_EQ(t.str(), c.result) << c.text;
  }
}

TEST_F(TextTest, WideConversionsUseTheCurrentCodePage) {
  const char16_t czech[] = u"Žluťoučký kůň";
  select_language(language_row_of_id(5));  // Czech, code page 1250
  // A length of -1 means up to the terminator; a length given, as in the append below, limits the
  // units taken.
  Held t(text_from_wide(czech, -1));
  EXPECT_EQ(t.str(), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2");
  char16_t back[32];
  // The count of 13 leaves out the terminator, which is written as well: the next line reads the
  // buffer up to it.
  EXPECT_EQ(text_to_wide(t.t, back), 13);
  EXPECT_EQ(std::u16string(back), czech);

  select_language(kEnglishRow);  // 1252 lacks most of these letters
  Held english(text_from_wide(czech, -1));
  EXPECT_EQ(english.str(), "\x8Elu?ou?k\xFD k??");

  Held appended("<");
  text_append_wide(appended.t, u"é>!", 2);
  EXPECT_EQ(appended.str(), "<\xE9>");
  EXPECT_EQ(Held(text_from_wide(nullptr, 3)).str(), "");
  EXPECT_EQ(Held(text_from_wide(u"abc", 0)).str(), "");
}

TEST_F(TextTest, CaseFollowsTheCurrentCodePage) {
  select_language(language_row_of_id(5));  // 1250: č is E8, Č is C8
  Held t("abc \xE8\x9A\xBE 1");
  text_upper(t.t);
  EXPECT_EQ(t.str(), "ABC \xC8\x8A\xBC 1");
  text_lower(t.t);
  EXPECT_EQ(t.str(), "abc \xE8\x9A\xBE 1");

  select_language(kEnglishRow);  // 1252: ÿ FF becomes Ÿ 9F; ß DF has no capital
  Held w("\xFF\xDF\xE9");
  text_upper(w.t);
  EXPECT_EQ(w.str(), "\x9F\xDF\xC9");
}

TEST_F(TextTest, CaseInMultiByteCodePagesKeepsTrailBytes) {
  // Set directly because no row is selected for this page; the selection of English in TearDown
  // puts the code page back.
  g_language.code_page = 932;  // as the code_page command sets it
  // "a", fullwidth a (82 81) and fullwidth B (82 61), whose trail byte is
  // the ASCII letter a and must not become A (82 41 is another character).
  Held t("a\x82\x81\x82\x61");
  text_upper(t.t);
  EXPECT_EQ(t.str(), "A\x82\x60\x82\x61");
  // Lower case changes the fullwidth B, 82 61, into 82 82, so the trail byte follows the character
  // and not the ASCII letter it looks like.
  text_lower(t.t);
  EXPECT_EQ(t.str(), "a\x82\x81\x82\x82");

  g_language.code_page = 65001;
  Held u(program_text("\xC3\xA9t\xC3\xA9", 3));
  Held shared(text_copy(u.t));
  // The block is shared and has a text number, so the change must go to a new block; the other
  // holder keeps its small letters.
  text_upper(u.t);
  EXPECT_EQ(u.str(), "\xC3\x89T\xC3\x89");
  EXPECT_EQ(u.t->number, -1);
  EXPECT_EQ(shared.str(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(TextTest, TempFileNameCreatesAFile) {
  Held name(text_temp_file_name());
  const char* tmp = std::getenv("TMPDIR");
  std::string directory = tmp && *tmp ? tmp : "/tmp";
  ASSERT_GT(text_length(name.t), 0);
  std::string path = name.str();
  EXPECT_EQ(path.rfind(directory, 0), 0u) << path;
  // The search starts at the last character of the directory, so the slash is found whether the
  // directory name ends with one or not.
  EXPECT_NE(path.find("/VOR", directory.size() - 1), std::string::npos) << path;
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  // The first file still exists at this point, so the second name has to differ. Both files are
  // created by the calls and must be removed by the test.
  Held second(text_temp_file_name());
  EXPECT_NE(second.str(), path);
  unlink(path.c_str());
  unlink(second.str().c_str());
}

// Exactly the length is copied, with the NUL inside and no terminator after it: the fourth byte
// keeps its x.
TEST_F(TextTest, CopyOut) {
  Held t(text_from_chars("a\0b", 3));
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(text_copy_out(t.t, out), 3);
  EXPECT_EQ(std::string(out, 4), std::string("a\0bx", 4));
}

TEST_F(TextTest, TextsInABufferAreReleasedOnDrop) {
  TextBuffer buffer;
  Held a("abc");
  buffer.add(a.t);
  buffer.add_copies_of(0, 3);
  // The count is one for a, one for the text added and three for its copies. The buffer takes
  // references of its own, so a still has to release the first.
  EXPECT_EQ(a.t->refs, 5);
  // The four texts have the indexes 0 to 3, and reading past them gives the empty text.
  EXPECT_EQ(buffer.get(4), TextBlock::empty_block());
  buffer.destroy();
  EXPECT_EQ(a.t->refs, 1);
}

}  // namespace
