// Settings files in the Windows INI form: "[section]" lines, then
// "key=value" lines, comments starting with ";".
//
// Reading follows what programs written for Windows expect of such files:
// * lines end in CR LF, LF or CR; spaces and tabs around a line, a section
//   name, a key and a value do not count;
// * section names and keys are compared ignoring letter case (in the
//   current code page); the first section of a name is the one used, and
//   the first entry of a key in it;
// * a value enclosed in a pair of double or single quotes loses them;
// * a line without "=" is a key with an empty value;
// * lines before the first section belong to no section; readers reach them
//   with an empty section name (section_n 0), writers cannot change them.
//
// Writing changes only the line of the key: comments, spacing, other
// entries and the file's line ends stay as they were. A new key goes after
// the last entry of its section, a new section at the end of the file;
// a new file gets CR LF line ends. The file is replaced as a whole (a new
// file renamed over the old one), so an interrupted write leaves the old
// contents. Names or values that could not be read back as written (line
// breaks anywhere, "=" or a leading "[" or ";" in a key, "]" in a section
// name, an empty key or section name) are refused.
//
// Texts are bytes as they stand (the current code page); paths are Linux
// paths. Buffers come from the run-time allocator.
#pragma once

#include <cstdint>

namespace sys {

// The bytes of a settings file held in memory.
struct IniDocument {
  char* bytes = nullptr;
  int32_t size = 0;
};

// Reads a whole file; false, with the document empty, when it is missing
// or cannot be read.
bool ini_load(const char* path, IniDocument& document);

void ini_release(IniDocument& document);

// Finds the value of key in section: sets value and length (pointing into
// the document, quotes removed) and returns true; false when the section or
// the key is missing.
bool ini_find(const IniDocument& document, const char* section, int32_t section_n, const char* key,
              int32_t key_n, const char*& value, int32_t& length);

// One entry of a section: its key and its value (quotes removed), pointing
// into the document.
struct IniEntry {
  const char* key;
  int32_t key_n;
  const char* value;
  int32_t value_n;
};

// Walks the entries of section in the order of the file: position starts at
// 0 and each call puts the next entry into entry and returns true; false
// after the last one (or when the section is missing).
bool ini_next_entry(const IniDocument& document, const char* section, int32_t section_n,
                    int32_t& position, IniEntry& entry);

// Sets key in section to value (value null: removes the key). False, with
// the document unchanged, when a name or the value is refused. Removing a
// missing key changes nothing and succeeds.
bool ini_edit(IniDocument& document, const char* section, int32_t section_n, const char* key,
              int32_t key_n, const char* value, int32_t value_n);

// Writes the document as the whole file; false when it cannot.
bool ini_save(const char* path, const IniDocument& document);

// The value of key in section of the file at path into out (room bytes,
// terminator included; longer values are cut). Returns the length, or -1
// when the file, the section or the key is missing.
int32_t ini_read(const char* path, const char* section, int32_t section_n, const char* key,
                 int32_t key_n, char* out, int32_t room);

// Sets (or, value null, removes) key in section of the file at path. A
// missing file is made when a value is set. False on a refused name or value
// and when the file cannot be read or written.
bool ini_write(const char* path, const char* section, int32_t section_n, const char* key,
               int32_t key_n, const char* value, int32_t value_n);

}  // namespace sys
