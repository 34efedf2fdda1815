// Runs the vorlin binary of this build in a child process, as a user or a
// script would: on a program source built with vorlin-build or on an image
// file, with limits of its own (stack, address space), a bound on its time,
// standard input from bytes and standard output and error captured. A run
// that outlasts its bound is killed and reported as timed out, so a hang
// fails its test instead of stopping the whole run.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../system/temp_dir.h"

namespace test_support {

inline std::string vorlin_binary() { return std::string(VORLIN_BINARY_DIR) + "/src/vorlin"; }
inline std::string builder_binary() {
  return std::string(VORLIN_BINARY_DIR) + "/tools/vorlin-build";
}

// Builds a program source into dir/name.vor; its path, empty on failure.
inline std::string build_program(const TempDir& dir, const std::string& name,
                                 const std::string& source) {
  std::string source_path = dir.file(name + ".vsrc", source);
  std::string image = dir.at(name + ".vor");
  std::string command = builder_binary() + " " + source_path + " -o " + image;
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "failed: " << command;
    return "";
  }
  return image;
}

struct VorlinRun {
  int exit_code = -1;  // -1 when a signal ended the run
  int signal = 0;      // the signal that ended it, 0 for an exit
  bool timed_out = false;
  long peak_rss_kb = 0;   // the child's peak resident memory
  long write_calls = -1;  // write system calls the child made; -1 unknown
  std::string out, err;
};

struct VorlinCall {
  std::vector<std::string> args;  // the words after "vorlin"
  int timeout_seconds = 60;
  // Soft and hard stack limit; 0 keeps the test's own.
  rlim_t stack_limit = 0;
  // Address-space limit; 0 for none.
  rlim_t address_space_limit = 0;
  // Variables set for the child (an empty value unsets the variable).
  std::vector<std::pair<std::string, std::string>> environment;
  std::string input;               // standard input
  bool error_into_output = false;  // standard error goes to standard output, as 2>&1
  // The user (and group) id to run as; only root can change it. 0 keeps
  // the test's own.
  uid_t user = 0;
};

inline VorlinRun run_vorlin(const VorlinCall& call) {
  TempDir streams;
  const std::string in_path = streams.file("in", call.input);
  const std::string out_path = streams.at("out");
  const std::string err_path = streams.at("err");
  const std::string binary = vorlin_binary();
  std::vector<const char*> argv = {binary.c_str()};
  for (const std::string& a : call.args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (!freopen(in_path.c_str(), "r", stdin) || !freopen(out_path.c_str(), "w", stdout) ||
        !freopen(err_path.c_str(), "w", stderr))
      _exit(126);
    if (call.error_into_output) dup2(STDOUT_FILENO, STDERR_FILENO);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : call.environment) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (call.stack_limit) {
      rlimit limit{call.stack_limit, call.stack_limit};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(125);
    }
    if (call.address_space_limit) {
      rlimit limit{call.address_space_limit, call.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    if (call.user && (setgid(call.user) != 0 || setuid(call.user) != 0)) _exit(124);
    execv(binary.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  VorlinRun run;
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return run;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(call.timeout_seconds);
  for (;;) {
    // Ended but not yet collected, so that its counters can still be read.
    siginfo_t info{};
    if (waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child)
      break;
    if (std::chrono::steady_clock::now() > deadline && !run.timed_out) {
      run.timed_out = true;
      kill(child, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream io("/proc/" + std::to_string(child) + "/io");
  for (std::string word; io >> word;)
    if (word == "syscw:") io >> run.write_calls;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.peak_rss_kb = usage.ru_maxrss;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.out = TempDir::read(out_path);
  run.err = TempDir::read(err_path);
  return run;
}

}  // namespace test_support
