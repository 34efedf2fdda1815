/*
 * Tests alias_read and alias_write, which keep display names for files in an ALIASES.INI beside
 * them, one section per language. The fixture maps drive Q: to a temporary tree and fixes the
 * language state; its read and write helpers turn strings into Text values and back. Results are
 * checked both through the read call and as the exact bytes of the settings file. Failures show in
 * the global g_files.error, so a test that expects one has to start with the flag clear.
 */
#include "system/aliases.h"

#include <gtest/gtest.h>

#include <string>

#include "system/files.h"
#include "system/paths.h"
#include "system/temp_dir.h"
#include "values/language.h"

using namespace values;
using namespace sys;

namespace {

using test_support::TempDir;

// Copies the characters, then releases the Text, so the caller must not use or release it
// afterwards.
std::string str(Text t) {
  std::string s(text_chars(t), text_length(t));
  text_release(t);
  return s;
}

// Aliases of files in a temporary tree that is drive Q: and the current
// directory, with Czech current and German selected at start-up.
class Aliases : public ::testing::Test {
 protected:
  // The language state is saved before it is changed so that TearDown can put it back. The current
  // directory has to be the tree because some cases name files without a full path, such as
  // level3.dat.
  void SetUp() override {
    saved_ = g_language;
    select_language(kCzechRow);
    g_language.startup_row = kGermanRow;
    sys::set_drive_root('Q', dir_.path().c_str());
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    dir_.make("Levels");
    g_files.error = false;
  }
  // The drive, language and error flag are globals that would otherwise carry over into later
  // tests.
  void TearDown() override {
    sys::set_drive_root('Q', nullptr);
    g_language = saved_;
    g_files.error = false;
  }

  // The header as a new file gets it; row 1 has id 5, giving [LANGID 5].
  static std::string section(int32_t row) {
    return "[LANGID " + std::to_string(language_row(row).id) + "]\r\n";
  }

  // str releases the returned alias, while the name passed in stays the caller's and is released
  // here.
  std::string read(const std::string& name) {
    Text t = text_from_chars(name.data(), static_cast<int32_t>(name.size()));
    std::string alias = str(alias_read(t));
    text_release(t);
    return alias;
  }

  void write(const std::string& name, const std::string& value) {
    Text n = text_from_chars(name.data(), static_cast<int32_t>(name.size()));
    Text v = text_from_chars(value.data(), static_cast<int32_t>(value.size()));
    alias_write(n, v);
    text_release(n);
    text_release(v);
  }

