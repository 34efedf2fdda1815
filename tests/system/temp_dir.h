// A temporary directory tree for file tests, removed with everything in it
// at the end; the process's current directory, which tests may change, is
// restored first.
#pragma once

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

class TempDir {
 public:
  TempDir() {
    char saved[PATH_MAX];
    if (getcwd(saved, sizeof saved)) saved_cwd_ = saved;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorlin-files-XXXXXX";
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/nonexistent";
  }
  ~TempDir() {
    if (!saved_cwd_.empty() && chdir(saved_cwd_.c_str()) != 0) std::perror("chdir");
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
          chmod(p, 0700);
          return std::remove(p);
        },
        16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

  // A directory below the tree (its parents must exist); its full path.
  std::string make(const std::string& relative) const {
    std::string p = at(relative);
    mkdir(p.c_str(), 0777);
    return p;
  }
  // A file with the given bytes, and the directories it needs; its full path.
  std::string file(const std::string& relative, const std::string& bytes) const {
    std::string p = at(relative);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string file(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    return file(relative, std::string(bytes.begin(), bytes.end()));
  }
  // The bytes of a file, empty when it cannot be read.
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
  std::string saved_cwd_;
};

}  // namespace test_support
