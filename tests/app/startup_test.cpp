/*
 * Follows start-up from the command line to the exit status of the process. The parsing tests call
 * parse_command_line directly and look at the StartRequest it fills. The Startup tests need a
 * separate process, because vorlin_main ends the one it runs in, and they compare its exit status
 * and output. Programs carried by an executable are made with with_trailer, which appends an image
 * and the trailer that locates it. args() lends pointers into a vector of words, so those words
 * must outlive every use of the argument list.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/image_fixture.h"
#include "support/vorlin_process.h"
#include "system/temp_dir.h"
#include "values/language.h"

using namespace values;
using namespace app;

namespace {

using fixture::Bytes;

TEST(KeyboardLayout, NamesTriedForALanguage) {
  select_language(19);  // Slovak, id 27
  KeyboardLayoutNames slovak = activate_keyboard_layout();
  // The names are eight hexadecimal digits. The first is the language id alone (27 is 0x1B), and
  // the others add 1 to 6 times 0x400, from 0x41B to 0x181B.
  const char* expected[] = {"0000001B", "0000041B", "0000081B", "00000C1B",
                            "0000101B", "0000141B", "0000181B"};
  ASSERT_EQ(slovak.count, 7);
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(slovak.names[i], expected[i]);
  select_language(kEnglishRow);
  KeyboardLayoutNames english = activate_keyboard_layout();
  EXPECT_EQ(english.count, 7);
  EXPECT_STREQ(english.names[0], "00000009");
}

// Makes an argv over the words without copying them. Changing the vector afterwards can leave the
// pointers dangling. The closing null follows the convention for argv and is not part of the count
// passed along with it.
std::vector<char*> args(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

TEST(CommandLine, OptionsThenProgramThenItsArguments) {
  // Covers both ways to give a value, as the next word and after an equals sign. The second
  // --headless comes after the program and so belongs to it.
  std::vector<std::string> words{"vorlin",        "--headless", "--max-ticks", "40",
                                 "--language=27", "game.vor",   "--headless",  "x"};
  std::vector<char*> argv = args(words);
  StartRequest request;
  ASSERT_TRUE(parse_command_line(static_cast<int>(words.size()), argv.data(), nullptr, request))
      << request.error.text;
  EXPECT_STREQ(request.image_path, "game.vor");
  EXPECT_FALSE(request.carried);
  EXPECT_TRUE(request.options.headless);
  EXPECT_EQ(request.options.max_ticks, 40);
  EXPECT_STREQ(request.language, "27");
  // The program's arguments start with its own name: game.vor, --headless and x make 3.
  ASSERT_EQ(request.program_argc, 3);
  EXPECT_STREQ(request.program_argv[0], "game.vor");
  EXPECT_STREQ(request.program_argv[1], "--headless");
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  std::vector<std::string> words{"vorlin", "--", "--help"};
  std::vector<char*> argv = args(words);
  StartRequest request;
  ASSERT_TRUE(parse_command_line(3, argv.data(), nullptr, request));
  EXPECT_FALSE(request.help);
  EXPECT_STREQ(request.image_path, "--help");
  // -1 is what max_ticks holds when no limit was given.
  EXPECT_EQ(request.options.max_ticks, -1);
}

TEST(CommandLine, RejectsWhatItDoesNotUnderstand) {
  // A value that is absent and one that is unsuitable get different messages: "--max-ticks" at the
  // end has nothing to quote, while "--max-ticks=" quotes an empty value. "-3" is taken as the
  // value despite its dash.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"vorlin"}, "no PROGRAM given"},
      {{"vorlin", "--headless"}, "no PROGRAM given"},
      {{"vorlin", "--fast", "p"}, "unknown option --fast"},
      {{"vorlin", "--max-ticks", "-3", "p"}, "--max-ticks needs a number of ticks, not \"-3\""},
      {{"vorlin", "--max-ticks"}, "--max-ticks needs a number of ticks"},
      {{"vorlin", "--max-ticks="}, "--max-ticks needs a number of ticks, not \"\""},
      {{"vorlin", "--language", "cs", "p"}, "--language needs a language id, not \"cs\""},
      {{"vorlin", "--headless", "--language"}, "--language needs a language id"},
      {{"vorlin", "--input"}, "--input needs an input file"},
      {{"vorlin", "--window"}, "--window needs WIDTHxHEIGHT in pixels"},
      {{"vorlin", "--screenshot"}, "--screenshot needs a file name"},
      {{"vorlin", "--audio-out"}, "--audio-out needs a file name"},
  };
  // The pair is copied, not bound by reference, because args() needs strings it can point into as
  // writable.
  for (auto [words, expected] : cases) {
    std::vector<char*> argv = args(words);
    StartRequest request;
    EXPECT_FALSE(parse_command_line(static_cast<int>(words.size()), argv.data(), nullptr, request));
    EXPECT_STREQ(request.error.text, expected);
  }
}

// Lays out the file, the image, 8 bytes of magic, then the image's offset and size as 32-bit
// values. For a 4-byte file the offset is 4.
Bytes with_trailer(Bytes file, const Bytes& image) {
  // Has to be taken before the image is appended, while the size of the file is still the image's
  // offset.
  uint32_t offset = static_cast<uint32_t>(file.size());
  fixture::put_bytes(file, image);
  file.insert(file.end(), core::kTrailerMagic, core::kTrailerMagic + 8);
  fixture::put_u32(file, offset);
  fixture::put_u32(file, static_cast<uint32_t>(image.size()));
  return file;
}

TEST(CommandLine, ACarryingExecutableHandsTheProgramEveryArgument) {
  test_support::TempDir dir;
  // Four bytes are enough to stand for the executable, since parsing looks for the image at the
  // end and does not run the file.
  std::string self =
      dir.file("game", with_trailer(Bytes{0x7F, 'E', 'L', 'F'}, fixture::ImageWriter{}.bytes()));
  std::vector<std::string> words{"./game", "--help", "--headless"};
  std::vector<char*> argv = args(words);
  StartRequest request;
  ASSERT_TRUE(parse_command_line(3, argv.data(), self.c_str(), request));
  EXPECT_TRUE(request.carried);
  // With a carried image no argument is read as an option of the run-time; --help and --headless
  // are left to the program.
  EXPECT_FALSE(request.help);
  EXPECT_FALSE(request.options.headless);
  EXPECT_EQ(request.image_path, self);
  EXPECT_EQ(request.program_argc, 3);
  // The argument list is passed on as it came, the same pointer with argv[0] included.
  EXPECT_EQ(request.program_argv, argv.data());
}

TEST(CommandLine, RunOptionsFromTheEnvironmentAlsoReachACarriedProgram) {
  test_support::TempDir dir;
  std::string self =
      dir.file("game", with_trailer(Bytes{0x7F, 'E', 'L', 'F'}, fixture::ImageWriter{}.bytes()));
  std::vector<std::string> words{"./game", "x"};
  std::vector<char*> argv = args(words);
  setenv("VORLIN_HEADLESS", "1", 1);
  setenv("VORLIN_MAX_TICKS", "12", 1);
  StartRequest carried;
  ASSERT_TRUE(parse_command_line(2, argv.data(), self.c_str(), carried));
  StartRequest plain;
  ASSERT_TRUE(parse_command_line(2, argv.data(), nullptr, plain));
  // A malformed number in the environment is no error, unlike one on the command line: parsing
  // succeeds and the limit stays at -1.
  setenv("VORLIN_MAX_TICKS", "12x", 1);
  StartRequest malformed;
  ASSERT_TRUE(parse_command_line(2, argv.data(), nullptr, malformed));
  // Child processes inherit the environment, so variables left set would change the runs started
  // by later tests.
  unsetenv("VORLIN_HEADLESS");
  unsetenv("VORLIN_MAX_TICKS");
  EXPECT_TRUE(carried.options.headless);
  EXPECT_EQ(carried.options.max_ticks, 12);
  EXPECT_TRUE(plain.options.headless);
  EXPECT_EQ(plain.options.max_ticks, 12);
  EXPECT_EQ(malformed.options.max_ticks, -1);
}

// code is the exit status, or -1 when the child did not exit normally, for instance when a signal
// ended it.
struct ChildRun {
  int code;
  std::string out, err;
};

// Reads until end of file or an error and then closes fd, so the caller must pass a descriptor it
// can give up.
std::string read_all(int fd) {
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// Runs vorlin_main in a child process: its exit status, standard output
// (into a file, so that the child never blocks) and standard error.
ChildRun run_vorlin(std::vector<std::string> words) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  FILE* out = std::tmpfile();
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_fds[1], 2);
    dup2(fileno(out), 1);
    close(pipe_fds[0]);
    std::vector<char*> argv = args(words);
    vorlin_main(static_cast<int>(words.size()), argv.data());
    _exit(99);  // vorlin_main never returns
  }
  // The parent's copy of the write end must be closed, or read_all would never see the end of the
  // pipe.
  close(pipe_fds[1]);
  ChildRun run;
  // Read before waiting: a child that filled the pipe would block, and waitpid would then never
  // return.
  run.err = read_all(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Parent and child share one file position, which the child's output has moved to the end.
  std::rewind(out);
  // read_all closes what it is given, so it gets a duplicate and fclose can still close the
  // original.
  run.out = read_all(dup(fileno(out)));
  std::fclose(out);
  return run;
}

TEST(Startup, BadImagesEndWithOneLineAnd251) {
  test_support::TempDir dir;
  Bytes good = fixture::ImageWriter{}.bytes();
  Bytes small = good;
  // One byte below the smallest size accepted, 500.
  small.resize(499);
  Bytes version = good;
  version[3] = 2;
  fixture::ImageWriter truncated_writer;
  truncated_writer.real(1.0);
  Bytes truncated = truncated_writer.bytes();
  // The REAL section is the last in the image, 8 bytes at 528. Dropping one byte leaves 535,
  // enough to pass the minimum size but one short of the section's end at 536.
  truncated.pop_back();
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {dir.file("small.vor", small), "the program image has 499 bytes, fewer than 500"},
      {dir.file("version.vor", version), "not a program image (unknown magic or version)"},
      {dir.file("truncated.vor", truncated),
       "section REAL (8 bytes at 528) extends past the end of the image"},
      {dir.path() + "/missing.vor", "cannot open: No such file or directory"},
      {dir.path(), "not a regular file"},
  };
  for (const Case& c : cases) {
    ChildRun run = run_vorlin({"vorlin", "--headless", c.file});
    EXPECT_EQ(run.code, 251) << c.file;
    EXPECT_EQ(run.err, "vorlin: " + c.file + ": " + c.message + "\n");
  }
}

// A named pipe given as the image would block opening it until a writer
// came; it is refused at once like a directory.
TEST(Startup, AFifoIsRefusedWithoutWaitingForAWriter) {
  test_support::TempDir dir;
  const std::string fifo = dir.at("pipe.vor");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  test_support::VorlinCall call;
  call.args = {"--headless", fifo};
  call.timeout_seconds = 20;
  const test_support::VorlinRun run = test_support::run_vorlin(call);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 251);
  EXPECT_EQ(run.err, "vorlin: " + fifo + ": not a regular file\n");
}

TEST(Startup, CommandLineErrorsAndHelp) {
  ChildRun bare = run_vorlin({"vorlin"});
  EXPECT_EQ(bare.code, 251);
  // rfind with position 0 can match only at the start, so this checks the beginning of the output
  // and leaves the rest of the usage text open.
  EXPECT_EQ(bare.err.rfind("vorlin: no PROGRAM given\nusage: vorlin [OPTIONS] PROGRAM", 0), 0u)
      << bare.err;
  ChildRun help = run_vorlin({"vorlin", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--language ID", "--headless", "--max-ticks N", "--help"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(Startup, AWellFormedImageRunsToTheEnd) {
  test_support::TempDir dir;
  // The tick limit keeps the run short whatever the empty program does.
  ChildRun run = run_vorlin({"vorlin", "--headless", "--max-ticks", "3",
                             dir.file("empty.vor", fixture::ImageWriter{}.bytes())});
  EXPECT_EQ(run.code, 0) << run.err;
}

// The vorlin binary of this build with an image appended, run as a program
// of its own.
TEST(Startup, BuiltExecutableRunsItsOwnImage) {
  std::string vorlin = std::string(VORLIN_BINARY_DIR) + "/src/vorlin";
  struct stat info;
  if (stat(vorlin.c_str(), &info) != 0) GTEST_SKIP() << "needs the vorlin binary: " << vorlin;
  std::ifstream in(vorlin, std::ios::binary);
  Bytes runtime((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test_support::TempDir dir;
  Bytes bad_image = fixture::ImageWriter{}.bytes();
  // A damaged first byte makes the run end at the image check, with a message that shows the
  // appended image was found and read.
  bad_image[0] = 'X';
  std::string game = dir.file("game", with_trailer(runtime, bad_image));
  chmod(game.c_str(), 0755);
  // "--help" belongs to the program: the run-time does not answer it, and the
  // error names the executable.
  std::string command = game + " --help 2>" + dir.path() + "/err >" + dir.path() + "/out";
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 251);
  std::ifstream err_file(dir.path() + "/err");
  std::string err((std::istreambuf_iterator<char>(err_file)), std::istreambuf_iterator<char>());
  // The message gives the resolved path of the executable, which differs from game if the
  // temporary directory is reached through a symbolic link.
  char real[PATH_MAX];
  ASSERT_TRUE(realpath(game.c_str(), real));
  EXPECT_EQ(err,
            std::string("vorlin: ") + real + ": not a program image (unknown magic or version)\n");
  std::ifstream out_file(dir.path() + "/out");
  // An empty output file shows that the run-time printed no help of its own.
  EXPECT_EQ(out_file.peek(), std::ifstream::traits_type::eof());
}

}  // namespace
