#include "system/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "system/console.h"
#include "system/ini_file.h"
#include "system/language_setting.h"
#include "values/code_page.h"
#include "values/language.h"
#include "values/utf8_text.h"

using namespace values;

namespace sys {

namespace {

constexpr int32_t kDrives = 26;

struct DriveTable {
  bool loaded = false;
  char* roots[kDrives] = {};  // Linux roots (run-time allocator), null without a root
  bool default_c = false;     // drive C still has its default root, made on first use
  bool c_configured = false;  // a settings file has set or removed drive C
};

DriveTable g_drives;

void load_drives();

int32_t drive_index(char letter) {
  unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letter)));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// Copies n bytes into out with a terminator; false when they do not fit.
bool put(char* out, int32_t room, int32_t& length, const char* bytes, int32_t n) {
  if (length + n + 1 > room) return false;
  std::memcpy(out + length, bytes, n);
  length += n;
  out[length] = 0;
  return true;
}

// A root in normal form: absolute, no repeated or trailing slashes.
void store_root(int32_t index, const char* root, int32_t n) {
  core::mem_free(g_drives.roots[index]);
  g_drives.roots[index] = nullptr;
  if (!root || n <= 0 || root[0] != '/') return;
  char* stored = static_cast<char*>(core::mem_allocate(n + 1));
  int32_t length = 0;
  for (int32_t i = 0; i < n; ++i)
    if (root[i] != '/' || length == 0 || stored[length - 1] != '/') stored[length++] = root[i];
  if (length > 1 && stored[length - 1] == '/') --length;
  stored[length] = 0;
  g_drives.roots[index] = stored;
}

// The drive index of a settings key "X:" or "X", -1 for any other key.
int32_t drive_of_key(const IniEntry& entry) {
  bool drive_key = entry.key_n == 1 || (entry.key_n == 2 && entry.key[1] == ':');
  return drive_key ? drive_index(entry.key[0]) : -1;
}

}  // namespace

// Entries "X: = /root" or "X=/root", later ones replacing earlier ones; an
// empty value removes the drive. Other keys and roots that are not absolute
// are ignored.
void read_drive_settings(const char* path) {
  load_drives();
  IniDocument document;
  if (!ini_load(path, document)) return;
  int32_t position = 0;
  IniEntry entry;
  while (ini_next_entry(document, "drives", 6, position, entry)) {
    int32_t index = drive_of_key(entry);
    if (index < 0 || (entry.value_n > 0 && entry.value[0] != '/')) continue;
    store_root(index, entry.value, entry.value_n);
    if (index == 'C' - 'A') {
      g_drives.default_c = false;
      g_drives.c_configured = true;
    }
  }
  ini_release(document);
}

