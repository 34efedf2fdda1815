// File aliases: display names of files, per directory and per language,
// kept in the settings file "ALIASES.INI" beside the files they describe.
// Each language has the section "LANGID " followed by its identifier in
// decimal; keys are file names without their directory, values the display
// names.
//
// For a file name (a Windows path in the current code page) one trailing
// separator is removed; the key is the part after the last backslash or
// slash (or, without one, after a drive colon); the settings file is the
// directory part followed by "ALIASES.INI", found through the path mapping,
// so an existing "aliases.ini" in any letter case serves.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace sys {

// Longest display name read, in bytes.
constexpr int32_t kAliasLimit = 1023;

// The display name of a file: the first non-empty value for its key in the
// sections of the current language, the language selected at start-up,
// English and then every other language of the table, in that order; by
// default the file's name without its extension. An empty name sets the
// file error flag and gives the empty text.
values::Text alias_read(values::Text file_name);

// Stores value, trimmed at both ends, as the display name of the file in
// the current language's section; an empty value removes it. An empty name
// or a failure sets the file error flag.
void alias_write(values::Text file_name, values::Text value);

// The section of a language: "LANGID " and the identifier, into out (at
// least 20 bytes); returns its length.
int32_t alias_section(int32_t language_id, char* out);

// Registers file_alias (the command for the write file, the function for
// the read file).
void register_alias_translations();

}  // namespace sys
