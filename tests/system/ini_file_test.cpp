/*
 * Exercises the INI code at two levels: in-memory documents that are searched, walked and edited,
 * and files on disk that are read and rewritten whole. Small helpers turn strings into the
 * pointer-and-length arguments of the sys functions and copy results back into strings, so that
 * expectations compare plain text. A document made by document_of belongs to the test, which must
 * pass it to ini_release after the last look at its bytes. The file tests work in a TempDir and
 * compare the exact bytes left on disk, including line ends.
 */
#include "system/ini_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "system/temp_dir.h"

namespace {

using test_support::TempDir;

// A document holding a copy of the given bytes.
sys::IniDocument document_of(const std::string& bytes) {
  // The caller owns the result and frees it with ini_release.
  sys::IniDocument d;
  d.size = static_cast<int32_t>(bytes.size());
  // The spare byte keeps the request above zero for an empty string; size does not count it.
  d.bytes = static_cast<char*>(core::mem_allocate(d.size + 1));
  std::memcpy(d.bytes, bytes.data(), bytes.size());
  return d;
}

// Gives nullopt for a key that is not found and an empty string for one found without a value, two
// results the tests must tell apart. The value is copied, so it stays usable after the document is
// released.
std::optional<std::string> find(const sys::IniDocument& d, const std::string& section,
                                const std::string& key) {
  // Both are filled in by ini_find and are read only after it has returned true.
  const char* value;
  int32_t length;
  if (!sys::ini_find(d, section.data(), static_cast<int32_t>(section.size()), key.data(),
                     static_cast<int32_t>(key.size()), value, length))
    return std::nullopt;
  return std::string(value, length);
}

// A null value asks for removal of the key and goes with length 0; an empty string would instead
// be a value of no characters.
bool edit(sys::IniDocument& d, const std::string& section, const std::string& key,
          const char* value) {
  return sys::ini_edit(d, section.data(), static_cast<int32_t>(section.size()), key.data(),
                       static_cast<int32_t>(key.size()), value,
                       value ? static_cast<int32_t>(std::strlen(value)) : 0);
}

// Names that start with a dot are left out, which drops the "." and ".." that readdir reports. A
// directory that cannot be opened gives an empty list. The order is whatever readdir yields, so
// compare more than one name only after sorting.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* stream = opendir(dir.c_str())) {
    while (dirent* entry = readdir(stream))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(stream);
  }
  return names;
}

// A document that was never filled may have null bytes, which std::string must not be given even
// with length 0.
std::string bytes_of(const sys::IniDocument& d) {
  return std::string(d.bytes ? d.bytes : "", d.size);
}

// Edits a document made of before and gives its bytes afterwards.
std::string edited(const std::string& before, const std::string& section, const std::string& key,
                   const char* value) {
  sys::IniDocument d = document_of(before);
  // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
  // that returns a string. It also lets the release below run after a failure.
  EXPECT_TRUE(edit(d, section, key, value));
  std::string after = bytes_of(d);
  sys::ini_release(d);
  return after;
}

// One document holds all the odd forms, so a misread line would also disturb the lookups after it.
// A pair of quotes around a value is removed and the blanks inside it stay, while a quote without
// a partner is kept as text. A line splits at its first equals sign, so "a=b=c" is key "a" with
// value "b=c".
TEST(IniFile, FindsValuesThroughOddSpacingCommentsAndCase) {
  const std::string file =
      "orphan=before any section\r\n"
      "; a comment\r\n"
      "  [ LANGID 9 ]  trailing words\r\n"
      "\tlevel1.dat   =   First level  \r\n"
      ";level2.dat=commented out\r\n"
      "LEVEL3.DAT=\"  quoted, blanks kept  \"\r\n"
      "single='x'\r\n"
      "lone\"quote=\"a\r\n"
      "empty=\r\n"
      "no equals sign\r\n"
      "a=b=c\r\n"
      "\r\n"
      "[langid 5]\r\n"
      "level1.dat=Erste Ebene\r\n"
      "[LANGID 9]\r\n"
      "late=in a second section of the same name\r\n";
  sys::IniDocument d = document_of(file);
  // A nullopt value means the key must not be found; "" means it is found but empty, as for the
  // line without an equals sign.
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"LANGID 9", "level1.dat", "First level"},
      {"langid 9", "LEVEL1.DAT", "First level"},
      {"LANGID 9", "level2.dat", std::nullopt},
      {"LANGID 9", "level3.dat", "  quoted, blanks kept  "},
      {"LANGID 9", "single", "x"},
      {"LANGID 9", "lone\"quote", "\"a"},
      {"LANGID 9", "empty", ""},
      {"LANGID 9", "no equals sign", ""},
      {"LANGID 9", "a", "b=c"},
      {"LANGID 9", "orphan", std::nullopt},
      {"LANGID 9", "late", std::nullopt},  // only the first section of a name counts
      {"LANGID 5", "level1.dat", "Erste Ebene"},
      {"LANGID 7", "level1.dat", std::nullopt},
      {"LANGID", "level1.dat", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find(d, c.section, c.key), c.value) << c.section << " / " << c.key;
  sys::ini_release(d);
}

