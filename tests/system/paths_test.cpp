/*
 * Checks the translation between Windows paths and Linux paths, in both directions, along with
 * drive roots, the current directory and file masks. The PathsTest fixture maps C: and D: to two
 * directories of a temporary tree and makes the first the process's current directory, so relative
 * paths have a known start. Drive roots, code page and current directory are state of the whole
 * process; a test that sets up more drives has to remove them itself. One further test runs a
 * built program as another user to see the message for a missing C: root.
 */
#include "system/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/vorlin_process.h"
#include "temp_dir.h"
#include "values/language.h"

using namespace values;

namespace {

// Takes over the caller's hold on the text: the characters are copied by length first, then the
// text is released and must not be used again.
std::string str(Text t) {
  std::string s(text_chars(t), text_length(t));
  text_release(t);
  return s;
}

// Drives C: and D: over two directories of a temporary tree; the tests run
// in C:\ unless they change directory.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_code_page_ = g_language.code_page;
    // Bytes above 127 in Windows paths are read in this code page, so it is fixed here for results
    // that do not depend on earlier tests.
    g_language.code_page = 1252;
    c_ = dir_.make("c");
    d_ = dir_.make("d");
    sys::set_drive_root('C', c_.c_str());
    sys::set_drive_root('D', d_.c_str());
    // ASSERT, since the relative paths in the tests would otherwise be resolved from an unrelated
    // directory.
    ASSERT_EQ(chdir(c_.c_str()), 0);
  }
  void TearDown() override {
    sys::set_drive_root('D', nullptr);
    g_language.code_page = saved_code_page_;
  }

  // Gives "(none)" when there is no translation; real results start with "/", so the two cannot be
  // confused.
  std::string linux_of(const std::string& windows) {
    char out[sys::kPathRoom];
    if (!sys::path_to_linux(windows.data(), static_cast<int32_t>(windows.size()), out,
                            sys::kPathRoom))
      return "(none)";
    return out;
  }

  test_support::TempDir dir_;
  std::string c_, d_;
  int32_t saved_code_page_ = 0;
};

