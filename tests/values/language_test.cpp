/*
 * Checks the table of languages and the selection that copies a row's settings into the global
 * g_language. A row is found by language id, supplies the code page, character set and interface
 * texts, and selecting it also settles the decimal separator and the fallback row. Applying a
 * system code page can rewrite the English row itself, so both that row and g_language are state
 * shared between tests, and the fixture restores them.
 */
#include "values/language.h"

#include <gtest/gtest.h>

#include <string>

using namespace values;

namespace {

// The English row is saved because a test may change it in place. On the way out the row must be
// restored before select_language, which takes the code page and character set from it; the other
// order would carry changed values into the next test.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { english_ = language_row(kEnglishRow); }
  void TearDown() override {
    language_row(kEnglishRow) = english_;
    g_language = LanguageState{};
    select_language(kEnglishRow);
  }

 private:
  LanguageRow english_;
};

TEST_F(LanguageTest, RowsByLanguageId) {
  struct Case {
    int32_t id, row, code_page, charset;
  } cases[] = {
      {2, 0, 1251, 204},  {5, 1, 1250, 238},   {7, 3, 1252, 0},     {9, 5, 1252, 0},
      {14, 9, 1250, 238}, {21, 14, 1250, 238}, {27, 19, 1250, 238}, {31, 22, 1254, 162},
  };
  // The search by id and the row it returns must agree, so a row moved within the table shows up
  // here.
  for (const Case& c : cases) {
    EXPECT_EQ(language_row_of_id(c.id), c.row) << c.id;
    EXPECT_EQ(language_row(c.row).id, c.id);
    EXPECT_EQ(language_row(c.row).code_page, c.code_page) << c.id;
    EXPECT_EQ(language_row(c.row).charset, c.charset) << c.id;
    EXPECT_EQ(language_row(c.row).text_block, -1);
  }
  EXPECT_EQ(language_row_of_id(17), -1);  // Japanese has no row
  EXPECT_EQ(language_row_of_id(0), -1);
}

// Czech and Slovak fall back to each other and Polish falls back to Czech, while the other rows
// tried use English, row 5. The point as separator belongs to row 5 alone among these cases.
TEST_F(LanguageTest, SelectSetsSeparatorAndFallback) {
  struct Case {
    int32_t row, id, code_page;
    char separator;
    int32_t fallback;
  } cases[] = {
      {19, 27, 1250, ',', 1},  // Slovak falls back to Czech
      {1, 5, 1250, ',', 19},   // Czech to Slovak
      {14, 21, 1250, ',', 1},  // Polish to Czech
      {3, 7, 1252, ',', 5},   {5, 9, 1252, '.', 5},
      {2, 6, 1252, ',', 5},  // a row with the English texts is not English
  };
  for (const Case& c : cases) {
    select_language(c.row);
    EXPECT_EQ(g_language.current_row, c.row);
    EXPECT_EQ(g_language.current_id, c.id);
    EXPECT_EQ(g_language.code_page, c.code_page);
    EXPECT_EQ(g_language.charset, language_row(c.row).charset);
    EXPECT_EQ(g_language.decimal_separator, c.separator) << c.row;
    EXPECT_EQ(g_language.fallback_row, c.fallback) << c.row;
  }
  // A row number that cannot be used selects English and does not keep the row selected before.
  select_language(40);
  EXPECT_EQ(g_language.current_row, kEnglishRow);
}

// The expected bytes are those of each row's own code page, so š is 9A in the Czech row, page
// 1250. Literals are split where a letter from a to f follows a hex escape, which would otherwise
// take it in as another digit.
TEST_F(LanguageTest, InterfaceTextsAreInTheRowsCodePage) {
  const LanguageRow& czech = language_row(1);
  EXPECT_STREQ(czech.cancel, "Storno");
  EXPECT_STREQ(czech.all_files,
               "V\x9A"
               "echny soubory");
  EXPECT_STREQ(czech.oom_title, "Nedostatek pam\xECti");
  EXPECT_STREQ(czech.oom_message,
               "Lituji, program bude ukon\xE8"
               "en z d\xF9vodu nedostatku pam\xECti!");
  const LanguageRow& polish = language_row(14);
  EXPECT_STREQ(polish.oom_title,
               "Brak pami\xEA"
               "ci");
  EXPECT_STREQ(polish.oom_message,
               "\xAF"
               "a\xB3uj\xEA, program b\xEA"
               "dzie zako\xF1"
               "czeny z powodu braku pami\xEA"
               "ci!");
  const LanguageRow& slovak = language_row(19);
  EXPECT_STREQ(slovak.all_files,
               "V\x9A"
               "etky s\xFA"
               "bory");
  EXPECT_STREQ(slovak.oom_message,
               "\xBCutujem, program bude ukon\xE8"
               "en\xFD z d\xF4vodu nedostatku pam\xE4ti!");
  const LanguageRow& german = language_row(3);
  EXPECT_STREQ(german.cancel, "Abbrechen");
  EXPECT_STREQ(german.all_files, "Alle Dateien");
  // These rows carry the English texts, even row 0, whose code page is 1251.
  for (int32_t row : {0, 5, 9, 22}) {
    EXPECT_STREQ(language_row(row).cancel, "Cancel");
    EXPECT_STREQ(language_row(row).oom_title, "Insufficient Memory");
  }
}

TEST_F(LanguageTest, SystemCodePageMapsToCharacterSet) {
  struct Case {
    int32_t code_page, charset;
  } cases[] = {{1250, 238}, {1251, 204}, {1252, 0},   {1253, 161}, {1254, 162},
               {1255, 1},   {1256, 178}, {1257, 186}, {437, 1}};
  for (const Case& c : cases) EXPECT_EQ(charset_of_code_page(c.code_page), c.charset);
}

// The character set of the system page is returned and recorded in either case, but the English
// row changes only for some pages: 1251 leaves it at 1252, 1250 replaces its code page and
// character set.
TEST_F(LanguageTest, SystemCodePagesThatEnglishTakes) {
  EXPECT_EQ(apply_system_code_page(1251), 204);
  EXPECT_EQ(g_language.system_charset, 204);
  EXPECT_EQ(language_row(kEnglishRow).code_page, 1252);
  EXPECT_EQ(language_row(kEnglishRow).charset, 0);

  EXPECT_EQ(apply_system_code_page(1250), 238);
  EXPECT_EQ(language_row(kEnglishRow).code_page, 1250);
  EXPECT_EQ(language_row(kEnglishRow).charset, 238);
  // Selecting the row again brings its new values into g_language, where the other code reads
  // them.
  select_language(kEnglishRow);
  EXPECT_EQ(g_language.code_page, 1250);
  EXPECT_EQ(g_language.charset, 238);
  EXPECT_EQ(language_row(2).code_page, 1252);  // other English rows keep theirs

  apply_system_code_page(1252);  // the system page the other tests assume
}

}  // namespace