// The empty section name stands for the lines above the first header. They can be read, but an
// edit there is refused.
TEST(IniFile, KeysBeforeTheFirstSectionHaveNoSectionName) {
  // The second round puts a UTF-8 byte order mark in front, which must not become part of the
  // first key.
  for (const char* start : {"", "\xEF\xBB\xBF"}) {
    sys::IniDocument d = document_of(std::string(start) +
                                     "  Language = 5 \n"
                                     "; comment\n"
                                     "quoted='a b'\n"
                                     "[drives]\n"
                                     "C: = /srv\n"
                                     "Language=7\n");
    EXPECT_EQ(find(d, "", "language"), "5");
    EXPECT_EQ(find(d, "", "quoted"), "a b");
    EXPECT_EQ(find(d, "", "C:"), std::nullopt);  // inside a section
    // The same key exists above the header with value 5, so this shows that the two places are
    // kept apart.
    EXPECT_EQ(find(d, "drives", "language"), "7");
    EXPECT_FALSE(edit(d, "", "Language", "9"));
    sys::ini_release(d);
  }
  // With a header on the first line there is nothing above it, and the search must not run on into
  // [s].
  sys::IniDocument sections_only = document_of("[s]\na=1\n");
  EXPECT_EQ(find(sections_only, "", "a"), std::nullopt);
  sys::ini_release(sections_only);
}

// The entries that next_entry gives, one "key=value" each.
std::vector<std::string> walk(const sys::IniDocument& d, const std::string& section) {
  std::vector<std::string> seen;
  // The walk starts at 0, and ini_next_entry moves the position on after each entry; the caller
  // just hands it back unchanged.
  int32_t position = 0;
  sys::IniEntry entry;
  while (
      sys::ini_next_entry(d, section.data(), static_cast<int32_t>(section.size()), position, entry))
    seen.push_back(std::string(entry.key, entry.key_n) + "=" +
                   std::string(entry.value, entry.value_n));
  // A further call after the end must give false again rather than start over.
  EXPECT_FALSE(sys::ini_next_entry(d, section.data(), static_cast<int32_t>(section.size()),
                                   position, entry));
  return seen;
}

// Unlike a lookup, the walk reports a repeated key each time it occurs, so "e:" appears twice
// here. Comments and blank lines are skipped, a line without an equals sign has an empty value,
// and the second [drives] section is not joined to the first.
TEST(IniFile, WalksTheEntriesOfASectionInFileOrder) {
  sys::IniDocument d = document_of(
      "top=1\r\n"
      "[Drives]\r\n"
      "; comment\r\n"
      "  e:  =  \"/mnt/e\"  \r\n"
      "\r\n"
      "lone\r\n"
      "e:=/again\r\n"
      "[other]\r\n"
      "x=y\r\n"
      "[drives]\r\n"
      "late=ignored\r\n");
  using List = std::vector<std::string>;
  EXPECT_EQ(walk(d, "drives"), (List{"e:=/mnt/e", "lone=", "e:=/again"}));
  EXPECT_EQ(walk(d, ""), (List{"top=1"}));
  EXPECT_EQ(walk(d, "other"), (List{"x=y"}));
  EXPECT_EQ(walk(d, "missing"), List{});
  sys::ini_release(d);
  // A document that was never filled holds no entries, neither in a named section nor above the
  // first one.
  sys::IniDocument empty;
  EXPECT_EQ(walk(empty, "drives"), List{});
  EXPECT_EQ(walk(empty, ""), List{});
}

TEST(IniFile, ReadsEveryKindOfLineEndAndAByteOrderMark) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    // The last line has no line end, so its value must stop at the end of the bytes. The doubled
    // eol makes a blank line that must not end section [s].
    std::string file = std::string("\xEF\xBB\xBF[s]") + eol + "a=1" + eol + eol + "b=2" + eol +
                       "[t]" + eol + "a=3";
    sys::IniDocument d = document_of(file);
    // Prints the character code, since a bare CR or LF would be unreadable in the message: 13 for
    // "\r\n" and "\r", 10 for "\n".
    EXPECT_EQ(find(d, "s", "a"), "1") << static_cast<int>(eol[0]);
    EXPECT_EQ(find(d, "s", "b"), "2");
    EXPECT_EQ(find(d, "t", "a"), "3");
    sys::ini_release(d);
  }
}

