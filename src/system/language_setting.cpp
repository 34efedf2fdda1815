/*
 * Settles which language id applies by trying sources in a fixed order and stopping at the first
 * that parses, with the locale's language name as the last resort. Text from the option, the
 * environment and the settings files passes through the same parser, so one set of rules decides
 * what counts as an id. Locale names are looked up in a constant table that gives both an id and a
 * code page. Nothing is cached: each call reads the environment again, and the files when it gets
 * that far.
 */
#include "system/language_setting.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "system/ini_file.h"

namespace sys {

namespace {

// $HOME, else the home directory of the user's entry in the password
// database (a service or a cron job may run without HOME); null without
// either.
const char* home_directory() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; otherwise paths built from it would start at the file system
  // root.
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir && *entry->pw_dir ? entry->pw_dir : nullptr;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The Language entry before the first section of a settings file, or -1
// when the file has none or its value is no language id.
int32_t setting_in_file(const char* path) {
  IniDocument document;
  if (!ini_load(path, document)) return -1;
  const char* value;
  int32_t length;
  int32_t id = -1;
  char text[16];
  // The value comes with a length, so it is copied and terminated before parsing. Values of 16 or
  // more characters do not fit with the terminator and count as no setting.
  if (ini_find(document, "", 0, "Language", 8, value, length) &&
      length < static_cast<int32_t>(sizeof text)) {
    std::memcpy(text, value, static_cast<size_t>(length));
    text[length] = 0;
    if (!parse_language_id(text, id)) id = -1;
  }
  ini_release(document);
  return id;
}

// An id of 0 marks a row that supplies a code page only. The code page cannot be derived from the
// id: "hr" and "sr" share 26 but use 1250 and 1251.
struct LanguageName {
  const char* name;
  int32_t id;
  int32_t code_page;
};

// The languages of the language table, then languages that only choose a
// system code page. Aliases share an id (Norwegian Bokmål and Nynorsk,
// Serbo-Croatian languages).
constexpr LanguageName kLanguages[] = {
    {"bg", 2, 1251},
    {"cs", 5, 1250},
    {"da", 6, 1252},
    {"de", 7, 1252},
    {"el", 8, 1253},
    {"en", 9, 1252},
    {"es", 10, 1252},
    {"fi", 11, 1252},
    {"fr", 12, 1252},
    {"hu", 14, 1250},
    {"is", 15, 1252},
    {"it", 16, 1252},
    {"nl", 19, 1252},
    {"no", 20, 1252},
    {"nb", 20, 1252},
    {"nn", 20, 1252},
    {"pl", 21, 1250},
    {"pt", 22, 1252},
    {"ro", 24, 1250},
    {"ru", 25, 1251},
    {"hr", 26, 1250},
    {"bs", 26, 1250},
    {"sr", 26, 1251},
    {"sk", 27, 1250},
    {"sq", 28, 1250},
    {"sv", 29, 1252},
    {"tr", 31, 1254},
    // Code pages only.
    {"sl", 0, 1250},
    {"uk", 0, 1251},
    {"be", 0, 1251},
    {"mk", 0, 1251},
    {"kk", 0, 1251},
    {"az", 0, 1254},
    {"he", 0, 1255},
    {"ar", 0, 1256},
    {"fa", 0, 1256},
    {"ur", 0, 1256},
    {"et", 0, 1257},
    {"lv", 0, 1257},
    {"lt", 0, 1257},
    {"vi", 0, 1258},
    {"th", 0, 874},
    {"ja", 0, 932},
    {"zh", 0, 936},
    {"ko", 0, 949},
};

// The comparison is exact, so name must already be lower case, as locale_language leaves it.
const LanguageName* find_language(const char* name) {
  for (const LanguageName& language : kLanguages)
    if (std::strcmp(language.name, name) == 0) return &language;
  return nullptr;
}

}  // namespace

bool xdg_path(const char* variable, const char* fallback, const char* tail, char* out,
              int32_t room) {
  const char* base = std::getenv(variable);
  const char* home = home_directory();
  int written = -1;
  if (base && *base == '/')
    written = std::snprintf(out, room, "%s/%s", base, tail);
  else if (home && *home)
    written = std::snprintf(out, room, "%s/%s/%s", home, fallback, tail);
  // snprintf returns the length the whole path needs, so a result equal to room already means the
  // last character was cut off. The initial -1 covers the case without any base directory.
  return written > 0 && written < room;
}

bool user_config_file(char* out, int32_t room) {
  return xdg_path("XDG_CONFIG_HOME", ".config", "vorlin/vorlin.conf", out, room);
}

bool parse_language_id(const char* text, int32_t& id) {
  if (!text) return false;
  while (blank(*text)) ++text;
  bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // strtoul would itself skip blanks and accept a sign; requiring a digit first rejects "-1" and a
  // bare "0x". A letter in decimal text passes here but is left at end and fails below.
  if (!std::isxdigit(static_cast<unsigned char>(*digits))) return false;
  char* end;
  unsigned long value = std::strtoul(digits, &end, hex ? 16 : 10);
  while (blank(*end)) ++end;
  // "0x409" gives 1033, while "12ab" stops at "a" and is refused. id is written only on success.
  if (*end != 0 || value > 65535) return false;
  id = static_cast<int32_t>(value);
  return true;
}

int32_t language_setting(const char* option, const char* system_config) {
  int32_t id;
  if (parse_language_id(option, id)) return id;
  if (parse_language_id(std::getenv("VORLIN_LANGUAGE"), id)) return id;
  char path[4096];
  // 0 is a valid setting and ends the search, so a 0 in the user's file hides the system file's
  // value; only -1 moves on.
  if (user_config_file(path, sizeof path) && (id = setting_in_file(path)) >= 0) return id;
  return setting_in_file(system_config);
}

void locale_language(char* name, int room) {
  const char* locale = nullptr;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = std::getenv(variable);
    // The first non-empty variable decides, even if it is "C"; later ones are then not consulted.
    if (locale && *locale) break;
  }
  int n = 0;
  if (locale)
    for (; n < room - 1 && std::isalpha(static_cast<unsigned char>(locale[n])); ++n)
      name[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(locale[n])));
  name[n] = 0;
  // Letters end at the first other character, so "C.UTF-8" also arrives here as "c".
  if (std::strcmp(name, "c") == 0 || std::strcmp(name, "posix") == 0) name[0] = 0;
}

int32_t language_id_of(const char* name) {
  const LanguageName* language = find_language(name);
  // 0 also comes back for known names that have only a code page, such as "ja".
  return language ? language->id : 0;
}

int32_t code_page_of(const char* name) {
  const LanguageName* language = find_language(name);
  return language ? language->code_page : 1252;
}

int32_t user_language_id(const char* option, const char* system_config) {
  int32_t id = language_setting(option, system_config);
  // Both -1 (no setting) and 0 (explicitly left to the locale) continue below.
  if (id > 0) return id;
  char name[16];
  locale_language(name, sizeof name);
  return language_id_of(name);
}

}  // namespace sys
