// Runs a piece of a test in a child process, for behaviour that ends or
// resets the whole allocator or the process, so that the test process keeps
// its own state intact.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace fixture {

struct ChildResult {
  int status;
  std::string error_output;
};

// Runs body in a child process with its standard error captured. The child
// ends with 1 when an expectation failed inside it, else 0, unless body ends
// the process itself. Only pipes and the child's own id are used, so any
// number of these run side by side.
template <typename Body>
ChildResult run_in_child(Body body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, "pipe failed"};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) return {-1, "fork failed"};
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[1]);
    alarm(60);  // a hang fails the test instead of stopping the run
    body();
    std::fflush(stdout);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  close(pipe_ends[1]);
  ChildResult result{-1, {}};
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(pipe_ends[0], chunk, sizeof chunk);
    if (n > 0) {
      result.error_output.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_ends[0]);
  while (waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

inline int exit_code(const ChildResult& result) {
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

// Address space the process uses now, in bytes.
inline rlim_t address_space_in_use() {
  unsigned long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace fixture
