// Byte-wise access to the read and write files: served from the 60 KB
// buffers, one system call per buffer rather than per byte. Each benchmark
// moves 1 MB; compare with the cost of the system calls it saves (about a
// microsecond each).
#include "system/files.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace values;
using namespace sys;

namespace {

constexpr int32_t kBytes = 1 << 20;

std::string temp_name(const char* stem) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/" + stem + std::to_string(getpid());
}

void set_names(const std::string& read, const std::string& write) {
  Text r = text_from_chars(read.c_str());
  Text w = text_from_chars(write.c_str());
  file_set_read_name(r);
  file_set_write_name(w);
  text_release(r);
  text_release(w);
}

void BM_WriteBytes(benchmark::State& state) {
  std::string path = temp_name("vorlin-bench-write-");
  set_names("", "Z:" + path);
  for (auto _ : state) {
    g_files.write.position = 0;
    for (int32_t i = 0; i < kBytes; ++i) file_write_byte(static_cast<uint8_t>(i));
    file_flush();
  }
  files_close();
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_WriteBytes);

void BM_ReadBytes(benchmark::State& state) {
  std::string path = temp_name("vorlin-bench-read-");
  set_names("", "Z:" + path);
  for (int32_t i = 0; i < kBytes; ++i) file_write_byte(static_cast<uint8_t>(i));
  set_names("Z:" + path, "");
  for (auto _ : state) {
    g_files.read.position = 0;
    uint32_t sum = 0;
    for (int32_t i = 0; i < kBytes; ++i) sum += file_read_byte();
    benchmark::DoNotOptimize(sum);
  }
  files_close();
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ReadBytes);

}  // namespace