// Names that exist are found in any letter case and come out as spelled on disk. Steps like ".."
// are settled on the text of the path: in "C:\Games\NewDir\..\LEVEL1.DAT" the missing NewDir is
// dropped again and the search goes on in Games, where Level1.DAT is found. Doubled separators,
// "." and leading blanks are ignored.
TEST_F(PathsTest, NamesFoundInAnyLetterCaseKeepTheirCaseWhenNew) {
  dir_.make("c/Games");
  dir_.file("c/Games/Level1.DAT", "x");
  struct Case {
    const char* windows;
    std::string linux_path;
  } cases[] = {
      {"C:\\Games\\Level1.DAT", c_ + "/Games/Level1.DAT"},
      {"c:\\GAMES\\level1.dat", c_ + "/Games/Level1.DAT"},
      {"C:/games/LEVEL1.dat", c_ + "/Games/Level1.DAT"},
      {"C:\\\\Games\\\\.\\level1.dat", c_ + "/Games/Level1.DAT"},
      // A missing name keeps the case the program gave, and so does all below it.
      {"C:\\games\\NewDir\\Save.TXT", c_ + "/Games/NewDir/Save.TXT"},
      {"C:\\Games\\NewDir\\..\\LEVEL1.DAT", c_ + "/Games/Level1.DAT"},
      // ".." stops at the drive's root.
      {"C:\\..\\..\\games", c_ + "/Games"},
      {"  C:\\games", c_ + "/Games"},
      {"C:\\", c_},
      {"D:\\Music", d_ + "/Music"},
      {"Z:\\", "/"},
      {"Z:\\usr\\..\\etc", "/etc"},
      {"Q:\\nothing", "(none)"},
      {"", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(linux_of(c.windows), c.linux_path) << c.windows;
}

// "dAtA" matches neither file exactly, so the smaller name in byte order is taken: "DATA" before
// "data", since 'D' is 68 and 'd' is 100. The choice thus does not depend on the order in which
// the directory lists its files.
TEST_F(PathsTest, ExactNamePreferredThenTheSmallestOfTheOthers) {
  dir_.file("c/data", "1");
  dir_.file("c/DATA", "2");
  dir_.file("c/Data.txt", "");
  EXPECT_EQ(linux_of("C:\\data"), c_ + "/data");
  EXPECT_EQ(linux_of("C:\\DATA"), c_ + "/DATA");
  EXPECT_EQ(linux_of("C:\\dAtA"), c_ + "/DATA");
  EXPECT_EQ(linux_of("C:\\DATA.TXT"), c_ + "/Data.txt");
}

TEST_F(PathsTest, LettersOfTheCodePageMatchInEitherCase) {
  dir_.file("c/\xC3\x84rger.txt", "");  // "Ärger.txt" in UTF-8
  // "ärger.TXT" in code page 1252 finds it; a new name comes out in UTF-8.
  EXPECT_EQ(linux_of("C:\\\xE4rger.TXT"), c_ + "/\xC3\x84rger.txt");
  // No such file exists, so the name is only converted: byte E9 becomes the UTF-8 pair C3 A9.
  EXPECT_EQ(linux_of("C:\\\xE9t\xE9"), c_ + "/\xC3\xA9t\xC3\xA9");
}

TEST_F(PathsTest, RelativePathsStartAtTheCurrentDirectory) {
  dir_.make("c/Games");
  dir_.make("c/Games/Saves");
  // The 8 is the length of "c:\games", given without its terminator.
  ASSERT_TRUE(sys::set_current_directory(std::string("c:\\games").data(), 8));
  // The directory is reported with the spelling on disk and a capital drive letter, not as it was
  // typed.
  EXPECT_EQ(str(sys::current_directory()), "C:\\Games");
  EXPECT_EQ(sys::current_drive(), 'C');
  EXPECT_EQ(linux_of("saves"), c_ + "/Games/Saves");
  EXPECT_EQ(linux_of(".\\SAVES\\a.dat"), c_ + "/Games/Saves/a.dat");
  EXPECT_EQ(linux_of(".."), c_);
  // More steps up than there are levels end at the root of C: and do not leave the drive's tree.
  EXPECT_EQ(linux_of("..\\..\\.."), c_);
  EXPECT_EQ(linux_of("\\top.txt"), c_ + "/top.txt");      // the current drive's root
  EXPECT_EQ(linux_of("C:saves"), c_ + "/Games/Saves");    // the current drive: from here
  EXPECT_EQ(linux_of("D:notes.txt"), d_ + "/notes.txt");  // another drive: from its root
  EXPECT_FALSE(sys::set_current_directory(std::string("C:\\missing").data(), 10));
  // The failed change above must leave the current directory as it was.
  EXPECT_EQ(str(sys::current_directory()), "C:\\Games");
}

// The Linux path need not exist: "/x/../y" is shortened by its text alone. A drive's root keeps
// its backslash, with or without a slash at the end of the Linux path.
TEST_F(PathsTest, LinuxPathsInWindowsFormUnderTheLongestRoot) {
  struct Case {
    std::string linux_path;
    const char* windows;
  } cases[] = {
      {c_ + "/Games/a.dat", "C:\\Games\\a.dat"},
      {c_, "C:\\"},
      {c_ + "/", "C:\\"},
      {d_ + "/x/../y", "D:\\y"},
      {"/usr/bin", "Z:\\usr\\bin"},
      {"/", "Z:\\"},
      {"a.txt", "C:\\a.txt"},  // relative: from the current directory
  };
  for (const Case& c : cases) EXPECT_EQ(str(sys::path_to_windows(c.linux_path.c_str())), c.windows);
  // A root inside another root's tree still wins: C: lies below Z:.
  EXPECT_EQ(str(sys::path_to_windows((c_ + "/q").c_str())), "C:\\q");
}

TEST_F(PathsTest, DrivesFromTheSettingsFile) {
  // The settings name this directory with blanks around it, which must not become part of the
  // root.
  std::string e = dir_.make("e");
  dir_.file("vorlin.conf",
            "Language=9\n"
            "[other]\n"
            "F: = /nowhere\n"
            "[Drives]\n"
            "; a comment\n"
            "  e:  =  " +
                e +
                "  \n"
                "G=/srv\n"
                "H: = relative\n"
                "D: =\n");
  sys::read_drive_settings((dir_.path() + "/vorlin.conf").c_str());
  // Bit 0 stands for A:, so E: is bit 4 and G: is bit 6. The shift binds tighter than the "&", so
  // each line below tests a single bit.
  uint32_t drives = sys::logical_drives();
  EXPECT_TRUE(drives >> ('E' - 'A') & 1);
  EXPECT_TRUE(drives >> ('G' - 'A') & 1);
  EXPECT_FALSE(drives >> ('F' - 'A') & 1);  // not in [drives]
  EXPECT_FALSE(drives >> ('H' - 'A') & 1);  // roots are absolute
  // SetUp gave D: a root, and the empty value in the file takes it away.
  EXPECT_FALSE(drives >> ('D' - 'A') & 1);  // removed
  EXPECT_EQ(linux_of("E:\\x"), e + "/x");
  EXPECT_EQ(linux_of("g:\\"), "/srv");
  // TearDown does not know these two drives, and their roots would stay set for later tests.
  sys::set_drive_root('E', nullptr);
  sys::set_drive_root('G', nullptr);
}

// A user without HOME, XDG_DATA_HOME or a home directory in the password
// database: paths on C: lead nowhere, and the run says why once.
TEST(DriveC, WithoutAnyHomeTheRunSaysOnceThatItHasNoRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run the run-time as a user without an entry";
  // Starts at 60000 and counts up to the first id without an entry in the password database, so no
  // home directory can be found there.
  uid_t user = 60000;
  while (getpwuid(user)) ++user;
  test_support::TempDir dir;
  const std::string image = test_support::build_program(dir, "drive_c",
                                                        "languages en\n"
                                                        "function main\n"
                                                        "  body\n"
                                                        "    file_delete \"C:\\\\a.txt\"\n"
                                                        "    file_delete \"C:\\\\b.txt\"\n");
  ASSERT_FALSE(image.empty());
  // mkdtemp makes the directory accessible to its owner alone; the other user must be able to
  // enter it to read the image.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  test_support::VorlinCall call;
  call.args = {"--headless", image};
  call.user = user;
  // Empty values count as unset, which leaves no source for a home directory.
  call.environment = {{"HOME", ""}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}};
  const test_support::VorlinRun run = test_support::run_vorlin(call);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The whole error output is compared, so a second message for the second deletion would fail the
  // test.
  EXPECT_EQ(run.err, "vorlin: drive C: has no root (set XDG_DATA_HOME or HOME)\n");
}

// "*.*" matches names without a dot too, while "*." matches only those. "*" may stand for no
// characters, as in "level.dat", but "?" needs exactly one. The mask must cover the whole name:
// "*.TXT" backtracks past the first dot of "read.me.txt", and "abc" does not match "abcd".
TEST(PathMasks, WindowsMaskRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "abc", true},
      {"*.*", "a.b.c", true},
      {"*", ".hidden", true},
      {"*.", "abc", true},
      {"*.", "a.txt", false},
      {"*.TXT", "read.me.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"a?c", "ABC", true},
      {"a?c", "ac", false},
      {"level*.dat", "LEVEL12.DAT", true},
      {"level*.dat", "level.dat", true},
      {"*1*", "a1b", true},
      {"*1*", "ab", false},
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"*.doc", "x.txt", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sys::path_mask_match(c.mask, static_cast<int32_t>(std::strlen(c.mask)), c.name,
                                   static_cast<int32_t>(std::strlen(c.name))),
              c.match)
        << c.mask << " " << c.name;
}

}  // namespace