  static constexpr int32_t kCzechRow = 1;   // id 5
  static constexpr int32_t kGermanRow = 3;  // id 7
  TempDir dir_;
  LanguageState saved_;
};

TEST_F(Aliases, WithoutAnAliasTheNameLosesItsExtension) {
  dir_.file("Levels/other.dat", "");
  struct Case {
    const char* name;
    const char* alias;
  } cases[] = {
      {"Q:\\Levels\\level1.dat", "level1"}, {"Q:\\Levels\\readme", "readme"},
      {"Q:\\Levels\\a.b.c", "a.b"},         {"Q:\\Levels\\", "Levels"},
      {"Q:level2.dat", "level2"},           {"level3.dat", "level3"},
      {"Q:\\no such dir\\x.dat", "x"},      {"Q:/Levels/slash.dat", "slash"},
  };
  // With no settings file, only the last extension goes, so a.b.c gives a.b. A missing directory
  // is no error when reading.
  for (const Case& c : cases) EXPECT_EQ(read(c.name), c.alias) << c.name;
  EXPECT_FALSE(g_files.error);
  // An empty name, unlike a missing directory, does set the flag.
  EXPECT_EQ(read(""), "");
  EXPECT_TRUE(g_files.error);
}

TEST_F(Aliases, WrittenInTheCurrentLanguageAndReadBack) {
  // The blanks around the value are dropped on the way into the file, as the expected bytes below
  // show.
  write("Q:\\Levels\\level1.dat", "  Prvni uroven \t");
  // The directory is spelled in another case than on disk, yet both entries must land in the same
  // file.
  write("Q:\\LEVELS\\level2.dat", "Druha");
  EXPECT_FALSE(g_files.error);
  std::string file = dir_.at("Levels/ALIASES.INI");
  EXPECT_EQ(TempDir::read(file),
            section(kCzechRow) + "level1.dat=Prvni uroven\r\nlevel2.dat=Druha\r\n");
  EXPECT_EQ(read("Q:\\levels\\LEVEL1.DAT"), "Prvni uroven");
  // An empty value removes the alias again.
  write("Q:\\Levels\\level1.dat", "   ");
  // A value of blanks alone counts as empty; the whole line goes and the other entry stays.
  EXPECT_EQ(TempDir::read(file), section(kCzechRow) + "level2.dat=Druha\r\n");
  EXPECT_EQ(read("Q:\\Levels\\level1.dat"), "level1");
  EXPECT_FALSE(g_files.error);
  // A trailing separator names the directory itself, in its parent's file.
  write("Q:\\Levels\\", "All levels");
  EXPECT_EQ(TempDir::read(dir_.at("ALIASES.INI")), section(kCzechRow) + "Levels=All levels\r\n");
}

TEST_F(Aliases, AnExistingSettingsFileIsFoundInAnyCase) {
  std::string file = dir_.file("Levels/aliases.ini", "; display names\n[LangId 5]\nold=x\n");
  // The entry joins the existing section although its header is spelled differently, and takes the
  // file's bare newline instead of a carriage return pair.
  write("Q:\\Levels\\level1.dat", "Prvni");
  EXPECT_EQ(TempDir::read(file), "; display names\n[LangId 5]\nold=x\nlevel1.dat=Prvni\n");
  EXPECT_EQ(read("Q:\\Levels\\level1.dat"), "Prvni");
  // On a case-sensitive file system a second file in capitals would split the aliases.
  EXPECT_NE(access(dir_.at("Levels/ALIASES.INI").c_str(), F_OK), 0);
}

TEST_F(Aliases, LanguagesAreSearchedInOrder) {
  // Sections of the current language (empty value), the start-up language,
  // English and two other rows; each case removes the section found before.
  std::string current = section(kCzechRow) + "a.dat=\r\n";
  std::string startup = section(kGermanRow) + "a.dat=Deutsch\r\n";
  std::string english = section(kEnglishRow) + "a.dat=English\r\n";
  std::string last = section(22) + "a.dat=Last row\r\n";
  std::string first = section(0) + "a.dat=First row\r\n";
  struct Case {
    std::string file;
    const char* alias;
  } cases[] = {
      {last + english + first + startup + current, "Deutsch"},
      {last + english + first + current, "English"},
      {last + first + current, "First row"},
      {last + current, "Last row"},
      {current, "a"},
  };
  // The order is the current language, start-up, English, then the remaining rows from 0 upwards.
  // The empty current value counts as no alias, so the search goes on. The files list the sections
  // in nearly the opposite order, so position in the file cannot explain the results.
  for (const Case& c : cases) {
    dir_.file("Levels/ALIASES.INI", c.file);
    EXPECT_EQ(read("Q:\\Levels\\a.dat"), c.alias) << c.file;
  }
  // A current alias that is not empty wins, even though its section comes second.
  dir_.file("Levels/ALIASES.INI", startup + section(kCzechRow) + "a.dat=Cesky\r\n");
  EXPECT_EQ(read("Q:\\Levels\\a.dat"), "Cesky");
}

TEST_F(Aliases, LongAliasesAreCut) {
  // The length must stay above kAliasLimit, or the comparison would hold without any cutting.
  std::string value(2000, 'x');
  dir_.file("Levels/ALIASES.INI", section(kCzechRow) + "a.dat=" + value + "\r\n");
  EXPECT_EQ(read("Q:\\Levels\\a.dat"), value.substr(0, kAliasLimit));
}

TEST_F(Aliases, FailuresSetTheErrorFlag) {
  const char* failing[][2] = {
      {"", "x"},                            // no name
      {"Q:\\no such dir\\a.dat", "x"},      // no directory for the file
      {"Q:\\Levels\\a.dat", "two\nlines"},  // would not read back
  };
  for (const auto& c : failing) {
    // Cleared for each case, since a flag left by the previous one would hide a missing error.
    g_files.error = false;
    write(c[0], c[1]);
    EXPECT_TRUE(g_files.error) << c[0];
  }
  // The refused value with a line break must not leave a settings file behind either.
  EXPECT_NE(access(dir_.at("Levels/ALIASES.INI").c_str(), F_OK), 0);
}

}  // namespace
