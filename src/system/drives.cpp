// The current directory and what the program can learn about the current
// drive. A drive here is the file system that holds the current directory:
// its size and free space come from statvfs, its type, label and device
// from the mount table and udev's links. Linux cannot rename a volume, so
// setting the label only fails.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/exec.h"
#include "system/file_functions.h"
#include "system/files.h"
#include "system/paths.h"
#include "values/utf8_text.h"

using namespace values;
using namespace engine;

namespace sys {

namespace {

constexpr int32_t kUnknown = 0, kNoRoot = 1, kRemovable = 2, kFixed = 3, kRemote = 4, kCdRom = 5,
                  kRamDisk = 6;

struct Mount {
  unsigned major = 0, minor = 0;
  char type[64] = {};
  char source[256] = {};
};

// Undoes the octal escapes (\040 for a space) of the mount table.
void unescape(char* s) {
  char* out = s;
  for (char* p = s; *p; ++p) {
    if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' &&
        p[3] <= '7') {
      *out++ = static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
      p += 3;
    } else {
      *out++ = *p;
    }
  }
  *out = 0;
}

// The mount that holds the current directory: of the mounts of its device,
// the one with the longest mount point that contains it.
bool current_mount(Mount& mount) {
  char cwd[kPathRoom];
  struct stat info;
  if (!getcwd(cwd, sizeof cwd) || stat(cwd, &info) != 0) return false;
  std::FILE* table = std::fopen("/proc/self/mountinfo", "r");
  if (!table) return false;
  size_t best = 0;
  bool found = false;
  char line[2 * kPathRoom];
  while (std::fgets(line, sizeof line, table)) {
    unsigned major, minor;
    char point[kPathRoom];
    if (std::sscanf(line, "%*u %*u %u:%u %*s %4095s", &major, &minor, point) != 3) continue;
    if (major != ::major(info.st_dev) || minor != ::minor(info.st_dev)) continue;
    unescape(point);
    size_t n = std::strlen(point);
    bool holds = n == 1 || (std::strncmp(point, cwd, n) == 0 && (cwd[n] == 0 || cwd[n] == '/'));
    const char* rest = std::strstr(line, " - ");
    if (!holds || !rest || (found && n <= best)) continue;
    Mount m;
    m.major = major;
    m.minor = minor;
    if (std::sscanf(rest, " - %63s %255s", m.type, m.source) < 1) continue;
    unescape(m.source);
    mount = m;
    best = n;
    found = true;
  }
  std::fclose(table);
  return found;
}

bool type_in(const char* type, std::initializer_list<const char*> types) {
  for (const char* t : types)
    if (std::strcmp(type, t) == 0) return true;
  return false;
}

// The removable flag of the block device, or of the disk of a partition.
bool removable(const Mount& mount) {
  for (const char* form : {"/sys/dev/block/%u:%u/removable", "/sys/dev/block/%u:%u/../removable"}) {
    char path[128];
    std::snprintf(path, sizeof path, form, mount.major, mount.minor);
    std::FILE* file = std::fopen(path, "r");
    if (!file) continue;
    int c = std::fgetc(file);
    std::fclose(file);
    return c == '1';
  }
  return false;
}

long double disk_type_function() {
  char root[kPathRoom];
  if (!drive_root(current_drive(), root, kPathRoom)) return kNoRoot;
  Mount mount;
  if (!current_mount(mount)) return kUnknown;
  if (type_in(mount.type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "glusterfs",
                           "davfs", "fuse.sshfs"}))
    return kRemote;
  if (type_in(mount.type, {"iso9660", "udf"})) return kCdRom;
  if (type_in(mount.type, {"tmpfs", "ramfs"})) return kRamDisk;
  return removable(mount) ? kRemovable : kFixed;
}

bool current_statvfs(struct statvfs& info) {
  char cwd[kPathRoom];
  return getcwd(cwd, sizeof cwd) && statvfs(cwd, &info) == 0;
}

long double disk_size_function() {
  struct statvfs info;
  if (!current_statvfs(info)) return 0;
  return static_cast<long double>(info.f_blocks) * info.f_frsize;
}

long double disk_free_function() {
  struct statvfs info;
  if (!current_statvfs(info)) return 0;
  return static_cast<long double>(info.f_bavail) * info.f_frsize;
}

// The file system's identifier, whose low 32 bits serve as the serial
// number of the volume.
long double disk_serial_function() {
  struct statvfs info;
  if (!current_statvfs(info)) return 0;
  return static_cast<uint32_t>(info.f_fsid);
}

// The label that udev links to the mount's device ("\x20" escapes a space).
void disk_label_function(Text& result) {
  text_clear(result);
  Mount mount;
  char device[PATH_MAX];
  if (!current_mount(mount) || !realpath(mount.source, device)) return;
  constexpr const char* kLabels = "/dev/disk/by-label";
  DIR* dir = opendir(kLabels);
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char link[PATH_MAX + 64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "%s/%s", kLabels, entry->d_name);
    if (!realpath(link, target) || std::strcmp(target, device) != 0) continue;
    char label[256];
    int32_t n = 0;
    for (const char* p = entry->d_name; *p && n < 255; ++p) {
      unsigned value;
      if (p[0] == '\\' && p[1] == 'x' && std::sscanf(p + 2, "%2x", &value) == 1) {
        label[n++] = static_cast<char>(value);
        p += 3;
      } else {
        label[n++] = *p;
      }
    }
    Text t = text_from_utf8(label, n);
    text_assign(result, t);
    text_release(t);
    break;
  }
  closedir(dir);
}

void disk_label_command() {
  Text label;
  text_init(label);
  engine::run_value(label);
  text_release(label);
  g_files.error = true;
}

void dir_current_command() {
  Text path;
  text_init(path);
  engine::run_value(path);
  text_trim_left(path);
  text_trim_right(path);
  if (!set_current_directory(path)) g_files.error = true;
  text_release(path);
}

void dir_current_function(Text& result) {
  Text t = current_directory();
  text_assign(result, t);
  text_release(t);
}

}  // namespace

void register_drive_translations() {
  using K = ResultKind;
  static const engine::Translation table[] = {
      engine::params(443, K::kCommand, dir_current_command, engine::one_child<K::kText>()),
      engine::leaf(443, K::kText, dir_current_function),
      engine::params(446, K::kCommand, disk_label_command, engine::one_child<K::kText>()),
      engine::leaf(446, K::kText, disk_label_function),
      engine::leaf(444, K::kNumber, disk_size_function),
      engine::leaf(445, K::kNumber, disk_free_function),
      engine::leaf(447, K::kNumber, disk_serial_function),
      engine::leaf(511, K::kNumber, disk_type_function),
  };
  engine::add_translations(table);
}

}  // namespace sys
