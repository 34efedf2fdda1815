/*
 * Reads and stores per-language display names of files through an INI settings file in each
 * directory. The command and the function fetch the current write or read file name from g_files
 * and pass it to alias_write or alias_read. Both split it with alias_place; reading then tries the
 * sections in the order lookup_order gives, while writing touches the current language's section
 * alone. A failed write sets g_files.error, but a read that finds no alias falls back to the file
 * name.
 */
#include "system/aliases.h"

#include <cstdio>
#include <cstring>

#include "engine/exec.h"
#include "system/files.h"
#include "system/ini_file.h"
#include "system/paths.h"
#include "values/language.h"

using namespace values;
using namespace engine;

namespace sys {

namespace {

constexpr int32_t kFileAliasId = 751;

constexpr char kAliasesFile[] = "ALIASES.INI";

bool separator(char c) { return c == '\\' || c == '/'; }

// Where a file's alias lives: the settings file (a Linux path) and the key
// (a part of the name). False when the settings file cannot be mapped.
struct AliasPlace {
  char file[kPathRoom];
  // Points into the name given to alias_place and has no terminator, so that text must outlive the
  // place.
  const char* key;
  int32_t key_n;
};

bool alias_place(Text name, AliasPlace& place) {
  const char* chars = text_chars(name);
  int32_t n = text_length(name);
  // "C:\data\" gives the key "data" and the settings file "C:\ALIASES.INI".
  if (n > 0 && separator(chars[n - 1])) --n;
  int32_t cut = n;
  while (cut > 0 && !separator(chars[cut - 1])) --cut;
  // Without a separator, "C:name.txt" is cut at 2, after the colon, leaving the key "name.txt".
  if (cut == 0)
    for (int32_t i = n; i > 0 && cut == 0; --i)
      if (chars[i - 1] == ':') cut = i;
  place.key = chars + cut;
  place.key_n = n - cut;
  Text settings = text_left(name, cut);
  text_append_chars(settings, kAliasesFile);
  bool mapped = path_to_linux(settings, place.file, sizeof place.file);
  text_release(settings);
  return mapped;
}

// The languages whose sections are searched, in order, without repeats.
int32_t lookup_order(int32_t* ids) {
  int32_t count = 0;
  auto add = [&](int32_t id) {
    for (int32_t i = 0; i < count; ++i)
      if (ids[i] == id) return;
    ids[count++] = id;
  };
  add(g_language.current_id);
  add(language_row(g_language.startup_row).id);
  add(language_row(kEnglishRow).id);
  for (int32_t row = 0; row < kLanguageRowCount; ++row) add(language_row(row).id);
  return count;
}

void file_alias_command() {
  Text value;
  text_init(value);
  // The value is evaluated before the write file's name is fetched, so a name changed by the
  // evaluation is the one used.
  engine::run_value(value);
  alias_write(g_files.write.name ? g_files.write.name : TextBlock::empty_block(), value);
  text_release(value);
}

void file_alias_function(Text& result) {
  Text alias = alias_read(g_files.read.name ? g_files.read.name : TextBlock::empty_block());
  text_assign(result, alias);
  text_release(alias);
}

const engine::Translation kTranslations[] = {
    engine::params(kFileAliasId, ResultKind::kCommand, file_alias_command,
                   engine::one_child<ResultKind::kText>()),
    engine::leaf(kFileAliasId, ResultKind::kText, file_alias_function),
};

}  // namespace

int32_t alias_section(int32_t language_id, char* out) {
  // The longest result, "LANGID -2147483648", takes 18 characters and a terminator, within the 20
  // bytes.
  return std::snprintf(out, 20, "LANGID %d", static_cast<int>(language_id));
}

Text alias_read(Text file_name) {
  if (text_length(file_name) == 0) {
    g_files.error = true;
    return text_from_chars("", 0);
  }
  AliasPlace place;
  bool mapped = alias_place(file_name, place);
  IniDocument document;
  if (mapped && ini_load(place.file, document)) {
    // Room for the three preferred languages plus one entry per table row, even if none repeat.
    int32_t ids[3 + kLanguageRowCount];
    int32_t count = lookup_order(ids);
    for (int32_t i = 0; i < count; ++i) {
      char section[20];
      int32_t section_n = alias_section(ids[i], section);
      const char* value;
      int32_t length;
      if (ini_find(document, section, section_n, place.key, place.key_n, value, length) &&
          length > 0) {
        // Made before the release, while the document that value came from still exists.
        Text alias = text_from_chars(value, length < kAliasLimit ? length : kAliasLimit);
        ini_release(document);
        return alias;
      }
    }
    ini_release(document);
  }
  // The default: the key without its extension.
  int32_t n = place.key_n;
  while (n > 0 && place.key[n - 1] != '.') --n;
  // "a.tar.gz" stops at n = 6 and gives "a.tar"; without a dot n reaches 0 and the whole key is
  // returned.
  return text_from_chars(place.key, n > 0 ? n - 1 : place.key_n);
}

void alias_write(Text file_name, Text value) {
  if (text_length(file_name) == 0) {
    g_files.error = true;
    return;
  }
  Text trimmed = text_copy(value);
  text_trim_left(trimmed);
  text_trim_right(trimmed);
  AliasPlace place;
  char section[20];
  int32_t section_n = alias_section(g_language.current_id, section);
  int32_t n = text_length(trimmed);
  // A place that cannot be mapped skips the write, and a null value stands for removal.
  bool ok = alias_place(file_name, place) &&
            ini_write(place.file, section, section_n, place.key, place.key_n,
                      n > 0 ? text_chars(trimmed) : nullptr, n);
  if (!ok) g_files.error = true;
  text_release(trimmed);
}

void register_alias_translations() { engine::add_translations(kTranslations); }

}  // namespace sys
