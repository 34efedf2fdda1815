// Searching for names by mask, and the list of names that file_list gives.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "system/file_functions.h"
#include "system/files.h"
#include "system/paths.h"
#include "values/code_page.h"
#include "values/language.h"
#include "values/utf8_text.h"

using namespace values;
using namespace engine;

namespace sys {

namespace {

bool wildcard(char c) { return c == '*' || c == '?'; }
bool separator(char c) { return c == '\\' || c == '/'; }

// The names of a directory that match a mask, in one growing block.
struct NameList {
  // Names lie here back to back, each with its closing zero. starts holds offsets into this block,
  // not pointers, so a reallocation that moves the block leaves them valid.
  char* bytes = nullptr;
  int32_t used = 0, room = 0;
  int32_t* starts = nullptr;
  int32_t count = 0, capacity = 0;

  void add(const char* name) {
    int32_t n = static_cast<int32_t>(std::strlen(name)) + 1;
    if (used + n > room) {
      room = std::max(room * 2, used + n + 1024);
      bytes = static_cast<char*>(core::mem_reallocate(bytes, room));
    }
    if (count == capacity) {
      capacity = std::max(capacity * 2, 64);
      starts = static_cast<int32_t*>(core::mem_reallocate(starts, capacity * sizeof(int32_t)));
    }
    std::memcpy(bytes + used, name, n);
    starts[count++] = used;
    used += n;
  }
  const char* operator[](int32_t i) const { return bytes + starts[i]; }
  ~NameList() {
    core::mem_free(bytes);
    core::mem_free(starts);
  }
};

// Letter case ignored first, as the directories of Windows order names;
// names that differ only in case (possible on Linux) by their bytes.
bool name_before(const char* a, const char* b) {
  int c = strcasecmp(a, b);
  return c != 0 ? c < 0 : std::strcmp(a, b) < 0;
}

bool is_drive_root(const char* path) {
  char root[kPathRoom];
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (drive_root(letter, root, kPathRoom) && std::strcmp(root, path) == 0) return true;
  return false;
}

// The entry a path without wildcards names.
int32_t find_one(const char* chars, int32_t n, FileFound found, void* context) {
  char path[kPathRoom];
  struct stat info;
  if (!path_to_linux(chars, n, path, kPathRoom)) return 0;
  // stat follows a symbolic link; when the target is missing, lstat describes the link itself, so
  // a dangling link is still found.
  if (stat(path, &info) != 0 && lstat(path, &info) != 0) return 0;
  const char* name = std::strrchr(path, '/');
  // For the path "/" nothing follows the slash, so the slash itself serves as the name. The
  // callback's answer is ignored, as there is no second entry to stop before.
  found(name[1] ? name + 1 : name, path, info, context);
  return 1;
}

}  // namespace

// Trailing blanks go first, then the text is cut behind its last separator: "C:\docs\*.txt" has 13
// characters, last becomes 8 and the mask is "*.txt". Matching names are collected and sorted
// before the first callback, so found runs with the directory already closed.
int32_t file_find(const char* chars, int32_t n, FileFound found, void* context) {
  while (n > 0 && static_cast<uint8_t>(chars[n - 1]) <= ' ') --n;
  int32_t last = n;
  while (last > 0 && !separator(chars[last - 1])) --last;
  // Without a separator a drive prefix still counts as the directory: "C:*.txt" splits into "C:"
  // and "*.txt".
  if (last == 0 && n >= 2 && chars[1] == ':') last = 2;
  const char* mask = chars + last;
  int32_t mask_n = n - last;
  // An empty mask, left by a trailing separator, holds no wildcard either, so the whole text goes
  // to find_one.
  if (std::none_of(mask, mask + mask_n, wildcard))
    return n > 0 ? find_one(chars, n, found, context) : 0;

  char dir[kPathRoom];
  if (!(last > 0 ? path_to_linux(chars, last, dir, kPathRoom)
                 : path_to_linux(".", 1, dir, kPathRoom)))
    return 0;
  DIR* stream = opendir(dir);
  if (!stream) return 0;
  bool root = is_drive_root(dir);
  NameList names;
  char converted[kPathRoom];
  while (dirent* entry = readdir(stream)) {
    const char* name = entry->d_name;
    if (root && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)) continue;
    int32_t un = static_cast<int32_t>(std::strlen(name));
    if (un >= kPathRoom) continue;
    // The name is converted to the code page for the comparison with the mask; the list keeps the
    // UTF-8 form, which the path needs later.
    int32_t cn = code_page_from_utf8(g_language.code_page, name, un, converted, kPathRoom);
    if (path_mask_match(mask, mask_n, converted, cn)) names.add(name);
  }
  closedir(stream);
  std::sort(names.starts, names.starts + names.count,
            [&](int32_t a, int32_t b) { return name_before(names.bytes + a, names.bytes + b); });
  int32_t passed = 0;
  for (int32_t i = 0; i < names.count; ++i) {
    char path[kPathRoom];
    // A directory of one character is "/" itself and gets no second slash.
    int written = std::snprintf(path, sizeof path, "%s%s%s", dir, dir[1] == 0 ? "" : "/", names[i]);
    struct stat info;
    if (written >= static_cast<int>(sizeof path)) continue;
    if (stat(path, &info) != 0 && lstat(path, &info) != 0) continue;
    // Counted before the call, so the entry at which found stops is included: a callback that
    // returns false at once gives 1.
    ++passed;
    if (!found(names[i], path, info, context)) break;
  }
  return passed;
}

