// Nothing written is lost, however the run ends: bytes still pending in the
// write buffer reach the file when the program ends, when the quit message
// (the main window closed, the tick limit) unwinds it, and when the process
// receives SIGTERM, SIGINT or SIGHUP. Each ending is a child process: a
// forked test process for the signal handler itself, and the run-time on a
// built program for the ways a run ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "system/files.h"
#include "system/paths.h"
#include "temp_dir.h"

using namespace values;
using namespace sys;
using namespace app;

namespace {

TEST(FileEndings, TheSignalHandlerWritesPendingBytesBeforeTheSignalEndsTheProcess) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    test_support::TempDir dir;
    std::string path = dir.at("Pending.bin");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      files_start(nullptr);
      Text name = text_from_chars(path.c_str());
      file_set_write_name(name);
      std::string bytes(1000, 'p');
      file_write_block(bytes.data(), 1000);
      // Written before the signal, still pending when it arrives.
      raise(signal_number);
      _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << signal_number;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal_number);
    }
    EXPECT_EQ(dir.read(path), std::string(1000, 'p')) << signal_number;
  }
}

TEST(FileEndings, ShutdownWritesPendingBytesBeforeTheProcessEnds) {
  test_support::TempDir dir;
  std::string path = dir.at("Shutdown.bin");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Text name = text_from_chars(path.c_str());
    file_set_write_name(name);
    file_write_block("abc", 3);
    shutdown(core::kExitOutOfMemory);  // as the out-of-memory exit does
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 253);
  EXPECT_EQ(dir.read(path), "abc");
}

// The run-time on a program that writes into its write file and then, if
// asked, keeps both files busy (so that the idle countdown never writes the
// bytes) until something ends it.
class RunEndingTest : public ::testing::Test {
 protected:
  static std::string program(bool loop) {
    std::string source =
        "languages en\n"
        "global\n"
        "  real x = 0\n"
        "function main\n"
        "  body\n"
        "    console\n";
    // Setting a name closes both files, so the read file is named first.
    if (loop) source += "    file_read \"Z:\\\\dev\\\\zero\"\n";
    source +=
        "    file_write \"C:\\\\Saves\\\\Game.SAV\"\n"
        "    file_line \"first line\"\n"
        "    file_u32 305419896\n"
        "    file_text0 \"end\"\n";
    if (loop)
      source +=
          "    real x\n"
          "      file_u8\n"
          "    console_out \"ready\\n\"\n"
          "    while\n"
          "      while_cond\n"
          "        true\n"
          "      while_body\n"
          "        file_read_pos 0\n"
          "        real x\n"
          "          file_u8\n";
    return source;
  }
  static std::string expected() {
    return std::string(
        "first line\r\n\x78\x56\x34\x12"
        "end\0",
        20);
  }

  void SetUp() override {
    std::string bin = VORLIN_BINARY_DIR;
    runtime_ = bin + "/src/vorlin";
    builder_ = bin + "/tools/vorlin-build";
    ASSERT_EQ(access(runtime_.c_str(), X_OK), 0) << "build the vorlin target first";
    ASSERT_EQ(access(builder_.c_str(), X_OK), 0) << "build the vorlin-build target first";
    drive_c_ = dir_.make("c");
    dir_.make("c/saves");
    dir_.make("config");
    dir_.make("config/vorlin");
    dir_.file("config/vorlin/vorlin.conf", "[drives]\nC: = " + drive_c_ + "\n");
  }

  // Builds the source and runs it headless with the options; when signal is
  // non-zero, sends it once the program says it is ready, after checking
  // that the file then holds ready_content. Returns the wait status.
  int run(const std::string& source, std::vector<std::string> options, int signal_number,
          const std::string& ready_content = "") {
    std::string source_path = dir_.file("ending.vsrc", source);
    std::string image = dir_.at("ending.vor");
    std::string build = builder_ + " " + source_path + " -o " + image;
    EXPECT_EQ(std::system(build.c_str()), 0) << build;
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      setenv("XDG_CONFIG_HOME", dir_.at("config").c_str(), 1);
      setenv("XDG_DATA_HOME", dir_.at("data").c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      std::vector<const char*> argv = {runtime_.c_str(), "--headless"};
      for (const std::string& o : options) argv.push_back(o.c_str());
      argv.push_back(image.c_str());
      argv.push_back(nullptr);
      execv(runtime_.c_str(), const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(out[1]);
    std::string said;
    char buffer[256];
    ssize_t n;
    while (said.find("ready\n") == std::string::npos &&
           (n = read(out[0], buffer, sizeof buffer)) > 0)
      said.append(buffer, n);
    if (signal_number) {
      EXPECT_NE(said.find("ready\n"), std::string::npos);
      EXPECT_EQ(dir_.read(saved()), ready_content);
      kill(child, signal_number);
    }
    close(out[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return status;
  }

  std::string saved() const { return drive_c_ + "/saves/Game.SAV"; }

  test_support::TempDir dir_;
  std::string runtime_, builder_, drive_c_;
};

TEST_F(RunEndingTest, ProgramEnds) {
  int status = run(program(false), {}, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir_.read(saved()), expected());
}

// Not an ending, but the same harness: relative names start in the
// program's directory whatever directory the process started in, and the
// default root of drive C: is made when it is first used.
TEST_F(RunEndingTest, ProgramDirectoryAndDefaultDriveC) {
  dir_.file("config/vorlin/vorlin.conf", "Language=9\n");
  std::string source =
      "languages en\n"
      "function main\n"
      "  body\n"
      "    file_new \"Beside.txt\"\n"
      "    file_new \"C:\\\\Games\\\\First.txt\"\n";
  int status = run(source, {}, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(access(dir_.at("Beside.txt").c_str(), F_OK), 0);
  EXPECT_EQ(access(dir_.at("data/vorlin/drive_c/Games/First.txt").c_str(), F_OK), 0);
}

// The tick limit posts the quit message exactly as closing the main window
// does: stop_quit unwinds the loop and the run's teardown closes the files.
TEST_F(RunEndingTest, QuitMessageEndsTheRun) {
  int status = run(program(true), {"--max-ticks", "40"}, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir_.read(saved()), expected());
}

TEST_F(RunEndingTest, TerminatedBySignals) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    std::remove(saved().c_str());
    // The bytes are still pending at "ready": only the signal's handler can
    // write them.
    int status = run(program(true), {}, signal_number, "");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(dir_.read(saved()), expected()) << signal_number;
  }
}

// The time tick counts the idle time down: ten ticks after the last access
// the bytes are in the file while the program goes on.
TEST_F(RunEndingTest, IdleTicksWriteWhileTheProgramRuns) {
  std::string source = program(false) +
                       "    wait 1\n"
                       "    console_out \"ready\\n\"\n"
                       "    while\n"
                       "      while_cond\n"
                       "        true\n"
                       "      while_body\n"
                       "        wait 1\n";
  int status = run(source, {}, SIGTERM, expected());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
