// Management of files and directories: creating, deleting, copying and
// moving, existence, size, attributes and times. Every command that changes
// a file closes both implicit files first, so that pending writes reach the
// disk before the file is touched.
//
// Linux keeps only some of the attributes that programs know: read-only is
// the owner's write permission, directory the file type, and a name that
// starts with a dot is hidden. Hidden, system and archive as set by a
// program are kept in the extended attribute "user.vorlin.attributes" (a
// decimal number); a file without it counts as to be archived, as a file
// that was just written would.
#include "system/file_functions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/exec.h"
#include "engine/params.h"
#include "system/files.h"
#include "system/paths.h"
#include "values/date_time.h"

using namespace core;
using namespace values;
using namespace engine;

namespace sys {

namespace {

constexpr uint32_t kReadOnly = 1, kHidden = 2, kSystem = 4, kDirectory = 16, kArchive = 32,
                   kTemporary = 256, kCompressed = 2048, kOffline = 4096;
constexpr uint32_t kStoredBits = kHidden | kSystem | kArchive;
constexpr const char* kAttributeName = "user.vorlin.attributes";

void fail() { g_files.error = true; }

Text text_param() {
  Text t;
  text_init(t);
  engine::run_value(t);
  return t;
}

bool is_directory(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

// mkdir -p: every missing directory of an absolute path, the last included;
// true when the whole path is a directory afterwards.
bool make_directories(const char* path) {
  char partial[kPathRoom];
  int32_t n = static_cast<int32_t>(std::strlen(path));
  if (n >= kPathRoom) return false;
  for (int32_t i = 1; i <= n; ++i) {
    if (i < n && path[i] != '/') continue;
    std::memcpy(partial, path, i);
    partial[i] = 0;
    if (mkdir(partial, 0777) != 0 && errno != EEXIST) return false;
  }
  return is_directory(path);
}

// ---- Creating and deleting -------------------------------------------------

uint8_t file_new_function() {
  Text name = text_param();
  files_close();
  char path[kPathRoom];
  text_trim_left(name);
  text_trim_right(name);
  char last = text_length(name) > 0 ? text_last_char(name) : 0;
  bool ok = last != '\\' && last != '/' && file_param_path(name, path, kPathRoom);
  text_release(name);
  if (!ok) {
    fail();
    return 0;
  }
  int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 && !exists(path)) {
    char parent[kPathRoom];
    std::strcpy(parent, path);
    char* slash = std::strrchr(parent, '/');
    if (slash && slash != parent) {
      *slash = 0;
      make_directories(parent);
      fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
  }
  if (fd >= 0) {
    close(fd);
    return 1;
  }
  // A file that exists but cannot be emptied (read-only, say) still counts.
  if (exists(path) && !is_directory(path)) return 1;
  fail();
  return 0;
}

uint8_t dir_new_function() {
  Text name = text_param();
  files_close();
  char path[kPathRoom];
  bool ok = file_param_path(name, path, kPathRoom) && make_directories(path);
  text_release(name);
  if (!ok) fail();
  return ok;
}

uint8_t file_delete_function() {
  Text name = text_param();
  files_close();
  char path[kPathRoom];
  bool ok = file_param_path(name, path, kPathRoom);
  text_release(name);
  if (ok) {
    struct stat info;
    // Only files are unlinked: a directory is removed only when empty.
    ok = lstat(path, &info) == 0 && (!S_ISDIR(info.st_mode) ? unlink(path) == 0 : rmdir(path) == 0);
  }
  if (!ok) fail();
  return ok;
}

// ---- Existence -------------------------------------------------------------

bool found_any(const char*, const char*, const struct stat&, void*) { return false; }

// "X:" is a drive that exists, "X:\" one whose root can also be read; any
// other text is searched for, masks allowed.
uint8_t file_exists_function() {
  Text name = text_param();
  int32_t n = text_length(name);
  const char* c = text_chars(name);
  bool result;
  if ((n == 2 && c[1] == ':') || (n == 3 && c[1] == ':' && (c[2] == '\\' || c[2] == '/'))) {
    int32_t letter = (c[0] | 0x20) - 'a';
    result = letter >= 0 && letter < 26 && (logical_drives() >> letter & 1);
    char root[kPathRoom];
    if (result && n == 3)
      result = drive_root(c[0], root, kPathRoom) && access(root, R_OK | X_OK) == 0;
  } else {
    result = file_find(c, n, found_any, nullptr) > 0;
  }
  text_release(name);
  return result;
}

// ---- Copy and move ---------------------------------------------------------

// Copies the contents, the permissions and the times of an open file into a
// new one; false on any failure.
bool copy_contents(int from, int to, const struct stat& info) {
  static char chunk[65536];
  for (;;) {
    ssize_t got = read(from, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, chunk + done, got - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
  const timespec times[2] = {info.st_atim, info.st_mtim};
  fchmod(to, info.st_mode & 07777);
  futimens(to, times);
  return true;
}

// Copies a file to a name that must not exist yet.
bool copy_file(const char* source, const char* destination) {
  int from = open(source, O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  struct stat info;
  bool ok = fstat(from, &info) == 0 && !S_ISDIR(info.st_mode);
  int to = ok ? open(destination, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
  if (to >= 0) {
    ok = copy_contents(from, to, info);
    if (close(to) != 0) ok = false;
    if (!ok) unlink(destination);
  } else {
    ok = false;
  }
  close(from);
  return ok;
}

// Both names set: the read file is the source, the write file the target.
bool copy_move_paths(char* source, char* destination) {
  FileState& f = g_files;
  files_close();
  f.read.position = 0;
  f.write.position = 0;
  f.write.offset = 0;
  return file_linux_path(f.read.name, source, kPathRoom) &&
         file_linux_path(f.write.name, destination, kPathRoom);
}

uint8_t file_copy_function() {
  char source[kPathRoom], destination[kPathRoom];
  bool ok = copy_move_paths(source, destination) && copy_file(source, destination);
  if (!ok) fail();
  return ok;
}

// A rename that never replaces an existing name; across file systems a file
// is copied and the original deleted.
uint8_t file_move_function() {
  char source[kPathRoom], destination[kPathRoom];
  bool ok = copy_move_paths(source, destination);
  if (ok) {
    ok = renameat2(AT_FDCWD, source, AT_FDCWD, destination, RENAME_NOREPLACE) == 0;
    if (!ok && errno == EXDEV) ok = copy_file(source, destination) && unlink(source) == 0;
  }
  if (!ok) fail();
  return ok;
}

// ---- Size ------------------------------------------------------------------

void file_size_command() {
  int32_t n = int_param();
  files_close();
  char path[kPathRoom];
  if (!file_linux_path(g_files.write.name, path, kPathRoom)) return;
  int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  bool ok = fd >= 0 && ftruncate(fd, n < 0 ? 0 : n) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (!ok) fail();
}

long double file_size_function() {
  file_flush();
  struct stat info;
  if (!file_open_for_reading() || fstat(g_files.read.fd, &info) != 0) {
    fail();
    return 0;
  }
  return static_cast<long double>(info.st_size);
}

// ---- Attributes ------------------------------------------------------------

// The attribute bits of a Linux file.
bool attributes_of(const char* path, uint32_t& bits) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  bits = 0;
  if (!(info.st_mode & S_IWUSR)) bits |= kReadOnly;
  if (S_ISDIR(info.st_mode)) bits |= kDirectory;
  char stored[16];
  ssize_t n = getxattr(path, kAttributeName, stored, sizeof stored - 1);
  if (n > 0) {
    stored[n] = 0;
    bits |= static_cast<uint32_t>(std::strtoul(stored, nullptr, 10)) & kStoredBits;
  } else if (!S_ISDIR(info.st_mode)) {
    bits |= kArchive;
  }
  const char* name = std::strrchr(path, '/');
  if (name && name[1] == '.') bits |= kHidden;
  return true;
}

bool set_attributes(const char* path, uint32_t old_bits, uint32_t bits) {
  if ((old_bits ^ bits) & kReadOnly) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    mode_t mode = info.st_mode & 07777;
    mode = bits & kReadOnly ? mode & ~0222 : mode | S_IWUSR;
    if (chmod(path, mode) != 0) return false;
  }
  if ((old_bits ^ bits) & kStoredBits) {
    char stored[16];
    int n = std::snprintf(stored, sizeof stored, "%u", bits & kStoredBits);
    if (setxattr(path, kAttributeName, stored, n, 0) != 0) return false;
  }
  return true;
}

// Command: set or clear the bit of data1 on the write file.
void attribute_command() {
  uint32_t bit = static_cast<uint32_t>(engine::self().data1);
  bool on = engine::run_logic() != 0;
  files_close();
  char path[kPathRoom];
  uint32_t bits;
  if (!file_linux_path(g_files.write.name, path, kPathRoom) || !attributes_of(path, bits)) {
    fail();
    return;
  }
  uint32_t changed = on ? bits | bit : bits & ~bit;
  if (changed != bits && !set_attributes(path, bits, changed & ~(kDirectory | kCompressed))) fail();
}

// Function: the bit of data1 of the read file.
uint8_t attribute_function() {
  uint32_t bit = static_cast<uint32_t>(engine::self().data1);
  files_close();
  char path[kPathRoom];
  uint32_t bits;
  if (!file_linux_path(g_files.read.name, path, kPathRoom) || !attributes_of(path, bits)) {
    fail();
    return 0;
  }
  return (bits & bit) != 0;
}

// ---- Times -----------------------------------------------------------------

enum class FileTime : int32_t { kCreated, kAccessed, kModified };

bool found_first(const char*, const char* path, const struct stat&, void* context) {
  std::strcpy(static_cast<char*>(context), path);
  return false;
}

// The read file's time as a local date-time value; the creation time is the
// birth time where the file system records it, else the last write.
long double time_function() {
  auto which = static_cast<FileTime>(engine::self().data1);
  files_close();
  char path[kPathRoom];
  Text name = g_files.read.name;
  if (!name || text_length(name) == 0 ||
      file_find(text_chars(name), text_length(name), found_first, path) == 0) {
    fail();
    return 0;
  }
  struct statx info;
  if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    fail();
    return 0;
  }
  statx_timestamp t = info.stx_mtime;
  if (which == FileTime::kAccessed) t = info.stx_atime;
  if (which == FileTime::kCreated && (info.stx_mask & STATX_BTIME)) t = info.stx_btime;
  timespec time = {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
  return datetime_from_unix(time);
}

// Sets the write file's last-access or last-write time. Linux lets no one
// set a creation time, so that command only fails.
void time_command() {
  auto which = static_cast<FileTime>(engine::self().data1);
  double value = engine::double_param();
  files_close();
  char path[kPathRoom];
  if (!file_linux_path(g_files.write.name, path, kPathRoom)) return;
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  times[which == FileTime::kAccessed ? 0 : 1] = datetime_to_unix(value);
  if (which == FileTime::kCreated || utimensat(AT_FDCWD, path, times, 0) != 0) fail();
}

using engine::leaf;
using engine::params;
using K = ResultKind;

struct AttributeId {
  int32_t id;
  uint32_t bit;
  bool settable;
};
constexpr AttributeId kAttributes[] = {
    {454, kReadOnly, true},    {455, kHidden, true},   {456, kSystem, true},
    {457, kDirectory, false},  {458, kArchive, true},  {459, kTemporary, false},
    {460, kCompressed, false}, {461, kOffline, false},
};

}  // namespace

bool file_param_path(Text name, char* out, int32_t room) {
  Text trimmed = text_copy(name);
  text_trim_left(trimmed);
  text_trim_right(trimmed);
  bool ok = file_linux_path(trimmed, out, room);
  text_release(trimmed);
  return ok;
}

void register_file_command_translations() {
  constexpr auto text = engine::one_child<K::kText>;
  static engine::Translation table[] = {
      params(439, K::kCommand, discard_result<file_new_function>, text()),
      params(439, K::kLogic, file_new_function, text()),
      params(440, K::kCommand, discard_result<dir_new_function>, text()),
      params(440, K::kLogic, dir_new_function, text()),
      params(441, K::kCommand, discard_result<file_delete_function>, text()),
      params(441, K::kLogic, file_delete_function, text()),
      params(442, K::kLogic, file_exists_function, text()),
      leaf(450, K::kCommand, discard_result<file_copy_function>),
      leaf(450, K::kLogic, file_copy_function),
      leaf(451, K::kCommand, discard_result<file_move_function>),
      leaf(451, K::kLogic, file_move_function),
      params(508, K::kCommand, file_size_command, engine::one_child<K::kNumber>()),
      leaf(508, K::kNumber, file_size_function),
      params(462, K::kCommand, time_command, engine::one_child<K::kNumber>(),
             static_cast<int32_t>(FileTime::kCreated)),
      leaf(462, K::kNumber, time_function, static_cast<int32_t>(FileTime::kCreated)),
      params(463, K::kCommand, time_command, engine::one_child<K::kNumber>(),
             static_cast<int32_t>(FileTime::kAccessed)),
      leaf(463, K::kNumber, time_function, static_cast<int32_t>(FileTime::kAccessed)),
      params(464, K::kCommand, time_command, engine::one_child<K::kNumber>(),
             static_cast<int32_t>(FileTime::kModified)),
      leaf(464, K::kNumber, time_function, static_cast<int32_t>(FileTime::kModified)),
  };
  engine::add_translations(table);
  static engine::Translation attributes[2 * std::size(kAttributes)];
  int32_t n = 0;
  for (const AttributeId& a : kAttributes) {
    int32_t bit = static_cast<int32_t>(a.bit);
    attributes[n++] = leaf(a.id, K::kLogic, attribute_function, bit);
    if (a.settable)
      attributes[n++] =
          params(a.id, K::kCommand, attribute_command, engine::one_child<K::kLogic>(), bit);
  }
  engine::add_translations(std::span<const engine::Translation>(attributes, n));
}

}  // namespace sys
