// Pieces of the file module shared among its own files (the search for
// names matching a mask), and the registration of each subject's
// translations, which the module list calls.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "values/text.h"

namespace sys {

// Opens the read file when it is not open (the idle countdown restarts);
// false, with the error flag set, when it cannot be.
bool file_open_for_reading();

// The Linux path of a name given as a parameter: trimmed, mapped; false
// with the error flag set for an empty or unmappable name.
bool file_param_path(values::Text name, char* out, int32_t room);

// Calls found for every entry matching a Windows path whose last component
// may hold the wildcards "*" and "?" (the directory part may not), in the
// order of the names ignoring case. name is the entry's name in UTF-8,
// path its full Linux path, info its stat; a false return stops the search.
// Returns the number of entries passed. A path without wildcards finds the
// one entry it names. "." and ".." are found except at a drive's root.
using FileFound = bool (*)(const char* name, const char* path, const struct stat& info,
                           void* context);
int32_t file_find(const char* chars, int32_t n, FileFound found, void* context);

// Wraps a logic function as the command that discards its result.
template <uint8_t (*F)()>
void discard_result() {
  F();
}

void register_file_value_translations();
void register_file_command_translations();
void register_file_list_translations();
void register_drive_translations();

}  // namespace sys