// Each case starts from the same text and compares the whole result, so a change to any other line
// shows up. Replacing rewrites the line from the end of the key: "  Level1.dat =  old  " becomes "
// Level1.dat=new", without the blanks around the old value. A new key goes right after
// "other=kept", ahead of the comment and blank line that lead to the next section.
TEST(IniFile, EditsChangeOnlyTheLineOfTheKey) {
  const std::string file =
      "; aliases\r\n"
      "[LANGID 9]\r\n"
      "  Level1.dat =  old  \r\n"
      "other=kept\r\n"
      "; about the next section\r\n"
      "\r\n"
      "[LANGID 5]\r\n"
      "x=y\r\n";
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {"replace keeps indentation and the key's spelling", "langid 9", "LEVEL1.DAT", "new",
       "; aliases\r\n[LANGID 9]\r\n  Level1.dat=new\r\nother=kept\r\n"
       "; about the next section\r\n\r\n[LANGID 5]\r\nx=y\r\n"},
      {"remove takes the whole line", "LANGID 9", "level1.dat", nullptr,
       "; aliases\r\n[LANGID 9]\r\nother=kept\r\n"
       "; about the next section\r\n\r\n[LANGID 5]\r\nx=y\r\n"},
      {"a new key follows the last entry of its section", "LANGID 9", "b.dat", "B",
       "; aliases\r\n[LANGID 9]\r\n  Level1.dat =  old  \r\nother=kept\r\nb.dat=B\r\n"
       "; about the next section\r\n\r\n[LANGID 5]\r\nx=y\r\n"},
      {"a new key in the last section", "LANGID 5", "z", "1",
       "; aliases\r\n[LANGID 9]\r\n  Level1.dat =  old  \r\nother=kept\r\n"
       "; about the next section\r\n\r\n[LANGID 5]\r\nx=y\r\nz=1\r\n"},
      {"a new section goes at the end", "LANGID 7", "a.dat", "A",
       file + "\r\n[LANGID 7]\r\na.dat=A\r\n"},
      {"removing a missing key changes nothing", "LANGID 9", "missing", nullptr, file},
      {"removing from a missing section changes nothing", "LANGID 8", "x", nullptr, file},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edited(file, c.section, c.key, c.value), c.expected) << c.what;
}

TEST(IniFile, EditsKeepTheLineEndsOfTheFile) {
  // The unfinished last line first gets the "\n" used elsewhere in the file, then the new line
  // follows with the same end.
  EXPECT_EQ(edited("[s]\na=1", "s", "b", "2"), "[s]\na=1\nb=2\n");
  EXPECT_EQ(edited("[s]", "s", "b", "2"), "[s]\r\nb=2\r\n");  // no line end to follow yet
  // The first of the two CRs after "a=1" was there already; the second is the blank line put
  // before a new section.
  EXPECT_EQ(edited("[s]\ra=1\r", "t", "b", "2"), "[s]\ra=1\r\r[t]\rb=2\r");
  // Here two ends are added after "a=1": one finishes the line, the other makes the blank line.
  EXPECT_EQ(edited("[s]\na=1", "t", "b", "2"), "[s]\na=1\n\n[t]\nb=2\n");
  // An empty document gets no blank line before its first section, and CR LF is used as there is
  // no line end to copy.
  EXPECT_EQ(edited("", "LANGID 9", "a", "x"), "[LANGID 9]\r\na=x\r\n");
  // Replacing a value on an unfinished last line leaves that line unfinished.
  EXPECT_EQ(edited("[s]\r\na=1", "s", "a", "2"), "[s]\r\na=2");
}

// Reading strips outer blanks and one pair of quotes, so writing must protect values that have
// them: "  blanks around  " or "'single'" stored bare would come back shorter.
TEST(IniFile, ValuesComeBackAsTheyWereWritten) {
  for (const char* value : {"plain", "  blanks around  ", "\"quoted\"", "'single'", "\"", "a\"b"}) {
    sys::IniDocument d = document_of("[s]\r\n");
    ASSERT_TRUE(edit(d, "s", "k", value));
    EXPECT_EQ(find(d, "s", "k"), value) << bytes_of(d);
    sys::ini_release(d);
  }
}

