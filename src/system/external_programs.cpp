#include "system/external_programs.h"

#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "engine/exec.h"
#include "system/command_line.h"
#include "system/console.h"
#include "system/files.h"
#include "system/paths.h"
#include "values/utf8_text.h"

using namespace values;
using namespace engine;

namespace sys {

namespace {

constexpr int32_t kExecId = 582;
constexpr int32_t kExecWaitId = 583;

// The descriptor on which a child reports a failed exec to the run-time.
constexpr int kReportFd = 3;

bool blank(char c) { return c == ' ' || c == '\t'; }

// ---- Directory forms --------------------------------------------------

// The drive form "X:" and the "cd" form; true when t is one of them, with
// the result in result.
bool directory_form(const char* t, int32_t n, int32_t& result) {
  const char* directory = nullptr;
  int32_t length = 0;
  if (n == 2 && t[1] == ':') {
    directory = t;
    length = 2;
  } else if (n > 2 && (t[0] == 'c' || t[0] == 'C') && (t[1] == 'd' || t[1] == 'D') &&
             (blank(t[2]) || t[2] == '.' || t[2] == '\\')) {
    int32_t start = 2, end = n;
    while (start < end && static_cast<uint8_t>(t[start]) <= 32) ++start;
    while (end > start && static_cast<uint8_t>(t[end - 1]) <= 32) --end;
    directory = t + start;
    length = end - start;
  } else {
    return false;
  }
  bool changed = length > 0 && set_current_directory(directory, length);
  if (!changed) g_files.error = true;
  result = changed ? 0 : kExecNotStarted;
  return true;
}

// ---- Finding programs ----------------------------------------------------

bool executable(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

bool has_directory(const char* name, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') return true;
  return false;
}

// An executable entry of the Linux directory dir named name (case
// ignored), its full path into out.
bool find_in(const char* dir, int32_t dir_n, const char* name, int32_t n, char* out, int32_t room) {
  if (dir_n <= 0 || dir_n + 2 > room) return false;
  std::memcpy(out, dir, static_cast<size_t>(dir_n));
  out[dir_n] = 0;  // find_entry wants the directory terminated
  char entry[kPathRoom];
  if (!path_find_entry(out, name, n, entry, sizeof entry)) return false;
  int32_t length = dir_n;
  if (out[length - 1] != '/') out[length++] = '/';
  int32_t entry_n = static_cast<int32_t>(std::strlen(entry));
  if (length + entry_n + 1 > room) return false;
  std::memcpy(out + length, entry, static_cast<size_t>(entry_n) + 1);
  return executable(out);
}

// The directory part of the program's own file, as a Linux path.
int32_t program_directory(char* out, int32_t room) {
  Text file = g_command_line.program_file;
  if (!file || !path_to_linux(file, out, room)) return 0;
  const char* slash = std::strrchr(out, '/');
  return slash ? static_cast<int32_t>(slash - out) + (slash == out) : 0;
}

// One spelling of a program name (UTF-8): a path through the path mapping,
// a bare name in the program's directory, the current directory and PATH.
bool find_spelling(const char* name, int32_t n, char* out, int32_t room) {
  if (n <= 0) return false;
  if (has_directory(name, n)) {
    Text windows = text_from_utf8(name, n);
    bool found = path_to_linux(windows, out, room) && executable(out);
    text_release(windows);
    // A Linux path that the mapping places elsewhere (the current drive
    // need not be the file system's root) still names its file.
    if (!found && name[0] == '/' && n < room) {
      std::memcpy(out, name, static_cast<size_t>(n));
      out[n] = 0;
      found = executable(out);
    }
    return found;
  }
  char dir[kPathRoom];
  int32_t dir_n = program_directory(dir, sizeof dir);
  if (find_in(dir, dir_n, name, n, out, room)) return true;
  if (getcwd(dir, sizeof dir) &&
      find_in(dir, static_cast<int32_t>(std::strlen(dir)), name, n, out, room))
    return true;
  const char* path = std::getenv("PATH");
  if (!path) path = "/usr/local/bin:/usr/bin:/bin";
  for (const char* p = path;;) {
    const char* end = std::strchr(p, ':');
    int32_t length = end ? static_cast<int32_t>(end - p) : static_cast<int32_t>(std::strlen(p));
    if (length > 0 && length < kPathRoom && find_in(p, length, name, n, out, room)) return true;
    if (!end) return false;
    p = end + 1;
  }
}

bool ends_in_exe(const char* name, int32_t n) {
  return n > 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'e' &&
         (name[n - 2] | 0x20) == 'x' && (name[n - 1] | 0x20) == 'e';
}

bool find_program(const char* name, int32_t n, char* out, int32_t room) {
  return find_spelling(name, n, out, room) ||
         (ends_in_exe(name, n) && find_spelling(name, n - 4, out, room));
}

// The commands of the Windows command interpreter. On Windows they are
// never programs, so a command starting with one always reached the
// interpreter, with its redirections and pipes; some have namesakes among
// Linux programs ("echo", "dir"), which must not take the text past the
// shell.
constexpr const char* kInterpreterCommands[] = {
    "assoc", "break",  "call",  "chdir",    "cls",      "color",  "copy",  "date",  "del",
    "dir",   "echo",   "erase", "exit",     "for",      "ftype",  "goto",  "if",    "md",
    "mkdir", "move",   "path",  "pause",    "popd",     "prompt", "pushd", "rd",    "rem",
    "ren",   "rename", "rmdir", "set",      "shift",    "start",  "time",  "title", "type",
    "ver",   "verify", "vol",   "endlocal", "setlocal", "mklink"};

// True when the command starts with the name of an interpreter command,
// ended as the interpreter ends it.
bool interpreter_command(const char* command, int32_t n) {
  int32_t length = 0;
  while (length < n && ((command[length] | 0x20) >= 'a' && (command[length] | 0x20) <= 'z'))
    ++length;
  if (length < n && !blank(command[length]) && !std::strchr("./(", command[length])) return false;
  for (const char* name : kInterpreterCommands)
    if (static_cast<int32_t>(std::strlen(name)) == length &&
        strncasecmp(name, command, length) == 0)
      return true;
  return false;
}

// Splits off the program name of a command (UTF-8) and finds its file:
// out receives the Linux path, rest the offset of the arguments.
bool find_command_program(const char* command, int32_t n, char* out, int32_t room, int32_t& rest) {
  if (command[0] == '"') {
    const char* close = static_cast<const char*>(std::memchr(command + 1, '"', n - 1));
    int32_t end = close ? static_cast<int32_t>(close - command) : n;
    rest = close ? end + 1 : n;
    return find_program(command + 1, end - 1, out, room);
  }
  // An unquoted path with spaces is tried up to each space in turn.
  for (int32_t end = 0; end <= n; ++end) {
    if (end < n && !blank(command[end])) continue;
    if (end > 0 && !blank(command[end - 1])) {
      if (find_program(command, end, out, room)) {
        rest = end;
        return true;
      }
      if (!has_directory(command, end)) return false;
    }
  }
  return false;
}

// ---- Starting processes ----------------------------------------------------

// In the child between fork and exec only async-signal-safe calls are
// allowed (the run-time's libraries may run threads of their own).
[[noreturn]] void exec_child(const char* path, char* const argv[], const bool keep[3], int null_fd,
                             int report, int open_limit) {
  // The report pipe and /dev/null first move above the standard
  // descriptors, where the numbers 0 to 3 cannot collide with them.
  int high_report = fcntl(report, F_DUPFD_CLOEXEC, 10);
  int high_null = null_fd >= 0 ? fcntl(null_fd, F_DUPFD, 10) : -1;
  for (int fd = 0; fd < 3; ++fd) {
    if (keep[fd]) {
      fcntl(fd, F_SETFD, 0);
    } else if (high_null >= 0) {
      dup2(high_null, fd);
    } else {
      close(fd);
    }
  }
  dup2(high_report, kReportFd);
  fcntl(kReportFd, F_SETFD, FD_CLOEXEC);
  if (close_range(kReportFd + 1, ~0U, 0) != 0)
    for (int fd = kReportFd + 1; fd < open_limit; ++fd) close(fd);

  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  execve(path, argv, environ);
  int error = errno;
  ssize_t ignored = write(kReportFd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

int open_limit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > 65536)
    return 65536;
  return static_cast<int>(limit.rlim_cur);
}

void wait_for_exit(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      status = 0;
      return;
    }
}

// Starts the program at path. A detached program runs in a session of its
// own, as the child of a short-lived intermediate process, so that the
// system rather than the run-time collects it. False when it could not be
// started (the exec failing included).
bool start_process(const char* path, char* const argv[], bool detached, pid_t& pid) {
  bool keep[3];
  for (int fd = 0; fd < 3; ++fd) keep[fd] = !detached && fcntl(fd, F_GETFD) != -1;
  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    if (null_fd >= 0) close(null_fd);
    return false;
  }
  int limit = open_limit();
  // Signals stay blocked from the fork to the exec, so that no handler of
  // the run-time (the one that writes pending file bytes, say) runs in a
  // copy of it.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pid_t child = fork();
  if (child == 0) {
    if (detached) {
      setsid();
      pid_t grandchild = fork();
      if (grandchild < 0) {
        int error = errno;
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
      }
      if (grandchild > 0) _exit(0);
    }
    exec_child(path, argv, keep, null_fd, report[1], limit);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (null_fd >= 0) close(null_fd);
  int error = 0;
  ssize_t n = -1;
  if (child > 0) {
    do {
      n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
  }
  close(report[0]);
  if (child < 0) return false;
  bool started = n != static_cast<ssize_t>(sizeof error);
  if (detached || !started) {
    int status;
    wait_for_exit(child, status);
  }
  pid = child;
  return started;
}

int32_t exit_code(pid_t pid) {
  int status;
  wait_for_exit(pid, status);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

// Starts argv[0] ... at path and, when waiting, takes its exit code.
bool run_process(const char* path, char* const argv[], bool wait, int32_t& result) {
  pid_t pid;
  if (!start_process(path, argv, !wait, pid)) return false;
  result = wait ? exit_code(pid) : 0;
  return true;
}

// The command (UTF-8) as a program with its arguments; false when its first
// word names no program or the program does not start.
bool run_program(const char* command, int32_t n, bool wait, int32_t& result) {
  char path[kPathRoom];
  int32_t rest;
  if (interpreter_command(command, n)) return false;
  if (!find_command_program(command, n, path, sizeof path, rest)) return false;
  CommandWords words = command_split(command + rest, n - rest);
  char** argv = static_cast<char**>(core::mem_allocate((words.count + 2) * sizeof(char*)));
  // The program's name as Linux programs expect it: the path when one was
  // given, else the name it was found by.
  const char* slash = std::strrchr(path, '/');
  argv[0] = has_directory(command, rest) || !slash ? path : const_cast<char*>(slash + 1);
  for (int32_t i = 0; i <= words.count; ++i) argv[i + 1] = words.words[i];
  bool started = run_process(path, argv, wait, result);
  core::mem_free(argv);
  command_words_release(words);
  return started;
}

bool run_shell(char* command, bool wait, int32_t& result) {
  static char shell[] = "/bin/sh";
  static char option[] = "-c";
  char* argv[] = {shell, option, command, nullptr};
  return run_process(shell, argv, wait, result);
}

int32_t run_parameter(bool wait) {
  Text command;
  text_init(command);
  engine::run_value(command);
  int32_t result = external_run(command, wait);
  text_release(command);
  return result;
}

void exec_command() { run_parameter(false); }
void exec_wait_command() { run_parameter(true); }
long double exec_wait_function() { return run_parameter(true); }

const engine::Translation kTranslations[] = {
    engine::params(kExecId, ResultKind::kCommand, exec_command,
                   engine::one_child<ResultKind::kText>()),
    engine::params(kExecWaitId, ResultKind::kCommand, exec_wait_command,
                   engine::one_child<ResultKind::kText>()),
    engine::params(kExecWaitId, ResultKind::kNumber, exec_wait_function,
                   engine::one_child<ResultKind::kText>()),
};

}  // namespace

int32_t external_run(Text command, bool wait) {
  // The program may write to the same streams; what the run-time's program
  // wrote before comes first.
  console_flush();
  const char* t = text_chars(command);
  int32_t n = text_length(command);
  while (n > 0 && *t == ' ') ++t, --n;
  int32_t result = 0;
  if (n > 0 && !directory_form(t, n, result)) {
    Text trimmed = text_from_chars(t, n);
    int32_t length;
    char* utf8 = text_to_utf8(trimmed, length);
    text_release(trimmed);
    if (!run_program(utf8, length, wait, result) && !run_shell(utf8, wait, result)) {
      g_files.error = true;
      result = kExecNotStarted;
    }
    core::mem_free(utf8);
  }
  console_show_title();
  return result;
}

CommandWords command_split(const char* chars, int32_t n) {
  CommandWords split;
  // Every argument takes at least one character and a separator, and gives
  // at most as many bytes as it takes, plus its terminator.
  split.bytes = static_cast<char*>(core::mem_allocate(n + 1));
  split.words = static_cast<char**>(core::mem_allocate((n / 2 + 2) * sizeof(char*)));
  char* out = split.bytes;
  int32_t i = 0;
  for (;;) {
    while (i < n && blank(chars[i])) ++i;
    if (i == n) break;
    split.words[split.count++] = out;
    bool quoted = false;
    while (i < n && (quoted || !blank(chars[i]))) {
      char c = chars[i];
      if (c == '\\') {
        int32_t end = i;
        while (end < n && chars[end] == '\\') ++end;
        int32_t backslashes = end - i;
        bool before_quote = end < n && chars[end] == '"';
        for (int32_t k = before_quote ? backslashes / 2 : backslashes; k > 0; --k) *out++ = '\\';
        i = end;
        if (before_quote && backslashes % 2 == 1) {
          *out++ = '"';
          ++i;
        }
      } else if (c == '"') {
        if (quoted && i + 1 < n && chars[i + 1] == '"') {
          *out++ = '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        *out++ = c;
        ++i;
      }
    }
    *out++ = 0;
  }
  split.words[split.count] = nullptr;
  return split;
}

void command_words_release(CommandWords& words) {
  core::mem_free(words.bytes);
  core::mem_free(words.words);
  words = CommandWords{};
}

void register_external_program_translations() { engine::add_translations(kTranslations); }

}  // namespace sys
