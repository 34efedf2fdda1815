/*
 * Checks how a command text is split into words and how external_run carries it out: as a change
 * of directory or drive, as a program started directly, or through the shell. The fixture maps
 * drive Q: to a temporary tree and makes that tree the current directory, so Windows paths,
 * relative names and bare names lead to the same scripts. Scripts report back through their exit
 * codes or through files they write. Directory commands act on the test process itself, and
 * failures of these commands also show in the global g_files.error, which tests clear before they
 * rely on it.
 */
#include "system/external_programs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "system/command_line.h"
#include "system/files.h"
#include "system/paths.h"
#include "system/temp_dir.h"
#include "values/language.h"

using namespace values;
using namespace sys;

namespace {

using test_support::TempDir;

// Copies the words into strings before command_words_release frees them. The entry after the last
// word must be null, as an argument list for exec requires.
std::vector<std::string> split(const std::string& command) {
  CommandWords words = command_split(command.data(), static_cast<int32_t>(command.size()));
  std::vector<std::string> result(words.words, words.words + words.count);
  EXPECT_EQ(words.words[words.count], nullptr);
  command_words_release(words);
  return result;
}

// Before a quote, each pair of backslashes gives one backslash, and an odd one left over makes the
// quote literal. Three backslashes and a quote thus give one backslash and a literal quote, while
// two give one backslash and a quote that opens or closes. An opening quote is enough to start a
// word, so a lone quote gives one empty word but blanks give none.
TEST(CommandSplit, FollowsTheWindowsQuotingRules) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"\"a b\"", {"a b"}},
      {"x\"a b\"y z", {"xa by", "z"}},
      {"a\\\"b", {"a\"b"}},                             // a\"b
      {"a\\\\\"b c\"", {"a\\b c"}},                     // a\\"b c": 2 backslashes, quote opens
      {"a\\\\\\\"b", {"a\\\"b"}},                       // a\\\"b: 3 backslashes, literal quote
      {"a\\\\b", {"a\\\\b"}},                           // backslashes before no quote stand
      {"\"c:\\dir\\\\\" next", {"c:\\dir\\", "next"}},  // "c:\dir\\" (trailing backslash)
      {"c:\\dir\\ next", {"c:\\dir\\", "next"}},
      {"trailing\\\\", {"trailing\\\\"}},
      {"\"\" x \"\"", {"", "x", ""}},          // empty arguments
      {"a\"\"b", {"ab"}},                      // an empty quoted piece inside a word
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},  // "" inside quotes gives one "
      {"\"open to the end", {"open to the end"}},
      {"\"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.command), c.words) << c.command;
}

