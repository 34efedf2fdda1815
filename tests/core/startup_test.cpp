/*
 * Follows the run-time's start from its parts to the whole process. The first tests call the seed,
 * factorial, x87, language and keyboard functions directly; the command line tests then check how
 * arguments, environment variables and an image appended to the executable fill a StartRequest.
 * The Startup tests run the complete entry point, in a forked child or as a built executable, and
 * compare exit code, standard output and standard error. Environment variables and the selected
 * language are shared by the whole process, so most tests change variables through ScopedEnv,
 * which puts them back.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/process_constants.h"
#include "image_fixture.h"
#include "system/language_setting.h"
#include "values/language.h"

namespace {

using fixture::Bytes;

// Sets (or with null unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied, because setenv may invalidate the string that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty optional means the variable did not exist, which differs from an empty value, so it
  // is unset again. Nested scopes unwind in reverse order, each restoring what the one around it
  // had set.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp replaces the six X characters in place, so the name has to be a writable array.
    char name[] = "/tmp/vorlin-startup-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf " + path).c_str()); }
  // Parent directories are created first, so relative may name a nested file. The temporary stream
  // closes at the end of its statement, so the content is on disk before the path is returned.
  std::string write(const std::string& relative, const std::string& content) const {
    std::string file = path + "/" + relative;
    std::system(("mkdir -p $(dirname " + file + ")").c_str());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  std::string write(const std::string& relative, const Bytes& bytes) const {
    return write(relative, std::string(bytes.begin(), bytes.end()));
  }
};

TEST(RandomSeed, FollowsTheTimeFormula) {
  // With the other fields zero only -1331825386 remains, which wraps to 4294967296 - 1331825386 =
  // 2963141910.
  EXPECT_EQ(random_seed(1, 0, 0, 0), 2963141910u);
  // (59 * 2567 + 59 * 137 + 999) * 486875 - 31 * 1331825386, modulo 2^32.
  uint64_t time = 59 * 2567 + 59 * 137 + 999;
  uint32_t expected = static_cast<uint32_t>(time * 486875 - 31ull * 1331825386ull);
  EXPECT_EQ(random_seed(31, 59, 59, 999), expected);
}

TEST(Factorials, RunFromOneToInfinity) {
  build_factorials();
  EXPECT_EQ(g_factorials[0], 1.0);
  EXPECT_EQ(g_factorials[1], 1.0);
  // 20! has enough factors of two to be exact in a double, so plain equality holds; 170! is
  // compared by its ratio instead.
  EXPECT_EQ(g_factorials[20], 2432902008176640000.0);
  EXPECT_NEAR(g_factorials[170] / 7.257415615307994e306, 1.0, 1e-15);
  EXPECT_TRUE(std::isfinite(g_factorials[170]));
  // 170! is about 7.26e306; multiplying by 171 gives about 1.24e309, beyond the largest double of
  // about 1.8e308.
  EXPECT_TRUE(std::isinf(g_factorials[171]) && g_factorials[171] > 0);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(FloatingPointMode, SetsExtendedPrecisionAndNearestKeepingOtherBits) {
  uint16_t saved = x87_control_word();
  // 24-bit precision, rounding up, one exception unmasked (bit 0 clear).
  set_x87_control_word(0x087E);
  set_floating_point_mode();
  EXPECT_EQ(x87_control_word(), 0x037E);
  // The control word belongs to the thread, so later tests would otherwise calculate in the
  // changed mode.
  set_x87_control_word(saved);
}
#endif

TEST(LanguageId, ParsesDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    bool ok;
    int32_t id;
  };
  // Ids span 0 to 65535, in decimal or after 0x, with white space allowed around them. A sign,
  // trailing letters or a prefix without digits make the parse fail, and id is then not examined.
  const Case cases[] = {{"27", true, 27},       {" 0x1B\n", true, 27}, {"0", true, 0},
                        {"65535", true, 65535}, {"65536", false, 0},   {"-5", false, 0},
                        {"", false, 0},         {"5x", false, 0},      {"0x", false, 0}};
  for (const Case& c : cases) {
    int32_t id = 0;
    EXPECT_EQ(parse_language_id(c.text, id), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
}

// Each source holds a different id, so the result tells which one answered: the argument, then
// VORLIN_LANGUAGE, then the user's file, then the system file, and -1 when none has a setting.
TEST(LanguageSetting, SourcesAreConsultedInOrder) {
  TempDir dir;
  std::string system = dir.write("etc/vorlin.conf", "# system\nLanguage=7\n");
  std::string xdg = dir.path + "/xdg";
  // Covers a comment, CR LF line ends, indentation, a lower-case key and spaces around the equals
  // sign; the 5 inside the section must not replace 21.
  dir.write("xdg/vorlin/vorlin.conf", "; user\r\n  language = 21\r\n[drives]\r\nLanguage=5\r\n");
  // Only a Language line before the first section is the setting.
  dir.write("in_section/vorlin/vorlin.conf", "[drives]\nLanguage=21\n");
  dir.write("home/.config/vorlin/vorlin.conf", "Language=5\n");
  std::string home = dir.path + "/home";
  ScopedEnv home_env("HOME", home.c_str());
  {
    ScopedEnv env("VORLIN_LANGUAGE", "27");
    ScopedEnv config("XDG_CONFIG_HOME", xdg.c_str());
    EXPECT_EQ(language_setting("9", system.c_str()), 9);
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 27);
  }
  {
    ScopedEnv env("VORLIN_LANGUAGE", "not a number");  // ignored
    ScopedEnv config("XDG_CONFIG_HOME", xdg.c_str());
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 21);
  }
  ScopedEnv env("VORLIN_LANGUAGE", nullptr);
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);  // ~/.config
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 5);
  }
  {
    // HOME still leads to a file with 5, so getting 7 shows that a set XDG_CONFIG_HOME replaces
    // ~/.config even when it holds no file.
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path + "/nowhere").c_str());
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 7);
    EXPECT_EQ(language_setting(nullptr, (dir.path + "/missing.conf").c_str()), -1);
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path + "/in_section").c_str());
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 7);
  }
}

TEST(LanguageSetting, ZeroOrNoSettingTakesTheLocale) {
  TempDir dir;
  // An empty directory as the configuration home keeps the developer's own settings out of the
  // result.
  ScopedEnv config("XDG_CONFIG_HOME", dir.path.c_str());
  ScopedEnv env("VORLIN_LANGUAGE", nullptr);
  std::string none = dir.path + "/none.conf";
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", "sk_SK.UTF-8");
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  EXPECT_EQ(user_language_id(nullptr, none.c_str()), 27);
  // An explicit 0 asks for the locale just as a missing setting does, so LC_MESSAGES gives Slovak,
  // 27.
  EXPECT_EQ(user_language_id("0", none.c_str()), 27);
  EXPECT_EQ(user_language_id("5", none.c_str()), 5);
  {
    ScopedEnv over("LC_ALL", "pl_PL");
    EXPECT_EQ(user_language_id(nullptr, none.c_str()), 21);
  }
  {
    // An empty LC_MESSAGES counts as unset, so LANG decides and German gives 7.
    ScopedEnv unset("LC_MESSAGES", "");
    EXPECT_EQ(user_language_id(nullptr, none.c_str()), 7);
  }
}

TEST(LanguageSetting, LocaleNamesMapToIdsAndCodePages) {
  struct Case {
    const char* locale;
    const char* name;
    int32_t id;
    int32_t code_page;
  };
  // The id and the code page are looked up separately: lt and ja have no id here, yet keep their
  // own code pages. Locales without a language give an empty name, id 0 and code page 1252.
  const Case cases[] = {
      {"cs_CZ.UTF-8", "cs", 5, 1250},
      {"de_AT@euro", "de", 7, 1252},
      {"pl", "pl", 21, 1250},
      {"sk_SK", "sk", 27, 1250},
      {"en_GB.UTF-8", "en", 9, 1252},
      {"ru_RU", "ru", 25, 1251},
      {"el_GR", "el", 8, 1253},
      {"tr_TR", "tr", 31, 1254},
      {"lt_LT", "lt", 0, 1257},
      {"ja_JP.UTF-8", "ja", 0, 932},
      {"C", "", 0, 1252},
      {"POSIX", "", 0, 1252},
      {"", "", 0, 1252},
  };
  ScopedEnv messages("LC_MESSAGES", nullptr);
  ScopedEnv lang("LANG", nullptr);
  for (const Case& c : cases) {
    ScopedEnv all("LC_ALL", c.locale);
    char name[16];
    locale_language(name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.locale;
    EXPECT_EQ(language_id_of(name), c.id) << c.locale;
    EXPECT_EQ(code_page_of(name), c.code_page) << c.locale;
  }
}

TEST(KeyboardLayout, NamesTriedForALanguage) {
  // The argument is a row of the language table, not a language id.
  select_language(19);  // Slovak, id 27
  KeyboardLayoutNames slovak = activate_keyboard_layout();
  // Each name is eight hexadecimal digits: the language id plus a multiple of 0x400. For id 27
  // (0x1B) the second is 0x1B + 0x400 = 0x41B and the seventh 0x1B + 6 * 0x400 = 0x181B.
  const char* expected[] = {"0000001B", "0000041B", "0000081B", "00000C1B",
                            "0000101B", "0000141B", "0000181B"};
  ASSERT_EQ(slovak.count, 7);
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(slovak.names[i], expected[i]);
  select_language(kEnglishRow);
  KeyboardLayoutNames english = activate_keyboard_layout();
  EXPECT_EQ(english.count, 7);
  EXPECT_STREQ(english.names[0], "00000009");
}

// Builds a null-terminated argv whose pointers lead into the strings of words, so words must
// outlive the result and stay unchanged while it is used.
std::vector<char*> args(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

TEST(CommandLine, OptionsThenProgramThenItsArguments) {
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
  // The program's arguments start at its own name, so the --headless after game.vor is passed on
  // rather than read as an option.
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
  EXPECT_EQ(request.options.max_ticks, -1);
}

TEST(CommandLine, RejectsWhatItDoesNotUnderstand) {
  // A --max-ticks with nothing after it is reported as an unknown option, while one with an
  // unusable value gets a message quoting that value.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"vorlin"}, "no PROGRAM given"},
      {{"vorlin", "--headless"}, "no PROGRAM given"},
      {{"vorlin", "--fast", "p"}, "unknown option --fast"},
      {{"vorlin", "--max-ticks", "-3", "p"}, "--max-ticks needs a number of ticks, not \"-3\""},
      {{"vorlin", "--max-ticks"}, "unknown option --max-ticks"},
      {{"vorlin", "--language", "cs", "p"}, "--language needs a language id, not \"cs\""},
  };
  // The pair is copied, since args needs strings it can modify and the cases are const.
  for (auto [words, expected] : cases) {
    std::vector<char*> argv = args(words);
    StartRequest request;
    EXPECT_FALSE(parse_command_line(static_cast<int>(words.size()), argv.data(), nullptr, request));
    EXPECT_STREQ(request.error.text, expected);
  }
}

// Lays out an executable that carries an image: the file, the image, eight magic bytes, then the
// image's offset and size. The offset is taken before anything is appended, so a 4-byte file gives
// offset 4.
Bytes with_trailer(Bytes file, const Bytes& image) {
  uint32_t offset = static_cast<uint32_t>(file.size());
  fixture::put_bytes(file, image);
  file.insert(file.end(), image::kTrailerMagic, image::kTrailerMagic + 8);
  fixture::put_u32(file, offset);
  fixture::put_u32(file, static_cast<uint32_t>(image.size()));
  return file;
}

TEST(CommandLine, ACarryingExecutableHandsTheProgramEveryArgument) {
  TempDir dir;
  std::string self =
      dir.write("game", with_trailer(Bytes{0x7F, 'E', 'L', 'F'}, fixture::ImageWriter{}.bytes()));
  std::vector<std::string> words{"./game", "--help", "--headless"};
  std::vector<char*> argv = args(words);
  StartRequest request;
  // The third argument is the path of the running executable. Finding an image there turns option
  // parsing off, so --help and --headless stay with the program and program_argv is argv itself.
  ASSERT_TRUE(parse_command_line(3, argv.data(), self.c_str(), request));
  EXPECT_TRUE(request.carried);
  EXPECT_FALSE(request.help);
  EXPECT_FALSE(request.options.headless);
  EXPECT_EQ(request.image_path, self);
  EXPECT_EQ(request.program_argc, 3);
  EXPECT_EQ(request.program_argv, argv.data());
}

TEST(CommandLine, RunOptionsFromTheEnvironmentAlsoReachACarriedProgram) {
  TempDir dir;
  std::string self =
      dir.write("game", with_trailer(Bytes{0x7F, 'E', 'L', 'F'}, fixture::ImageWriter{}.bytes()));
  std::vector<std::string> words{"./game", "x"};
  std::vector<char*> argv = args(words);
  setenv("VORLIN_HEADLESS", "1", 1);
  setenv("VORLIN_MAX_TICKS", "12", 1);
  StartRequest carried;
  ASSERT_TRUE(parse_command_line(2, argv.data(), self.c_str(), carried));
  StartRequest plain;
  // Without an executable path no carried image is looked for, and x is taken as the program.
  ASSERT_TRUE(parse_command_line(2, argv.data(), nullptr, plain));
  setenv("VORLIN_MAX_TICKS", "12x", 1);
  StartRequest malformed;
  ASSERT_TRUE(parse_command_line(2, argv.data(), nullptr, malformed));
  unsetenv("VORLIN_HEADLESS");
  unsetenv("VORLIN_MAX_TICKS");
  EXPECT_TRUE(carried.options.headless);
  EXPECT_EQ(carried.options.max_ticks, 12);
  EXPECT_TRUE(plain.options.headless);
  EXPECT_EQ(plain.options.max_ticks, 12);
  // A malformed value is ignored without failing the parse, leaving the default of -1.
  EXPECT_EQ(malformed.options.max_ticks, -1);
}

// The code is the exit status, or -1 when the child did not exit normally, for example when a
// signal ended it.
struct ChildRun {
  int code;
  std::string out, err;
};

// Reads until end of file or an error and closes fd, so the caller hands over the descriptor.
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
    // _exit ends the child without returning into the test runner, which would otherwise go on
    // running tests in a second process; 99 matches no expected code.
    _exit(99);  // vorlin_main never returns
  }
  // While the parent holds the write end open, reading the pipe would never reach end of file.
  close(pipe_fds[1]);
  ChildRun run;
  // The pipe is drained before waiting: a child blocked on a full pipe could not exit, and waitpid
  // would then never return.
  run.err = read_all(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Parent and child share one file offset, which the child's output has moved forward, so it goes
  // back to the start. Reading uses a duplicate because read_all closes its descriptor and fclose
  // closes the original.
  std::rewind(out);
  run.out = read_all(dup(fileno(out)));
  std::fclose(out);
  return run;
}

TEST(Startup, BadImagesEndWithOneLineAnd251) {
  TempDir dir;
  Bytes good = fixture::ImageWriter{}.bytes();
  Bytes small = good;
  small.resize(499);
  Bytes version = good;
  version[3] = 2;
  fixture::ImageWriter truncated_writer;
  truncated_writer.real(1.0);
  Bytes truncated = truncated_writer.bytes();
  // The REAL section covers bytes 528 to 535, so dropping the last byte leaves its end, 536, past
  // the end of the image.
  truncated.pop_back();
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {dir.write("small.vor", small), "the program image has 499 bytes, fewer than 500"},
      {dir.write("version.vor", version), "not a program image (unknown magic or version)"},
      {dir.write("truncated.vor", truncated),
       "section REAL (8 bytes at 528) extends past the end of the image"},
      {dir.path + "/missing.vor", "cannot open: No such file or directory"},
      {dir.path, "not a regular file"},
  };
  for (const Case& c : cases) {
    ChildRun run = run_vorlin({"vorlin", "--headless", c.file});
    EXPECT_EQ(run.code, 251) << c.file;
    EXPECT_EQ(run.err, "vorlin: " + c.file + ": " + c.message + "\n");
  }
}

TEST(Startup, CommandLineErrorsAndHelp) {
  ChildRun bare = run_vorlin({"vorlin"});
  EXPECT_EQ(bare.code, 251);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the usage text open.
  EXPECT_EQ(bare.err.rfind("vorlin: no PROGRAM given\nusage: vorlin [OPTIONS] PROGRAM", 0), 0u)
      << bare.err;
  ChildRun help = run_vorlin({"vorlin", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--language ID", "--headless", "--max-ticks N", "--help"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(Startup, AWellFormedImageRunsToTheEnd) {
  TempDir dir;
  // The limit of three ticks keeps the run from depending on the empty program ending by itself.
  ChildRun run = run_vorlin({"vorlin", "--headless", "--max-ticks", "3",
                             dir.write("empty.vor", fixture::ImageWriter{}.bytes())});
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
  TempDir dir;
  Bytes bad_image = fixture::ImageWriter{}.bytes();
  // The damaged magic gives a recognisable error, which can appear only if the executable found
  // and opened its appended image.
  bad_image[0] = 'X';
  std::string game = dir.write("game", with_trailer(runtime, bad_image));
  chmod(game.c_str(), 0755);
  // "--help" belongs to the program: the run-time does not answer it, and the
  // error names the executable.
  std::string command = game + " --help 2>" + dir.path + "/err >" + dir.path + "/out";
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 251);
  std::ifstream err_file(dir.path + "/err");
  std::string err((std::istreambuf_iterator<char>(err_file)), std::istreambuf_iterator<char>());
  // The message holds the resolved path, which differs from game if the temporary directory is
  // reached through a symbolic link.
  char real[PATH_MAX];
  ASSERT_TRUE(realpath(game.c_str(), real));
  EXPECT_EQ(err,
            std::string("vorlin: ") + real + ": not a program image (unknown magic or version)\n");
  std::ifstream out_file(dir.path + "/out");
  // An empty output file confirms that no help text was printed.
  EXPECT_EQ(out_file.peek(), std::ifstream::traits_type::eof());
}

}  // namespace
