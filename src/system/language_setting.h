// Where the user's language and the system code page come from on Linux.
// The Language setting (a language id) is taken from the first of: the
// option --language, the environment variable VORLIN_LANGUAGE, the
// "Language=" line before the first section of the user's settings file
// and of the system file (docs/settings.md). Without a setting, or
// with the setting 0, the language of the locale (LC_ALL, LC_MESSAGES,
// LANG) is the user's language.
#pragma once

#include <cstdint>

namespace sys {

constexpr const char* kSystemConfigFile = "/etc/vorlin.conf";

// A path below an XDG base directory: $variable/tail when the variable
// holds an absolute path, else HOME/fallback/tail, HOME being $HOME or,
// when that is unset or empty, the user's home directory in the password
// database. False without either, or when the path does not fit into room
// bytes.
bool xdg_path(const char* variable, const char* fallback, const char* tail, char* out,
              int32_t room);

// The user's settings file, $XDG_CONFIG_HOME/vorlin/vorlin.conf.
bool user_config_file(char* out, int32_t room);

// Parses a language id: decimal, or hexadecimal after "0x". False when the
// text is not a whole number from 0 to 65535 (surrounding blanks allowed).
bool parse_language_id(const char* text, int32_t& id);

// The Language setting, or -1 when no source gives a valid one. option is
// the value of --language (null without the option); system_config is the
// system file's path.
int32_t language_setting(const char* option, const char* system_config);

// The locale's language name ("cs" of "cs_CZ.UTF-8"), lower case, into
// name (room for at least 4 characters); empty for "C", "POSIX" or no locale.
void locale_language(char* name, int room);

// Primary language id of an ISO 639 language name, 0 when unknown.
int32_t language_id_of(const char* name);

// System code page of an ISO 639 language name: 1250 Central European, 1251
// Cyrillic, 1252 Western (also for unknown names), 1253 Greek, ...
int32_t code_page_of(const char* name);

// The start-up language id: the setting if non-zero, else the locale's.
int32_t user_language_id(const char* option, const char* system_config);

}  // namespace sys
