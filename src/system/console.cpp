#include "system/console.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/memory.h"
#include "engine/exec.h"
#include "engine/run_loop.h"
#include "system/files.h"
#include "values/utf8_text.h"

using namespace values;
using namespace engine;

namespace sys {

ConsoleState g_console;

namespace {

constexpr int32_t kConsoleOutId = 577;
constexpr int32_t kConsoleInId = 578;
constexpr int32_t kConsoleErrId = 579;

// Bytes read from standard input but not yet delivered: a terminal hands
// over one line per read, a pipe or file as much as it has, so lines are
// cut here.
struct InputBuffer {
  char bytes[kConsoleReadLimit];
  int32_t held = 0;
};
InputBuffer g_input;

// Bytes for standard output not written yet. A program that writes line by
// line to a file or a pipe would otherwise cost a system call per text.
struct OutputBuffer {
  char bytes[kConsoleOutputBuffer];
  int32_t held = 0;
};
OutputBuffer g_output;

int standard_stream(int fd) { return fcntl(fd, F_GETFD) != -1 ? fd : -1; }

void ignore_signal(int) {}

// A reader that has gone away must not end the process: a write to it then
// fails with EPIPE instead. A handler that does nothing serves better than
// ignoring the signal, since programs that the run-time starts get the
// default back (a caught signal does not survive exec, an ignored one does).
// A disposition other than the default is left as it is.
void survive_closed_readers() {
  struct sigaction current;
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction handler = {};
  handler.sa_handler = ignore_signal;
  handler.sa_flags = SA_RESTART;
  sigemptyset(&handler.sa_mask);
  sigaction(SIGPIPE, &handler, nullptr);
}

// Writes all bytes, ignoring failures.
void write_all(int fd, const char* bytes, int32_t n) {
  if (fd < 0) return;
  while (n > 0) {
    ssize_t written = ::write(fd, bytes, static_cast<size_t>(n));
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    n -= static_cast<int32_t>(written);
  }
}

void gather_output(const char* bytes, int32_t n) {
  OutputBuffer& out = g_output;
  if (out.held + n > kConsoleOutputBuffer) console_flush();
  if (n >= kConsoleOutputBuffer) {
    write_all(g_console.output, bytes, n);
    return;
  }
  std::memcpy(out.bytes + out.held, bytes, static_cast<size_t>(n));
  out.held += n;
}

// Length of the next line in the buffer, reading more when it holds no
// complete one: up to and including the line feed, or all the bytes there
// are at the end of the input or at the read limit.
int32_t next_line_length() {
  InputBuffer& in = g_input;
  for (;;) {
    if (auto* end = static_cast<const char*>(std::memchr(in.bytes, '\n', in.held)))
      return static_cast<int32_t>(end - in.bytes) + 1;
    if (in.held == kConsoleReadLimit) break;
    ssize_t n = ::read(g_console.input, in.bytes + in.held, kConsoleReadLimit - in.held);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return in.held;
    in.held += static_cast<int32_t>(n);
  }
  // A full buffer without a line end: cut before a character whose UTF-8
  // sequence is not complete yet, so that it arrives whole with the next read.
  int32_t lead = in.held - 1;
  while (lead > 0 && lead > in.held - 4 && (in.bytes[lead] & 0xC0) == 0x80) --lead;
  auto byte = static_cast<uint8_t>(in.bytes[lead]);
  int32_t sequence = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  return lead > 0 && lead + sequence > in.held ? lead : in.held;
}

uint8_t console_function() { return g_console.mode; }

void write_parameter(int stream) {
  Text text;
  text_init(text);
  engine::run_value(text);
  console_write(stream, text);
  text_release(text);
}

void console_out_command() { write_parameter(g_console.output); }

void console_err_command() { write_parameter(g_console.error); }

void console_in_function(Text& result) {
  Text line = console_read_line();
  text_assign(result, line);
  text_release(line);
}

const engine::Translation kTranslations[] = {
    engine::leaf(kConsoleId, ResultKind::kLogic, console_function),
    engine::params(kConsoleOutId, ResultKind::kCommand, console_out_command,
                   engine::one_child<ResultKind::kText>()),
    engine::params(kConsoleErrId, ResultKind::kCommand, console_err_command,
                   engine::one_child<ResultKind::kText>()),
    engine::leaf(kConsoleInId, ResultKind::kText, console_in_function),
};

}  // namespace

void console_mode_on() {
  ConsoleState& console = g_console;
  console.mode = true;
  if (!console.streams_known) {
    console.input = standard_stream(STDIN_FILENO);
    console.output = standard_stream(STDOUT_FILENO);
    console.error = standard_stream(STDERR_FILENO);
    console.output_buffered = console.output >= 0 && !isatty(console.output);
    console.streams_known = true;
  }
  survive_closed_readers();
  console_show_title();
}

void console_mode_off() {
  console_flush();
  g_console.mode = false;
}

void console_write(int stream, Text text) {
  if (!g_console.mode) return;
  int32_t length;
  char* utf8 = text_to_utf8(text, length);
  if (stream == g_console.output && g_console.output_buffered) {
    gather_output(utf8, length);
  } else {
    // Standard error may be the same file or pipe: what standard output
    // holds goes first.
    console_flush();
    write_all(stream, utf8, length);
  }
  core::mem_free(utf8);
}

void console_flush() {
  OutputBuffer& out = g_output;
  if (out.held == 0) return;
  // The signals whose handler writes the buffer wait until it is written
  // and emptied here, so that no byte goes out twice or not at all.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  write_all(g_console.output, out.bytes, out.held);
  out.held = 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void console_flush_at_signal() {
  const OutputBuffer& out = g_output;
  write_all(g_console.output, out.bytes, out.held);
}

Text console_read_line() {
  if (!g_console.mode || g_console.input < 0) return text_from_chars("", 0);
  // A prompt written before the read is seen before the user answers.
  console_flush();
  InputBuffer& in = g_input;
  int32_t length = next_line_length();
  int32_t kept = length;
  while (kept > 0 && (in.bytes[kept - 1] == '\n' || in.bytes[kept - 1] == '\r')) --kept;
  Text line = text_from_utf8(in.bytes, kept);
  in.held -= length;
  std::memmove(in.bytes, in.bytes + length, static_cast<size_t>(in.held));
  return line;
}

void console_set_title(Text caption) {
  Text old = g_console.title;
  g_console.title = text_copy(caption);
  if (old) text_release(old);
  console_show_title();
}

void console_show_title() {
  if (!g_console.mode || !g_console.title) return;
  if (g_console.output < 0 || !isatty(g_console.output)) return;
  int32_t length;
  char* caption = text_to_utf8(g_console.title, length);
  // Control characters would end the title sequence early.
  for (int32_t i = 0; i < length; ++i)
    if (static_cast<uint8_t>(caption[i]) < 0x20) caption[i] = ' ';
  write_all(g_console.output, "\033]0;", 4);
  write_all(g_console.output, caption, length);
  write_all(g_console.output, "\a", 1);
  core::mem_free(caption);
}

void console_reset() {
  if (g_console.title) text_release(g_console.title);
  g_console = ConsoleState{};
  g_output.held = 0;
}

void register_console_translations() {
  engine::add_translations(kTranslations);
  engine::run_loop_set_hook(engine::RunLoopHook::kFlushConsole, console_flush);
}

}  // namespace sys