namespace {

void load_drives() {
  if (g_drives.loaded) return;
  g_drives.loaded = true;
  store_root('Z' - 'A', "/", 1);
  char path[kPathRoom];
  bool c_default = xdg_path("XDG_DATA_HOME", ".local/share", "vorlin/drive_c", path, kPathRoom);
  if (c_default) {
    store_root('C' - 'A', path, static_cast<int32_t>(std::strlen(path)));
    g_drives.default_c = true;
  }
  read_drive_settings(kSystemConfigFile);
  if (user_config_file(path, kPathRoom)) read_drive_settings(path);
  // Paths on C: then fail like those on any drive without a root; the user
  // learns why once. Settings that name C: have their say without a note.
  if (!c_default && !g_drives.c_configured) {
    console_flush();
    std::fputs("vorlin: drive C: has no root (set XDG_DATA_HOME or HOME)\n", stderr);
  }
}

// mkdir -p of an absolute path.
void make_directories(const char* path) {
  char partial[kPathRoom];
  int32_t n = static_cast<int32_t>(std::strlen(path));
  if (n >= kPathRoom) return;
  for (int32_t i = 1; i <= n; ++i) {
    if (i < n && path[i] != '/') continue;
    std::memcpy(partial, path, i);
    partial[i] = 0;
    mkdir(partial, 0777);
  }
}

// Length of the root if it contains path (at a component boundary), else -1.
int32_t root_prefix(const char* root, const char* path) {
  int32_t n = static_cast<int32_t>(std::strlen(root));
  if (n == 1) return 1;  // "/" holds everything
  if (std::strncmp(root, path, n) != 0 || (path[n] != 0 && path[n] != '/')) return -1;
  return n;
}

// The drive whose root is the longest prefix of an absolute, normal path;
// -1 when none holds it. prefix receives the root's length.
int32_t drive_of(const char* path, int32_t& prefix) {
  load_drives();
  int32_t best = -1;
  prefix = -1;
  for (int32_t i = 0; i < kDrives; ++i) {
    if (!g_drives.roots[i]) continue;
    int32_t n = root_prefix(g_drives.roots[i], path);
    if (n > prefix) {
      prefix = n;
      best = i;
    }
  }
  return best;
}

// Puts an absolute Linux path into normal form in place: repeated slashes,
// "." and ".." resolved in the text, no trailing slash except for "/".
void normalise(char* path) {
  int32_t length = 0;
  const char* p = path;
  while (*p) {
    while (*p == '/') ++p;
    const char* start = p;
    while (*p && *p != '/') ++p;
    int32_t n = static_cast<int32_t>(p - start);
    if (n == 0 || (n == 1 && start[0] == '.')) continue;
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      while (length > 0 && path[length - 1] != '/') --length;
      if (length > 0) --length;
      continue;
    }
    path[length++] = '/';
    std::memmove(path + length, start, n);
    length += n;
  }
  if (length == 0) path[length++] = '/';
  path[length] = 0;
}

bool current_linux_directory(char* out, int32_t room) {
  if (!getcwd(out, room)) return false;
  normalise(out);
  return true;
}

bool exists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0;
}

// Compares a name in the current code page with a candidate in UTF-8,
// ignoring letter case.
bool same_name_ignoring_case(const char* name, int32_t n, const char* utf8, int32_t utf8_n) {
  char converted[kPathRoom];
  if (utf8_n >= kPathRoom) return false;
  int32_t cn = code_page_from_utf8(g_language.code_page, utf8, utf8_n, converted, kPathRoom);
  if (cn != n) return false;
  const uint8_t* upper = code_page_upper_table(g_language.code_page);
  for (int32_t i = 0; i < n; ++i)
    if (upper[static_cast<uint8_t>(name[i])] != upper[static_cast<uint8_t>(converted[i])])
      return false;
  return true;
}

bool match_here(const uint8_t* upper, const char* mask, int32_t mn, const char* name, int32_t nn) {
  // Iterative wildcard match with one backtracking point for the last "*".
  int32_t m = 0, i = 0, star = -1, star_i = 0;
  while (i < nn) {
    if (m < mn && mask[m] == '*') {
      star = m++;
      star_i = i;
    } else if (m < mn && (mask[m] == '?' || upper[static_cast<uint8_t>(mask[m])] ==
                                                upper[static_cast<uint8_t>(name[i])])) {
      ++m;
      ++i;
    } else if (star >= 0) {
      m = star + 1;
      i = ++star_i;
    } else {
      return false;
    }
  }
  while (m < mn && mask[m] == '*') ++m;
  return m == mn;
}

}  // namespace

bool path_find_entry(const char* dir, const char* name, int32_t n, char* out, int32_t room) {
  DIR* stream = opendir(dir);
  if (!stream) return false;
  // The name in the code page, as the program would have written it.
  char wanted[kPathRoom];
  int32_t wanted_n =
      n < kPathRoom ? code_page_from_utf8(g_language.code_page, name, n, wanted, kPathRoom) : -1;
  bool found = false;
  while (dirent* entry = readdir(stream)) {
    const char* candidate = entry->d_name;
    int32_t cn = static_cast<int32_t>(std::strlen(candidate));
    if (cn + 1 > room) continue;
    if (cn == n && std::memcmp(candidate, name, n) == 0) {
      std::memcpy(out, candidate, cn + 1);
      found = true;
      break;
    }
    // Of several names that differ only in case, the smallest wins, so the
    // choice does not depend on the order of the directory.
    if (wanted_n >= 0 && same_name_ignoring_case(wanted, wanted_n, candidate, cn) &&
        (!found || std::strcmp(candidate, out) < 0)) {
      std::memcpy(out, candidate, cn + 1);
      found = true;
    }
  }
  closedir(stream);
  return found;
}

