/*
 * Checks how texts written in console mode reach the standard streams and how input lines come
 * back, including code page conversion, the read limit and buffered output. The fixture points the
 * global g_console at three pipes; a test then writes through console_write or feeds the input
 * pipe and compares what arrives at the other end. g_console and g_language are shared by the
 * whole process, so the fixture resets or restores them around its tests. The final test instead
 * runs a built program in its own process and counts the write calls it makes.
 */
#include "system/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/vorlin_process.h"
#include "values/language.h"

using namespace values;
using namespace sys;

namespace {

std::string str(Text t) { return std::string(text_chars(t), text_length(t)); }

// Console mode on pipes in place of the process's standard streams.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(pipe(out_), 0);
    ASSERT_EQ(pipe(err_), 0);
    // The reading ends must not block, because drain reads until the pipe is empty while the
    // writing end is still open. The input pipe does block, so a test has to feed a line or end
    // the input before it reads in console mode.
    for (int fd : {out_[0], err_[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);
    console_reset();
    // The descriptors are set after console_reset, so the reset cannot undo them.
    g_console.streams_known = true;
    g_console.input = in_[0];
    g_console.output = out_[1];
    g_console.error = err_[1];
    saved_code_page_ = g_language.code_page;
  }

  void TearDown() override {
    console_reset();
    g_language.code_page = saved_code_page_;
    // A test that closes an end itself stores -1 there; otherwise the same number would be closed
    // twice.
    for (int* p : {in_, out_, err_})
      for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) close(p[i]);
  }

  void write_text(int stream, const std::string& bytes) {
    Text t = text_from_chars(bytes.data(), static_cast<int32_t>(bytes.size()));
    console_write(stream, t);
    text_release(t);
  }

