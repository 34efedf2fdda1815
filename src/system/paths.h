// Paths as programs written for Windows use them, mapped to Linux files.
//
// Programs build paths by hand: backslash separators, a drive letter and a
// colon, names in any letter case. A Windows path is mapped to a Linux path
// so:
// * backslashes and slashes both separate; "." and ".." are resolved in the
//   text, as Windows does, before anything is looked up;
// * "X:\rest" starts at the root of drive X, "\rest" at the root of the
//   current drive, "X:rest" at the current directory when it lies on drive X
//   (else at X's root), anything else at the current directory;
// * each component that names an existing entry finds it even when the
//   letter case differs (the exact name is preferred); components from the
//   first missing one on keep the case the program gave, so names that
//   programs create keep their case.
// Drive roots come from the [drives] section of the settings files
// (/etc/vorlin.conf, then $XDG_CONFIG_HOME/vorlin/vorlin.conf over it;
// docs/settings.md), lines such as "D: = /media/disk". By default Z: is the file system root and C:
// is $XDG_DATA_HOME/vorlin/drive_c (~/.local/share when unset, ~ from the password database
// without HOME), made on first use; without any, standard error says once that C: has no root.
// A Linux path goes back to Windows form under the drive with the longest root that contains it,
// so paths outside the other roots become "Z:\home\...".
//
// Texts on the program's side are bytes in the current code page; Linux
// paths are UTF-8. The current directory is the process's own, so that
// programs started by the run-time inherit it.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace sys {

// Room for a Linux path, terminator included.
constexpr int32_t kPathRoom = 4096;

// Maps n bytes of a Windows path in the current code page to a Linux path
// (UTF-8, absolute, no trailing slash except for "/") in out of room bytes.
// False for an empty path, a drive without a root, or a result that does not
// fit; out is then empty.
bool path_to_linux(const char* chars, int32_t n, char* out, int32_t room);
bool path_to_linux(values::Text path, char* out, int32_t room);

// The Windows form of a Linux path in UTF-8 (relative paths are taken from
// the current directory): "C:\Games\a.dat", "Z:\home\user", a drive root as
// "Z:\". A new Text in the current code page.
values::Text path_to_windows(const char* linux_path);

// The current directory in Windows form.
values::Text current_directory();

// Makes the directory that the Windows path names the current directory.
// False, with nothing changed, when it is not an existing directory.
bool set_current_directory(values::Text path);
bool set_current_directory(const char* chars, int32_t n);

// Start-up: the directory of the program's file (a Linux path) becomes the
// current directory, so relative paths find the files beside the program.
void paths_start(const char* program_path);

// The Linux root of drive letter (either case) into out; false when the
// drive has none. Drive C's default root is made here when missing.
bool drive_root(char letter, char* out, int32_t room);

// Bit i set when drive 'A' + i has a root (the logical drives).
uint32_t logical_drives();

// The letter of the drive that holds the current directory ('Z' outside
// the other roots).
char current_drive();

// Replaces the root of a drive (null removes the drive); used by tests and
// by start-up options. The settings file is read before the first change.
void set_drive_root(char letter, const char* linux_root);

// Reads the [drives] section of a settings file over the current roots
// (the settings files are read once, before the first use of a drive).
void read_drive_settings(const char* path);

// Finds an existing entry of the directory dir (Linux, UTF-8) whose name
// equals name (n bytes, UTF-8) ignoring letter case in the current code
// page, preferring the exact name; writes the entry's name into out. False
// when none matches.
bool path_find_entry(const char* dir, const char* name, int32_t n, char* out, int32_t room);

// True when the name (n bytes, current code page) matches the Windows mask
// ("*" any run, "?" any one character, letter case ignored; "*.*" matches
// every name, "a*." names without an extension).
bool path_mask_match(const char* mask, int32_t mask_n, const char* name, int32_t name_n);

}  // namespace sys