bool path_to_linux(const char* chars, int32_t n, char* out, int32_t room) {
  if (room > 0) out[0] = 0;
  while (n > 0 && chars[0] == ' ') ++chars, --n;
  if (n <= 0 || room < 2) return false;
  // The path in UTF-8, separators unified.
  int32_t utf8_room = n * 3 + 1;
  char* utf8 = static_cast<char*>(core::mem_allocate(utf8_room));
  int32_t un = code_page_to_utf8(g_language.code_page, chars, n, utf8, utf8_room - 1);
  utf8[un] = 0;
  for (int32_t i = 0; i < un; ++i)
    if (utf8[i] == '\\') utf8[i] = '/';

  bool ok = true;
  const char* rest = utf8;
  int32_t length = 0;
  int32_t floor = 1;  // ".." never climbs above the drive's root
  char cwd[kPathRoom];
  int32_t letter = -1;
  if (un >= 2 && utf8[1] == ':' && drive_index(utf8[0]) >= 0) {
    letter = drive_index(utf8[0]);
    rest = utf8 + 2;
  }
  bool have_cwd = current_linux_directory(cwd, kPathRoom);
  int32_t cwd_prefix = -1;
  int32_t cwd_drive = have_cwd ? drive_of(cwd, cwd_prefix) : -1;
  if (rest[0] == '/' || (letter >= 0 && letter != cwd_drive)) {
    // From the root of the named drive, or of the current one.
    int32_t drive = letter >= 0 ? letter : cwd_drive;
    char root[kPathRoom];
    ok = drive >= 0 && drive_root(static_cast<char>('A' + drive), root, kPathRoom) &&
         put(out, room, length, root, static_cast<int32_t>(std::strlen(root)));
    floor = length;
  } else {
    ok = have_cwd && put(out, room, length, cwd, static_cast<int32_t>(std::strlen(cwd)));
    floor = cwd_prefix > 0 ? cwd_prefix : 1;
  }
  int32_t missing_from = -1;  // length of out where the first missing component starts
  const char* p = rest;
  while (ok && *p) {
    while (*p == '/') ++p;
    const char* start = p;
    while (*p && *p != '/') ++p;
    int32_t cn = static_cast<int32_t>(p - start);
    if (cn == 0 || (cn == 1 && start[0] == '.')) continue;
    if (cn == 2 && start[0] == '.' && start[1] == '.') {
      while (length > floor && out[length - 1] != '/') --length;
      if (length > floor) --length;  // the slash before the component
      out[length] = 0;
      if (missing_from >= length) missing_from = -1;
      continue;
    }
    int32_t before = length;
    if (out[length - 1] != '/') ok = put(out, room, length, "/", 1);
    if (!ok) break;
    int32_t name_at = length;
    ok = put(out, room, length, start, cn);
    if (!ok || missing_from >= 0 || exists(out)) continue;
    // Not there as written: look for it in another letter case.
    out[name_at] = 0;
    char found[kPathRoom];
    if (path_find_entry(out, start, cn, found, kPathRoom)) {
      length = name_at;
      ok = put(out, room, length, found, static_cast<int32_t>(std::strlen(found)));
    } else {
      std::memcpy(out + name_at, start, cn);
      out[length] = 0;
      missing_from = before;
    }
  }
  core::mem_free(utf8);
  if (!ok) out[0] = 0;
  return ok;
}

bool path_to_linux(Text path, char* out, int32_t room) {
  return path_to_linux(text_chars(path), text_length(path), out, room);
}

