#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "core/memory.h"
#include "engine/run_loop.h"
#include "system/console.h"
#include "system/file_functions.h"
#include "system/paths.h"

using namespace values;

namespace sys {

FileState g_files;

namespace {

uint8_t* buffer_of(uint8_t*& buffer) {
  if (!buffer) buffer = static_cast<uint8_t*>(core::mem_allocate(kFileBufferSize));
  return buffer;
}

// Reads up to n bytes at offset, retrying short reads; -1 on failure.
int64_t read_at(int fd, void* destination, int64_t n, int64_t offset) {
  int64_t done = 0;
  while (done < n) {
    ssize_t got = pread(fd, static_cast<char*>(destination) + done, n - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

// Writes all n bytes at offset; false on failure or a short write. Safe to
// call from a signal handler.
bool write_at(int fd, const void* source, int64_t n, int64_t offset) {
  int64_t done = 0;
  while (done < n) {
    ssize_t put = pwrite(fd, static_cast<const char*>(source) + done, n - done, offset + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

// Makes the state the signal handler reads visible to it before going on.
inline void publish() { std::atomic_signal_fence(std::memory_order_seq_cst); }

}  // namespace

// Opening for reading, before each read.
bool file_open_for_reading() {
  FileState& f = g_files;
  f.idle = kFileIdleTicks;
  if (f.read.fd >= 0) return true;
  char path[kPathRoom];
  if (!file_linux_path(f.read.name, path, kPathRoom)) return false;
  f.read.fd = open(path, O_RDONLY | O_CLOEXEC);
  if (f.read.fd < 0) f.error = true;
  return f.read.fd >= 0;
}

namespace {

bool open_write_descriptor() {
  FileState& f = g_files;
  if (f.write.fd >= 0) return true;
  char path[kPathRoom];
  if (!file_linux_path(f.write.name, path, kPathRoom)) return false;
  f.write.fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  publish();
  if (f.write.fd < 0) f.error = true;
  return f.write.fd >= 0;
}

// Opening for writing, before each write.
bool open_for_writing() {
  FileState& f = g_files;
  if (f.write.pending == 0) f.write.offset = f.write.position;
  f.idle = kFileIdleTicks;
  return open_write_descriptor();
}

// The buffer starts kFileReadBehind bytes before the position (at least at
// 0); true when the position then lies among the valid bytes.
bool refill(int32_t position) {
  ReadFile& r = g_files.read;
  r.offset = position > kFileReadBehind ? position - kFileReadBehind : 0;
  int64_t got = read_at(r.fd, buffer_of(r.buffer), kFileBufferSize, r.offset);
  r.valid = got > 0 ? static_cast<int32_t>(got) : 0;
  return position >= r.offset && position - r.offset < r.valid;
}

bool in_read_buffer(int32_t position) {
  const ReadFile& r = g_files.read;
  return position >= r.offset && position - r.offset < r.valid;
}

void close_read() {
  FileState& f = g_files;
  if (f.read.fd >= 0 && close(f.read.fd) != 0) f.error = true;
  f.read.fd = -1;
  f.read.valid = 0;
}

void close_write() {
  FileState& f = g_files;
  file_flush();
  if (f.write.fd >= 0) {
    int fd = f.write.fd;
    f.write.fd = -1;
    publish();
    if (close(fd) != 0) f.error = true;
  }
}

// SIGTERM, SIGINT and SIGHUP: the pending bytes go to the file, then the
// signal ends the process as it would have without the handler. pwrite is
// async-signal-safe, and the state it needs is published before each return
// to the program, so at worst a write being stored is missed.
void write_pending_and_end(int signal_number) {
  const WriteFile& w = g_files.write;
  if (w.fd >= 0 && w.pending > 0 && w.buffer) write_at(w.fd, w.buffer, w.pending, w.offset);
  console_flush_at_signal();
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

uint8_t file_read_byte() {
  FileState& f = g_files;
  ReadFile& r = f.read;
  int32_t position = r.position++;
  if (!file_open_for_reading()) return 0;
  if (in_read_buffer(position) || refill(position)) return r.buffer[position - r.offset];
  f.error = true;
  return 0;
}

uint16_t file_read_word() {
  uint16_t low = file_read_byte();
  return static_cast<uint16_t>(low | file_read_byte() << 8);
}

uint32_t file_read_dword() {
  uint32_t low = file_read_word();
  return low | static_cast<uint32_t>(file_read_word()) << 16;
}

// Below the buffer size the bytes come from the buffer, refilled at most
// four times; a refill that finds nothing (the end of the file) ends the
// copy and leaves the rest of the destination as it was, without an error.
// Larger blocks are read directly; only a failing read is an error there.
void file_read_block(void* destination, int32_t n) {
  FileState& f = g_files;
  ReadFile& r = f.read;
  if (n <= 0) return;
  int32_t position = r.position;
  r.position += n;
  if (!file_open_for_reading()) return;
  auto* out = static_cast<uint8_t*>(destination);
  if (n >= kFileBufferSize) {
    if (read_at(r.fd, out, n, position) < 0) f.error = true;
    return;
  }
  int32_t copied = 0;
  for (int32_t refills = 0; copied < n;) {
    int32_t at = position + copied;
    if (!in_read_buffer(at)) {
      if (refills++ == 4 || !refill(at)) break;
    }
    int32_t k = r.valid - (at - r.offset);
    if (k > n - copied) k = n - copied;
    std::memcpy(out + copied, r.buffer + (at - r.offset), k);
    copied += k;
  }
}

int64_t file_read_size() {
  if (!file_open_for_reading()) return -1;
  struct stat info;
  if (fstat(g_files.read.fd, &info) != 0) {
    g_files.error = true;
    return -1;
  }
  return info.st_size;
}

// Writing inside the pending range or right after it stores into the
// buffer; anywhere else (before it, beyond it, past the buffer's end)
// flushes first and starts the buffer at the write position.
void file_write_block(const void* source, int32_t n) {
  FileState& f = g_files;
  WriteFile& w = f.write;
  if (n <= 0) return;
  if (!open_for_writing()) {
    w.position += n;
    return;
  }
  const auto* in = static_cast<const uint8_t*>(source);
  uint8_t* buffer = buffer_of(w.buffer);
  while (n > 0) {
    int32_t d = w.position - w.offset;
    if (d < 0 || d > w.pending || d >= kFileBufferSize) {
      file_flush();
      d = 0;
    }
    int32_t k = kFileBufferSize - d;
    if (k > n) k = n;
    std::memcpy(buffer + d, in, k);
    publish();
    if (d + k > w.pending) w.pending = d + k;
    w.position += k;
    in += k;
    n -= k;
  }
  publish();
}

void file_write_byte(uint8_t value) {
  // The common case, a byte inside or right after the pending range of an
  // open file, without the general loop.
  FileState& f = g_files;
  WriteFile& w = f.write;
  int32_t d = w.position - w.offset;
  if (w.fd < 0 || w.pending == 0 || d < 0 || d > w.pending || d >= kFileBufferSize) {
    file_write_block(&value, 1);
    return;
  }
  f.idle = kFileIdleTicks;
  w.buffer[d] = value;
  publish();
  if (d == w.pending) w.pending = d + 1;
  ++w.position;
  publish();
}

void file_write_word(uint16_t value) {
  uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  file_write_block(bytes, 2);
}

void file_write_dword(uint32_t value) {
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  file_write_block(bytes, 4);
}

void file_flush() {
  FileState& f = g_files;
  WriteFile& w = f.write;
  if (w.pending > 0) {
    if (!open_write_descriptor() || !write_at(w.fd, w.buffer, w.pending, w.offset)) f.error = true;
    w.pending = 0;
  }
  w.offset = w.position;
  publish();
}

void files_close() {
  close_read();
  close_write();
  g_files.idle = 0;
}

void files_idle_tick() {
  if (g_files.idle > 0 && --g_files.idle == 0) files_close();
}

namespace {

void set_name(Text& target, Text name) {
  files_close();
  if (!target) text_init(target);
  text_assign(target, name);
  text_trim_left(target);
  text_trim_right(target);
}

}  // namespace

void file_set_read_name(Text name) {
  set_name(g_files.read.name, name);
  g_files.read.position = 0;
}

void file_set_write_name(Text name) {
  set_name(g_files.write.name, name);
  g_files.write.position = 0;
  g_files.write.offset = 0;
}

void files_reset() {
  Text none = text_from_chars("", 0);
  file_set_read_name(none);
  file_set_write_name(none);
  text_release(none);
  g_files.error = false;
  g_files.unicode = false;
  g_files.text_length = 1;
}

bool file_linux_path(Text name, char* out, int32_t room) {
  if (room > 0) out[0] = 0;
  if (!name || text_length(name) == 0 || !path_to_linux(name, out, room)) {
    g_files.error = true;
    return false;
  }
  return true;
}

void files_start(const char* program_path) {
  if (program_path && program_path[0] != '/') {
    // Relative to the directory the process was started in.
    char absolute[kPathRoom];
    if (getcwd(absolute, sizeof absolute)) {
      size_t n = std::strlen(absolute);
      if (n + 1 + std::strlen(program_path) < sizeof absolute) {
        absolute[n] = '/';
        std::strcpy(absolute + n + 1, program_path);
        paths_start(absolute);
      }
    }
  } else {
    paths_start(program_path);
  }
  struct sigaction action = {};
  action.sa_handler = write_pending_and_end;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kEndingSignals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kEndingSignals) sigaction(signal_number, &action, nullptr);
}

void register_file_hooks() {
  engine::run_loop_set_hook(engine::RunLoopHook::kFileIdle, files_idle_tick);
  engine::run_loop_set_hook(engine::RunLoopHook::kCloseOpenFile, files_close);
}

}  // namespace sys