namespace {

bool append_name(const char* name, const char*, const struct stat&, void* context) {
  Text& list = *static_cast<Text*>(context);
  Text t = text_from_utf8(name);
  text_append(list, t);
  text_append_chars(list, "\r\n");
  text_release(t);
  return true;
}

// Every mask of a list separated by semicolons, trimmed; the names found by
// each follow one another with CR LF after each.
void file_list_function(Text& result) {
  Text masks;
  if (engine::self().data1) {
    text_init(masks);
    engine::run_value(masks);
  } else {
    masks = text_from_chars("*.*");
  }
  Text list = text_from_chars("", 0);
  const char* c = text_chars(masks);
  int32_t n = text_length(masks);
  // "*.c; *.h" has n = 8: the first pass takes 0 to 3, the second starts at 4, trims to 5 and ends
  // at 8, then start becomes 9 and the loop ends.
  for (int32_t start = 0; start <= n;) {
    int32_t end = start;
    while (end < n && c[end] != ';') ++end;
    int32_t a = start, b = end;
    while (a < b && static_cast<uint8_t>(c[a]) <= ' ') ++a;
    while (b > a && static_cast<uint8_t>(c[b - 1]) <= ' ') --b;
    // Empty pieces, as in "*.c;;*.h", are skipped. A file that two masks match is listed twice.
    if (b > a) file_find(c + a, b - a, append_name, &list);
    start = end + 1;
  }
  text_assign(result, list);
  text_release(list);
  text_release(masks);
}

// The masks are optional: without a child that gives a text, "*.*".
bool file_list_rule(int32_t item) {
  int32_t start = engine::code_size();
  // The command goes in ahead of its child with data1 0; data1 becomes 1 only once the child has
  // compiled, which tells file_list_function to evaluate it.
  int32_t header = engine::code_append(file_list_function, 0);
  int32_t child = engine::tree_first_child(item);
  if (child >= 0 && engine::compile(ResultKind::kText, child)) {
    engine::code_at(header).data1 = 1;
  } else {
    // Drops whatever the failed child left behind and keeps the one command appended at start.
    engine::code_truncate(start + 1);
  }
  return true;
}

}  // namespace

void register_file_list_translations() {
  static const engine::Translation table[] = {
      engine::custom(642, ResultKind::kText, file_list_rule),
  };
  engine::add_translations(table);
}

}  // namespace sys