Text path_to_windows(const char* linux_path) {
  char path[kPathRoom];
  int32_t length = 0;
  path[0] = 0;
  if (linux_path[0] != '/') {
    if (!current_linux_directory(path, kPathRoom)) return text_from_chars("", 0);
    length = static_cast<int32_t>(std::strlen(path));
    put(path, kPathRoom, length, "/", 1);
  }
  if (!put(path, kPathRoom, length, linux_path, static_cast<int32_t>(std::strlen(linux_path))))
    return text_from_chars("", 0);
  normalise(path);
  int32_t prefix;
  int32_t drive = drive_of(path, prefix);
  if (drive < 0) return text_from_chars("", 0);
  const char* rest = path + prefix;
  if (*rest == '/') ++rest;
  char windows[kPathRoom + 3];
  int32_t n = std::snprintf(windows, sizeof windows, "%c:\\%s", 'A' + drive, rest);
  for (int32_t i = 3; i < n; ++i)
    if (windows[i] == '/') windows[i] = '\\';
  return text_from_utf8(windows, n);
}

Text current_directory() {
  char cwd[kPathRoom];
  if (!current_linux_directory(cwd, kPathRoom)) return text_from_chars("", 0);
  return path_to_windows(cwd);
}

bool set_current_directory(const char* chars, int32_t n) {
  char path[kPathRoom];
  if (!path_to_linux(chars, n, path, kPathRoom)) return false;
  return chdir(path) == 0;
}

bool set_current_directory(Text path) {
  return set_current_directory(text_chars(path), text_length(path));
}

void paths_start(const char* program_path) {
  if (!program_path) return;
  char dir[kPathRoom];
  int32_t n = static_cast<int32_t>(std::strlen(program_path));
  if (n >= kPathRoom) return;
  std::memcpy(dir, program_path, n + 1);
  char* slash = std::strrchr(dir, '/');
  if (!slash) return;  // already in the program's directory
  slash[slash == dir ? 1 : 0] = 0;
  if (chdir(dir) != 0) return;
}

bool drive_root(char letter, char* out, int32_t room) {
  load_drives();
  int32_t index = drive_index(letter);
  if (room > 0) out[0] = 0;
  if (index < 0 || !g_drives.roots[index]) return false;
  const char* root = g_drives.roots[index];
  if (index == 'C' - 'A' && g_drives.default_c && !exists(root)) make_directories(root);
  int32_t length = 0;
  return put(out, room, length, root, static_cast<int32_t>(std::strlen(root)));
}

uint32_t logical_drives() {
  load_drives();
  uint32_t bits = 0;
  for (int32_t i = 0; i < kDrives; ++i)
    if (g_drives.roots[i]) bits |= 1u << i;
  return bits;
}

char current_drive() {
  char cwd[kPathRoom];
  int32_t prefix;
  int32_t drive = current_linux_directory(cwd, kPathRoom) ? drive_of(cwd, prefix) : -1;
  return static_cast<char>('A' + (drive >= 0 ? drive : 'Z' - 'A'));
}

void set_drive_root(char letter, const char* linux_root) {
  load_drives();
  int32_t index = drive_index(letter);
  if (index < 0) return;
  store_root(index, linux_root, linux_root ? static_cast<int32_t>(std::strlen(linux_root)) : 0);
  if (index == 'C' - 'A') g_drives.default_c = false;
}

bool path_mask_match(const char* mask, int32_t mask_n, const char* name, int32_t name_n) {
  const uint8_t* upper = code_page_upper_table(g_language.code_page);
  if (match_here(upper, mask, mask_n, name, name_n)) return true;
  // A name without an extension also matches as if it ended in a dot, so
  // that "*.*" takes every name and "*." the names without an extension.
  if (std::memchr(name, '.', name_n) || name_n + 1 >= kPathRoom) return false;
  char dotted[kPathRoom];
  std::memcpy(dotted, name, name_n);
  dotted[name_n] = '.';
  return match_here(upper, mask, mask_n, dotted, name_n + 1);
}

}  // namespace sys