// Runs commands in a temporary tree that is drive Q: and the current
// directory.
class ExternalPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_code_page_ = g_language.code_page;
    g_language.code_page = 1252;
    sys::set_drive_root('Q', dir_.path().c_str());
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    g_files.error = false;
  }
  void TearDown() override {
    sys::set_drive_root('Q', nullptr);
    g_language.code_page = saved_code_page_;
    g_files.error = false;
  }

  // An executable shell script.
  std::string script(const std::string& relative, const std::string& body) {
    std::string path = dir_.file(relative, "#!/bin/sh\n" + body);
    // This helper returns a value, so it can only use EXPECT; the fatal ASSERT macros need a void
    // function.
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
    return path;
  }

  int32_t run(const std::string& command, bool wait = true) {
    Text t = text_from_chars(command.data(), static_cast<int32_t>(command.size()));
    int32_t result = external_run(t, wait);
    text_release(t);
    return result;
  }

  // The system returns the path with symbolic links resolved, so comparing it with the path of a
  // TempDir requires that path to be free of links too.
  std::string cwd() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
  }

  // Waits for a detached program to leave a file behind.
  std::string await(const std::string& path) {
    // Polls for up to 1000 times 10 ms, about ten seconds, and then reads whatever is there, so a
    // program that never reports fails the test instead of hanging it.
    for (int i = 0; i < 1000 && access(path.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return TempDir::read(path);
  }

  TempDir dir_;
  int32_t saved_code_page_ = 0;
};

TEST_F(ExternalPrograms, WaitingGivesTheExitCode) {
  script("exit7.sh", "exit 7\n");
  // The script ends itself with SIGTERM, number 15, so the expected result is 128 + 15 = 143, the
  // value a shell reports for such an end.
  script("killed.sh", "kill -TERM $$\n");
  struct Case {
    const char* command;
    int32_t code;
  } cases[] = {
      {"/bin/true", 0},
      {"/bin/false", 1},
      {"   /bin/false", 1},
      {"Q:\\EXIT7.SH", 7},
      {"q:/Exit7.sh ignored arguments", 7},
      {"killed.sh", 128 + SIGTERM},
      {"sh -c \"exit 9\"", 9},
      {"SH.EXE -c \"exit 3\"", 3},  // from PATH, case ignored
      {"", 0},
      {"    ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.command), c.code) << c.command;
  // The script still exits with 7, but without waiting the result only says that the start
  // succeeded.
  EXPECT_EQ(run("Q:\\exit7.sh", false), 0);  // not waited for
  EXPECT_FALSE(g_files.error);
}

TEST_F(ExternalPrograms, ArgumentsArriveAsTheWindowsRulesSplitThem) {
  std::string out = dir_.at("args.txt");
  // Writes its own path and then each argument in brackets on a line of its own, so that empty
  // arguments and blanks inside arguments stay visible.
  std::string program = script(
      "args.sh", "{ echo \"$0\"; for a in \"$@\"; do echo \"[$a]\"; done; } > " + out + "\n");
  EXPECT_EQ(run("Q:\\Args.sh \"a b\" a\\\"b \"c:\\dir\\\\\" \"\" x\\y"), 0);
  // The first line shows the script's real path, although the command named it by drive letter and
  // in other letter case.
  EXPECT_EQ(TempDir::read(out), program + "\n[a b]\n[a\"b]\n[c:\\dir\\]\n[]\n[x\\y]\n");
  // A bare name is found in any letter case, and a ".exe" it does not have
  // is dropped.
  EXPECT_EQ(run("ARGS.SH.EXE one"), 0);
  EXPECT_EQ(TempDir::read(out), program + "\n[one]\n");
}

TEST_F(ExternalPrograms, ProgramNamesInWindowsForm) {
  std::string out = dir_.at("ran.txt");
  dir_.make("Program Files");
  dir_.make("Program Files/Tools");
  // Writes the number of arguments and the first one. "1:in.txt" thus proves that the blank in the
  // unquoted "Program Files" was taken as part of the program's path and not as the start of the
  // arguments.
  script("Program Files/Tools/convert", "echo \"$#:$1\" > " + out + "\n");
  struct Case {
    const char* command;
    const char* ran;
  } cases[] = {
      {"Q:\\Program Files\\Tools\\convert.exe in.txt", "1:in.txt\n"},
      {"\"Q:\\PROGRAM FILES\\tools\\CONVERT\" \"two words\"", "1:two words\n"},
      {"\"Q:\\Program Files\\Tools\\convert.EXE\"", "0:\n"},
      {"( cd \"Program Files\" && Tools/convert direct )", "1:direct\n"},  // the shell
  };
  for (const Case& c : cases) {
    // Removes the previous case's result, which could otherwise pass for this one's.
    unlink(out.c_str());
    EXPECT_EQ(run(c.command), 0) << c.command;
    EXPECT_EQ(TempDir::read(out), c.ran) << c.command;
  }
  EXPECT_EQ(cwd(), dir_.path());  // the shell's cd is its own
}

TEST_F(ExternalPrograms, BareNamesAreFoundBesideTheProgramFirst) {
  dir_.make("Game");
  dir_.make("Elsewhere");
  script("Game/helper", "exit 21\n");
  script("Elsewhere/helper", "exit 22\n");
  // The current directory stays Elsewhere for both runs and holds a helper of its own, so exit
  // code 21 can only come from the directory of the program file.
  ASSERT_EQ(chdir(dir_.at("Elsewhere").c_str()), 0);
  EXPECT_EQ(run("helper"), 22);  // no program file yet: the current directory
  Text saved = g_command_line.program_file;
  g_command_line.program_file = text_from_chars("Q:\\GAME\\game.vor");
  EXPECT_EQ(run("Helper.exe"), 21);
  // The test owns the text it put in, so it releases that one before it puts the saved one back.
  text_release(g_command_line.program_file);
  g_command_line.program_file = saved;
}

// The cases build on each other: each starts in the directory the one before it left. "cd deeper"
// works only because "CD." stayed in Sub, and a failed change must leave the directory as it was.
TEST_F(ExternalPrograms, DirectoryAndDriveForms) {
  dir_.make("Sub");
  dir_.make("Sub/Deeper");
  struct Case {
    const char* command;
    int32_t result;
    std::string directory;  // afterwards
    bool error;
  } cases[] = {
      {"cd sub", 0, dir_.at("Sub"), false},
      {"CD.", 0, dir_.at("Sub"), false},
      {"cd deeper  ", 0, dir_.at("Sub/Deeper"), false},
      {"cd ..", 0, dir_.at("Sub"), false},
      {"Cd..", 0, dir_.path(), false},
      {"cd\\SUB\\deeper", 0, dir_.at("Sub/Deeper"), false},
      {"cd\t\\", 0, dir_.path(), false},
      {"cd missing", 1, dir_.path(), true},
      {"cd   ", 1, dir_.path(), true},
      {"cd\\sub\\deeper\\..\\..\\missing", 1, dir_.path(), true},
      {"q:", 0, dir_.path(), false},
  };
  for (const Case& c : cases) {
    // The flag stays set after a failing case, so it is cleared to let each case show its own
    // result.
    g_files.error = false;
    EXPECT_EQ(run(c.command), c.result) << c.command;
    EXPECT_EQ(cwd(), c.directory) << c.command;
    EXPECT_EQ(g_files.error, c.error) << c.command;
  }
}

TEST_F(ExternalPrograms, DriveLettersChangeTheCurrentDrive) {
  TempDir other;
  sys::set_drive_root('P', other.path().c_str());
  EXPECT_EQ(run("P:"), 0);
  EXPECT_EQ(cwd(), other.path());
  // A drive change takes effect in this process at once, even when the caller does not ask to
  // wait.
  EXPECT_EQ(run("q:", false), 0);
  EXPECT_EQ(cwd(), dir_.path());
  sys::set_drive_root('P', nullptr);
  // Without a root the drive no longer exists: the command gives 1, sets the error flag and leaves
  // the directory alone.
  EXPECT_EQ(run("P:"), 1);
  EXPECT_TRUE(g_files.error);
  EXPECT_EQ(cwd(), dir_.path());
}

TEST_F(ExternalPrograms, OtherCommandsRunThroughTheShell) {
  // "echo" is a Linux program too, but as an interpreter command it goes to
  // the shell, which does the redirection.
  EXPECT_EQ(run("echo hi > out.txt"), 0);
  EXPECT_EQ(TempDir::read(dir_.at("out.txt")), "hi\n");
  EXPECT_EQ(run("exit 5"), 5);
  // 127 is the shell's own exit code for a command it cannot find; the error flag stays clear, as
  // the check at the end shows.
  EXPECT_EQ(run("no_such_program_anywhere"), 127);
  // A script without a "#!" line cannot be executed directly; the shell
  // runs it.
  std::string plain = dir_.file("plain", "echo fallback > marker.txt\n");
  ASSERT_EQ(chmod(plain.c_str(), 0755), 0);
  EXPECT_EQ(run("./plain"), 0);
  EXPECT_EQ(TempDir::read(dir_.at("marker.txt")), "fallback\n");
  EXPECT_FALSE(g_files.error);
}

TEST_F(ExternalPrograms, WaitedProgramsShareTheStandardStreamsAndNothingElse) {
  int extra = open(dir_.at("extra").c_str(), O_CREAT | O_WRONLY, 0644);  // no close-on-exec
  // A number below 3 would be a standard stream, which the program is meant to inherit.
  ASSERT_GE(extra, 3);
  std::string check = script(
      "check.sh", "test -e /proc/$$/fd/" + std::to_string(extra) + " && echo leaked; echo out\n");
  std::string captured = dir_.at("stdout.txt");
  int saved = dup(STDOUT_FILENO);
  int file = open(captured.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  dup2(file, STDOUT_FILENO);
  close(file);
  int32_t result = run("check.sh");
  // Standard output is put back before the checks, so that a failure message does not end up in
  // the captured file.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(extra);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(TempDir::read(captured), "out\n");
}

TEST_F(ExternalPrograms, ProgramsNotWaitedForAreDetached) {
  std::string out = dir_.at("detached.txt");
  // Inside $(...) the shell's $$ still names the script's own process, so the links read are the
  // script's streams and not the pipe of the substitution. Field 6 of the stat file is the
  // session. The report is written under another name and then renamed, so await cannot see it
  // half written.
  script("report.sh",
         "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); "
         "err=$(readlink /proc/$$/fd/2); session=$(cut -d' ' -f6 /proc/$$/stat)\n"
         "echo \"$in $out $err $session\" > " +
             out + ".part\nmv " + out + ".part " + out + "\n");
  EXPECT_EQ(run("report.sh", false), 0);
  std::string report = await(out);
  // "/dev/null " has 10 characters, so three of them fill the first 30 and the session number
  // starts at position 30.
  ASSERT_EQ(report.substr(0, 30), "/dev/null /dev/null /dev/null ");
  EXPECT_NE(std::stol(report.substr(30)), static_cast<long>(getsid(0)));
  // The intermediate process is collected; the program is not the run-time's
  // child, so nothing is left to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  // ECHILD means that no child is left at all, running or ended; a result of 0 would mean one is
  // still running.
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