  // Takes everything the pipe holds now. On an empty pipe read gives -1, or 0 once the writing end
  // is closed, and both end the loop.
  static std::string drain(int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, n);
    return got;
  }

  void feed(const std::string& bytes) {
    ASSERT_EQ(write(in_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Without this, a read past the last fed byte would wait forever, since the test itself holds
  // the writing end.
  void end_input() {
    close(in_[1]);
    in_[1] = -1;
  }

  std::string read_line() {
    Text t = console_read_line();
    std::string s = str(t);
    text_release(t);
    return s;
  }

  int in_[2], out_[2], err_[2];
  int32_t saved_code_page_ = 1252;
};

TEST_F(ConsoleTest, WritesNothingOutsideConsoleMode) {
  write_text(g_console.output, "abc");
  feed("line\n");
  // The fed line is ignored outside console mode: the read returns an empty text at once, without
  // blocking.
  EXPECT_EQ(read_line(), "");
  console_mode_on();
  console_mode_off();
  EXPECT_FALSE(g_console.mode);
  write_text(g_console.output, "def");
  // One check covers both writes, the one before console mode was ever on and the one after it was
  // turned off.
  EXPECT_EQ(drain(out_[0]), "");
}

TEST_F(ConsoleTest, WritesTextsAsTheyAreWithoutLineEnds) {
  console_mode_on();
  write_text(g_console.output, "abc");
  write_text(g_console.output, "\r\n");
  write_text(g_console.error, "oops");
  EXPECT_EQ(drain(out_[0]), "abc\r\n");
  EXPECT_EQ(drain(err_[0]), "oops");
}

TEST_F(ConsoleTest, ConvertsBetweenTheCodePageAndUtf8) {
  console_mode_on();
  struct Case {
    int32_t code_page;
    std::string text;  // in the code page
    std::string utf8;
  };
  const Case cases[] = {
      {1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {1250, "\xF8\xEDzen\xED", "\xC5\x99\xC3\xADzen\xC3\xAD"},  // řízení
      {1251, "\xCC\xE8\xF0", "\xD0\x9C\xD0\xB8\xD1\x80"},        // Мир
  };
  // The page is changed while the console is in use, so each write and read must go by the value
  // current at that moment. In page 1252, for example, the single byte 80 goes out as E2 82 AC,
  // and the same three bytes fed back become 80 again.
  for (const Case& c : cases) {
    g_language.code_page = c.code_page;
    write_text(g_console.output, c.text);
    EXPECT_EQ(drain(out_[0]), c.utf8) << c.code_page;
    feed(c.utf8 + "\n");
    EXPECT_EQ(read_line(), c.text) << c.code_page;
  }
  // A character the page lacks arrives as "?".
  g_language.code_page = 1252;
  // Three UTF-8 bytes form one character, so they give one question mark and not three.
  feed("\xE6\x97\xA5!\n");
  EXPECT_EQ(read_line(), "?!");
}

TEST_F(ConsoleTest, ReadsOneLineAtATimeWithoutItsLineEnd) {
  console_mode_on();
  feed("ab\r\nsecond\n\nlast");
  end_input();
  EXPECT_EQ(read_line(), "ab");
  EXPECT_EQ(read_line(), "second");
  // An empty line and the end of input both give an empty text; the result alone does not tell
  // them apart.
  EXPECT_EQ(read_line(), "");
  // The last line has no line end and is completed by the closed pipe.
  EXPECT_EQ(read_line(), "last");
  EXPECT_EQ(read_line(), "");  // end of input
}

TEST_F(ConsoleTest, LongLinesArriveInReadsOfAtMost8191Bytes) {
  console_mode_on();
  std::string line(10000, 'x');
  // The pipe takes 64 KiB, so all of it fits before the first read.
  feed(line + "\n");
  EXPECT_EQ(read_line(), std::string(kConsoleReadLimit, 'x'));
  // The remaining 10000 - 8191 = 1809 bytes come with the second read, which also takes the line
  // end.
  EXPECT_EQ(read_line(), std::string(10000 - kConsoleReadLimit, 'x'));
}

TEST_F(ConsoleTest, ACharacterIsNotSplitAtTheReadLimit) {
  console_mode_on();
  g_language.code_page = 1252;
  // The two bytes of é would be the 8191st and 8192nd.
  feed(std::string(kConsoleReadLimit - 1, 'a') + "\xC3\xA9\n");
  // The first read stops one byte short of the limit, at 8190 bytes, and leaves the whole
  // character for the next read, where it becomes the single byte E9.
  EXPECT_EQ(read_line(), std::string(kConsoleReadLimit - 1, 'a'));
  EXPECT_EQ(read_line(), "\xE9");
}

TEST_F(ConsoleTest, WritingToAClosedReaderIsIgnored) {
  console_mode_on();
  // With no reader left, a write to the pipe fails with EPIPE and raises SIGPIPE, whose default
  // action would end the test process.
  close(out_[0]);
  out_[0] = -1;
  write_text(g_console.output, "nobody listens");  // must not end the process
  write_text(g_console.error, "still here");
  EXPECT_EQ(drain(err_[0]), "still here");
}

// Standard output that is a file or a pipe gathers the texts; a terminal
// would get each at once.
TEST_F(ConsoleTest, BufferedOutputGoesOutBeforeReadsAndWritesToStandardError) {
  console_mode_on();
  g_console.output_buffered = true;
  write_text(g_console.output, "name? ");
  EXPECT_EQ(drain(out_[0]), "");
  feed("Ann\n");
  EXPECT_EQ(read_line(), "Ann");
  EXPECT_EQ(drain(out_[0]), "name? ");
  // Standard error on the same pipe, as with 2>&1: the order stays.
  g_console.error = g_console.output;
  write_text(g_console.output, "1");
  // The "1" is still gathered at this point and has to go out before the "2", or the pipe would
  // receive "213".
  write_text(g_console.error, "2");
  write_text(g_console.output, "3");
  console_flush();
  EXPECT_EQ(drain(out_[0]), "123");
  // A signal's handler writes what is gathered.
  write_text(g_console.output, "late");
  // Called directly, without raising a signal, so the test process lives on to look at the pipe.
  console_flush_at_signal();
  EXPECT_EQ(drain(out_[0]), "late");
}

TEST_F(ConsoleTest, BufferedOutputLongerThanTheBufferKeepsItsOrder) {
  console_mode_on();
  g_console.output_buffered = true;
  // Nothing drains the pipe before the end, so the whole text must fit into it; a much larger
  // kConsoleOutputBuffer would make the write block.
  const std::string big(kConsoleOutputBuffer + 100, 'b');
  write_text(g_console.output, "a");
  write_text(g_console.output, big);
  write_text(g_console.output, "c");
  console_flush();
  EXPECT_TRUE(drain(out_[0]) == "a" + big + "c");
}

// A program that writes line after line to a file makes far fewer write
// calls than lines, and the lines arrive complete and in order, also around
// standard error and a program it starts.
TEST(ConsoleOutput, LinesToAFileAreWrittenInLargePiecesInOrder) {
  test_support::TempDir dir;
  const std::string image = test_support::build_program(dir, "lines",
                                                        "languages en\n"
                                                        "function main\n"
                                                        "  body\n"
                                                        "    console\n"
                                                        "    console_out \"first\\n\"\n"
                                                        "    console_err \"error\\n\"\n"
                                                        "    exec_wait \"echo child\"\n"
                                                        "    repeat\n"
                                                        "      repeat_num\n"
                                                        "        20000\n"
                                                        "      while_body\n"
                                                        "        console_out \"line\\n\"\n"
                                                        "    console_out \"last\\n\"\n");
  ASSERT_FALSE(image.empty());
  test_support::VorlinCall call;
  call.args = {"--headless", image};
  call.error_into_output = true;
  const test_support::VorlinRun run = test_support::run_vorlin(call);
  EXPECT_EQ(run.exit_code, 0);
  // The first three lines come from three sources: standard output, standard error and the child.
  // They keep this order only if gathered output is written before each of the other two writes.
  std::string expected = "first\nerror\nchild\n";
  for (int i = 0; i < 20000; ++i) expected += "line\n";
  expected += "last\n";
  EXPECT_EQ(run.out, expected);
  // A negative count would pass the upper limit below without showing anything, so it is ruled out
  // first.
  EXPECT_GE(run.write_calls, 0);
  EXPECT_LT(run.write_calls, 2000);
}

}  // namespace
