// The two programs as a user runs them: exit codes, messages and files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/image_file.h"
#include "common/media_import.h"

namespace tools::testing {
namespace {

// Drives the built tools through the shell and checks what a user would see: exit codes, printed
// text and written files. The fixture gives each test a directory of its own under /tmp, file()
// writes the inputs there, and run() starts a command and returns its outcome. Steps in a test
// depend on earlier ones, since a dump or a second build reads what the first build wrote. Those
// earlier steps therefore use ASSERT, which ends the test before a missing file can cause
// confusing later failures.
const std::string kTools = std::string(VORLIN_BINARY_DIR) + "/tools/";

struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

// Reads the pipe until it ends before calling pclose, so a command with much output cannot block
// on a full pipe. Status stays -1 when the pipe cannot be opened or the child did not exit
// normally, which no real exit code from 0 to 255 can match.
Outcome run(const std::string& command) {
  Outcome r{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlin-cli-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string file(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // tool opens the file.
    std::ofstream(path) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(CommandLine, BuildReportsSourceFaultsWithFileAndLine) {
  // The value that does not fit its type stands on the third line, hence the 3 in the expected
  // message.
  std::string bad = file("bad.vsrc", "languages en\nglobal\n  real x = yes\n");
  Outcome r = run(kTools + "vorlin-build " + bad + " -o " + dir_ + "/bad.vor");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("bad.vsrc:3: "), std::string::npos) << r.output;
  // A failed build must leave no output file behind.
  EXPECT_NE(access((dir_ + "/bad.vor").c_str(), F_OK), 0);
  // A call without arguments gives 2, unlike the 1 for a source that does not build.
  EXPECT_EQ(run(kTools + "vorlin-build").status, 2);
  EXPECT_EQ(run(kTools + "vorlin-build " + bad + " --magic XYZ").status, 1);
}

TEST_F(CommandLine, BuildDumpAndBuildAgainGiveTheSameFile) {
  std::string src = file("p.vsrc",
                         "languages en\nglobal\n  function main\n  text t = \"hi\"\n"
                         "function main\n  body\n    console_out\n      text t\n");
  // Without -o the image lands beside the source with its ending changed: p.vsrc gives p.vor.
  ASSERT_EQ(run(kTools + "vorlin-build " + src + " --magic REL").status, 0);
  Outcome dumped = run(kTools + "vorlin-dump " + dir_ + "/p.vor -o " + dir_ + "/d.vsrc");
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  EXPECT_EQ(dumped.output, "");  // no notes: the dump is exact
  // No --magic is passed here, and the default is VOR, so the bytes can match only if the dumped
  // source carries REL itself.
  ASSERT_EQ(run(kTools + "vorlin-build " + dir_ + "/d.vsrc -o " + dir_ + "/d.vor").status, 0);
  Bytes a, b;
  std::string error;
  ASSERT_TRUE(read_file(dir_ + "/p.vor", a, error));
  ASSERT_TRUE(read_file(dir_ + "/d.vor", b, error));
  EXPECT_EQ(a, b);
  Outcome sections = run(kTools + "vorlin-dump --sections " + dir_ + "/p.vor");
  EXPECT_EQ(sections.status, 0);
  EXPECT_NE(sections.output.find("magic REL"), std::string::npos) << sections.output;
  EXPECT_NE(sections.output.find("TEXT"), std::string::npos);
}

TEST_F(CommandLine, ExeCopiesTheRunTimeAndCarriesTheImage) {
  // The literal is split because a hex escape takes every hex digit after it: written in one
  // piece, \x7FE would be read as a single character.
  std::string runtime = file("fake-runtime",
                             "\x7F"
                             "ELF not really a program");
  std::string src = file("p.vsrc", "languages en\n");
  // With --exe and no -o the output is the source name without its ending, here p.
  ASSERT_EQ(run(kTools + "vorlin-build " + src + " --exe --runtime " + runtime).status, 0);
  struct stat info;
  ASSERT_EQ(stat((dir_ + "/p").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  Bytes exe, image;
  std::string error;
  ASSERT_TRUE(read_file(dir_ + "/p", exe, error));
  const std::string head =
      "\x7F"
      "ELF not really a program";
  // The run-time's own bytes must open the file unchanged, or the system could not load it as a
  // program.
  EXPECT_EQ(std::string(exe.begin(), exe.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  ASSERT_TRUE(image_in_file(exe, image, error)) << error;
  EXPECT_EQ(std::string(image.begin(), image.begin() + 3), "VOR");
  EXPECT_EQ(run(kTools + "vorlin-dump " + dir_ + "/p").status, 0);
}

// The WAV literal needs its explicit length because it contains zero bytes. The 48 are 12 for the
// RIFF header, 24 for the format chunk, 8 for the data chunk's header, 3 samples and 1 pad byte.
// The RIFF size 0x28 is 40, the length without the first 8 bytes.
TEST_F(CommandLine, DumpWritesMediaFilesThatBuildBack) {
  // 8-bit mono PCM, three samples, and a MIDI header.
  std::string wav(
      "RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x40\x1F\0\0\x01\0\x08\0"
      "data\x03\0\0\0\x80\xC0\x40\0",
      48);
  file("beep.wav", wav);
  file("tune.mid", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14));
  std::string src = file("p.vsrc",
                         "languages en\nglobal\n  sound s = file \"beep.wav\"\n"
                         "  music m = file \"tune.mid\"\n");
  ASSERT_EQ(run(kTools + "vorlin-build " + src).status, 0);
  std::string out = dir_ + "/dump/p.vsrc";
  // Only the folder for the source is made here; the media folder below it is left to the dumper.
  std::system(("mkdir -p " + dir_ + "/dump").c_str());
  Outcome r =
      run(kTools + "vorlin-dump " + dir_ + "/p.vor -o " + out + " --media " + dir_ + "/dump/media");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  Bytes text, a, b;
  std::string error;
  ASSERT_TRUE(read_file(out, text, error));
  // The dumped source names its media relative to its own folder, not by the path given to
  // --media.
  EXPECT_NE(std::string(text.begin(), text.end()).find("file \"media/sound-0.wav\""),
            std::string::npos);
  ASSERT_EQ(run(kTools + "vorlin-build " + out + " -o " + dir_ + "/again.vor").status, 0);
  ASSERT_TRUE(read_file(dir_ + "/p.vor", a, error));
  ASSERT_TRUE(read_file(dir_ + "/again.vor", b, error));
  EXPECT_EQ(a, b);
}

// The real run-time as the carrier: running the executable runs the program.
TEST_F(CommandLine, StandaloneExecutableRunsItsProgram) {
  std::string src = file("seven.vsrc",
                         "languages en\nglobal\n  function main\nfunction main\n"
                         "  oparam\n    return_code\n  body\n    return_code 7\n");
  ASSERT_EQ(
      run(kTools + "vorlin-build " + src + " --exe --runtime " + VORLIN_BINARY_DIR + "/src/vorlin")
          .status,
      0);
  // The offscreen platform lets Qt start without a display. The program's return_code becomes the
  // exit code of the process.
  EXPECT_EQ(run("QT_QPA_PLATFORM=offscreen " + dir_ + "/seven").status, 7);
}

TEST_F(CommandLine, DumpRefusesBadFilesWithOneLine) {
  std::string junk = file("junk.vor", std::string(600, 'x'));
  Outcome r = run(kTools + "vorlin-dump " + junk);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("junk.vor: "), std::string::npos) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1);
  EXPECT_EQ(run(kTools + "vorlin-dump " + dir_ + "/missing.vor").status, 1);
}

}  // namespace
}  // namespace tools::testing