// The refused names would be read as something else: "a=b" would split into key "a", "[k" would
// look like a header, ";k" like a comment, " k" would lose its blank, and "s]" would close its
// header early. A line end would break the line in two. Names are checked for removals too, as the
// last case shows.
TEST(IniFile, RefusesNamesAndValuesThatWouldNotReadBack) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"s", "k", "two\r\nlines"}, {"s", "k", "line\nfeed"}, {"s", "a=b", "v"},
      {"s", "[k", "v"},           {"s", ";k", "v"},         {"s", "", "v"},
      {"s", " k", "v"},           {"s]", "k", "v"},         {"", "k", "v"},
      {"s\n", "k", "v"},          {"s", "k\r", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, so that an edit wrongly accepted in one cannot affect the
    // next.
    sys::IniDocument d = document_of("[s]\r\nk=old\r\n");
    EXPECT_FALSE(edit(d, c.section, c.key, c.value)) << c.section << " / " << c.key;
    EXPECT_EQ(bytes_of(d), "[s]\r\nk=old\r\n");
    sys::ini_release(d);
  }
}

TEST(IniFile, WritesAndReadsRealFiles) {
  TempDir dir;
  std::string path = dir.at("ALIASES.INI");
  // Room for 15 characters and the terminator, less than the 19 characters stored under "long"
  // below.
  char out[16];
  EXPECT_EQ(sys::ini_read(path.c_str(), "s", 1, "k", 1, out, sizeof out), -1);
  // Removing from a missing file succeeds and makes no file.
  EXPECT_TRUE(sys::ini_write(path.c_str(), "s", 1, "k", 1, nullptr, 0));
  EXPECT_NE(access(path.c_str(), F_OK), 0);

  ASSERT_TRUE(sys::ini_write(path.c_str(), "s", 1, "k", 1, "value", 5));
  ASSERT_TRUE(sys::ini_write(path.c_str(), "s", 1, "long", 4, "0123456789abcdefXYZ", 19));
  EXPECT_EQ(TempDir::read(path), "[s]\r\nk=value\r\nlong=0123456789abcdefXYZ\r\n");
  // Section and key are found in the other letter case, and the result is the length of the value
  // without its terminator.
  EXPECT_EQ(sys::ini_read(path.c_str(), "S", 1, "K", 1, out, sizeof out), 5);
  EXPECT_STREQ(out, "value");
  // A value longer than the room is cut to fit with its terminator.
  EXPECT_EQ(sys::ini_read(path.c_str(), "s", 1, "long", 4, out, sizeof out), 15);
  EXPECT_STREQ(out, "0123456789abcde");
  // A missing key returns -1 and also empties the buffer, which still held the previous value.
  EXPECT_EQ(sys::ini_read(path.c_str(), "s", 1, "none", 4, out, sizeof out), -1);
  EXPECT_STREQ(out, "");

  ASSERT_TRUE(sys::ini_write(path.c_str(), "s", 1, "k", 1, nullptr, 0));
  EXPECT_EQ(TempDir::read(path), "[s]\r\nlong=0123456789abcdefXYZ\r\n");
  EXPECT_EQ(sys::ini_read(path.c_str(), "s", 1, "k", 1, out, sizeof out), -1);
  // The file was replaced each time; no temporary is left beside it.
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"ALIASES.INI"});
}

// Because writing puts a new file in place of the old one, the permissions have to be carried
// over, and a link has to be resolved first or it would itself be replaced by a plain file.
TEST(IniFile, WritingKeepsTheFileModeAndFollowsLinks) {
  TempDir dir;
  std::string real = dir.file("real.ini", "[s]\nk=1\n");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  std::string link = dir.at("link.ini");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(sys::ini_write(link.c_str(), "s", 1, "k", 1, "2", 1));
  struct stat info;
  // lstat describes the link itself, whereas the stat below follows it to the real file.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions, so that 0640 can be compared
  // directly.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(TempDir::read(real), "[s]\nk=2\n");
}

TEST(IniFile, FailsWhereTheFileCannotBeWrittenOrRead) {
  TempDir dir;
  // The parent directory does not exist, and writing does not create it.
  std::string missing = dir.at("no such dir/ALIASES.INI");
  EXPECT_FALSE(sys::ini_write(missing.c_str(), "s", 1, "k", 1, "v", 1));
  // A directory in place of the file can be neither read nor replaced.
  std::string directory = dir.make("ALIASES.INI");
  char out[8];
  EXPECT_EQ(sys::ini_read(directory.c_str(), "s", 1, "k", 1, out, sizeof out), -1);
  EXPECT_FALSE(sys::ini_write(directory.c_str(), "s", 1, "k", 1, "v", 1));
  // A refused value leaves an existing file as it was.
  std::string path = dir.file("a.ini", "[s]\r\nk=old\r\n");
  // The length 3 covers the line feed in the middle, which makes the value unfit for a single
  // line.
  EXPECT_FALSE(sys::ini_write(path.c_str(), "s", 1, "k", 1, "a\nb", 3));
  EXPECT_EQ(TempDir::read(path), "[s]\r\nk=old\r\n");
}

}  // namespace
