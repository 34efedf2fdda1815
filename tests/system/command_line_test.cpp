/*
 * Tests the command line as one Text: command_line_start joins the argument vector into
 * g_command_line.line, and command_line_word splits such a line into words again. Further tests
 * cover the code page of the line, the form of the program path and the conversion of a number to
 * a return code. The functions work on global state, so tests that depend on the code page set it
 * first.
 */
#include "system/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "values/language.h"

using namespace values;
using namespace sys;

namespace {

// Only copies; the Text stays with its owner, which for the fields of g_command_line is not the
// test.
std::string str(Text t) { return std::string(text_chars(t), text_length(t)); }

// Word 0 is the first word of the line. The result is copied before either Text is released.
std::string word(const std::string& line, int32_t n) {
  Text t = text_from_chars(line.data(), static_cast<int32_t>(line.size()));
  Text w = command_line_word(t, n);
  std::string s = str(w);
  text_release(w);
  text_release(t);
  return s;
}

TEST(CommandLineWord, FollowsTheWordRules) {
  struct Case {
    const char* line;
    int32_t n;
    const char* word;
  };
  // Inside quotes a doubled quote stands for one: in the he said cases the first two of the three
  // closing quotes give a quote character and the third ends the word. An index below 0 or past
  // the last word gives an empty word.
  const Case cases[] = {
      {"game \"my level.dat\" x", 0, "game"},
      {"game \"my level.dat\" x", 1, "my level.dat"},
      {"game \"my level.dat\" x", 2, "x"},
      {"game \"my level.dat\" x", 3, ""},
      {"game \"my level.dat\" x", -1, ""},
      {"  \t game\t\tx  ", 1, "x"},  // spaces and tabs separate
      {"a\x01"
       "b",
       1, "b"},                           // so do control characters
      {"a \xE9t\xE9 b", 1, "\xE9t\xE9"},  // top-bit bytes belong to words
      {"say \"he said \"\"hi\"\"\" end", 1, "he said \"hi\""},
      {"say \"he said \"\"hi\"\"\" end", 2, "end"},
      {"a\"b c\"d e", 1, "e"},  // quotes inside a word
      {"a\"b c\"d e", 0, "ab cd"},
      {"x \"open to the end", 1, "open to the end"},
      {"x \"\"", 1, "\""},  // a lone pair gives one quote
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(word(c.line, c.n), c.word) << c.line << " #" << c.n;
}

TEST(CommandLine, ArgumentsComeBackAsTheirWords) {
  // Blanks, quotes at either end, lone quotes and doubled ones all need quoting that the word
  // rules undo exactly.
  const char* argv[] = {"./game one", "plain", "two words", "say \"hi\"", "\"",
                        "\"\"",       "a\"b",  "tab\there", "end\"",      "\"start"};
  const int32_t argc = sizeof argv / sizeof argv[0];
  g_language.code_page = 1252;
  command_line_start(argv, argc, "/");
  // Runs one past the last argument, where the word must be empty.
  for (int32_t i = 0; i <= argc; ++i) {
    Text w = command_line_word(g_command_line.line, i);
    EXPECT_EQ(str(w), i < argc ? argv[i] : "") << i;
    text_release(w);
  }
  // The root directory given as the program file comes back as drive Z:.
  EXPECT_EQ(str(g_command_line.program_file), "Z:\\");
}

TEST(CommandLine, IsInTheCurrentCodePage) {
  const char* argv[] = {"prog", "caf\xC3\xA9", "\xE6\x97\xA5"};
  g_language.code_page = 1252;
  command_line_start(argv, 3, "prog");
  // The two UTF-8 bytes of the accented letter become the single byte E9; the Japanese character
  // does not exist in code page 1252 and becomes a question mark.
  EXPECT_EQ(str(g_command_line.line), "prog caf\xE9 ?");
}

TEST(CommandLine, ProgramFileIsAbsoluteInWindowsForm) {
  const char* argv[] = {"."};
  command_line_start(argv, 1, ".");
  std::string path = str(g_command_line.program_file);
  ASSERT_GE(path.size(), 3u);
  // Any drive letter will do, because it depends on where the test runs.
  EXPECT_TRUE(path[0] >= 'A' && path[0] <= 'Z') << path;
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
}

TEST(ReturnCode, IsRoundedAndLimited) {
  struct Case {
    double value;
    uint32_t code;
  };
  // Halves round up, not to even, so 2.5 gives 3. Negative values and NaN give 0, and values too
  // large stop at UINT32_MAX; 4294967294.6 reaches that limit by rounding alone.
  const Case cases[] = {
      {3.5, 4},
      {2.5, 3},
      {0.49, 0},
      {-2, 0},
      {-0.6, 0},
      {5e12, UINT32_MAX},
      {4294967294.6, UINT32_MAX},
      {NAN, 0},
      {1e300, UINT32_MAX},
      {253, 253},
  };
  for (const Case& c : cases) {
    return_code_set(c.value);
    EXPECT_EQ(g_command_line.return_code, c.code) << c.value;
  }
  // The return code is global, so the last case's 253 would otherwise remain set.
  g_command_line.return_code = 0;
}

}  // namespace
