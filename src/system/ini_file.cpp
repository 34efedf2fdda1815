/*
 * Parses settings text in place: next_line describes each line as offsets into the document's
 * bytes, and every lookup, walk and edit is built on it. For a lookup or an edit, locate scans to
 * the key and notes where a new entry would go; ini_find returns pointers from that result, while
 * change turns it into a single splice that builds a new buffer. ini_read and ini_write wrap
 * loading, one such step and releasing around a path, and ini_write relies on the errno that
 * ini_load leaves. The document owns its buffer, so pointers and offsets taken from it hold only
 * until the next edit or release.
 */
#include "system/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "values/code_page.h"
#include "values/language.h"

using namespace values;

namespace sys {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool line_end(char c) { return c == '\n' || c == '\r'; }

bool has_line_end(const char* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (line_end(s[i])) return true;
  return false;
}

// n becomes an unsigned length in memchr, so it must not be negative; acceptable tests the lengths
// before it calls this.
bool has_char(const char* s, int32_t n, char c) { return std::memchr(s, c, n) != nullptr; }

bool blank_at_ends(const char* s, int32_t n) { return n > 0 && (blank(s[0]) || blank(s[n - 1])); }

// The offsets move towards each other and stop when they meet, so a range of blanks only ends up
// empty with start equal to end, never crossed.
void trim(const char* bytes, int32_t& start, int32_t& end) {
  while (start < end && blank(bytes[start])) ++start;
  while (end > start && blank(bytes[end - 1])) --end;
}

// Names compare as Windows compares them: letter case ignored in the code
// page of the texts.
bool same_name(const char* a, int32_t an, const char* b, int32_t bn) {
  // Folding maps one byte to one byte, so names of different lengths cannot match.
  if (an != bn) return false;
  const uint8_t* lower = code_page_lower_table(g_language.code_page);
  // The casts matter where char is signed: a byte above 127 would otherwise index before the
  // table.
  for (int32_t i = 0; i < an; ++i)
    if (lower[static_cast<uint8_t>(a[i])] != lower[static_cast<uint8_t>(b[i])]) return false;
  return true;
}

// kOther covers blank lines and comments, which locate and ini_next_entry pass over.
enum class Kind : uint8_t { kOther, kSection, kEntry };

// One line of a document: where it starts and ends (without its line end),
// where the next begins, and what it holds. For a section, name is its
// name; for an entry, name is the key and value the value as it stands.
struct Line {
  // All fields are offsets into the document's bytes. end is taken before blanks are trimmed, so
  // name to end covers trailing blanks, and start to next covers the whole line with its line end.
  int32_t start = 0, end = 0, next = 0;
  Kind kind = Kind::kOther;
  int32_t name = 0, name_end = 0;
  int32_t value = 0, value_end = 0;
};

// Reads the line that starts at position into line; false at the end.
bool next_line(const IniDocument& document, int32_t position, Line& line) {
  const char* bytes = document.bytes;
  int32_t size = document.size;
  if (position >= size) return false;
  line = Line{};
  line.start = position;
  // A UTF-8 byte order mark, left by editors, is not part of the first line.
  if (position == 0 && size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) position = 3;
  int32_t end = position;
  while (end < size && !line_end(bytes[end])) ++end;
  line.end = end;
  line.next = end;
  // CR LF counts as one line end, and so does either byte alone. In "a=1", CR, LF, "b=2", end is 3
  // and next is 5.
  if (line.next < size && bytes[line.next] == '\r') ++line.next;
  if (line.next < size && bytes[line.next] == '\n') ++line.next;
  int32_t start = position;
  trim(bytes, start, end);
  // The test follows the trim, so an indented ";" still starts a comment.
  if (start == end || bytes[start] == ';') return true;
  if (bytes[start] == '[') {
    // The first "]" ends the name and the rest of the line is ignored; without one, the name runs
    // to the end of the line.
    const char* close = static_cast<const char*>(std::memchr(bytes + start, ']', end - start));
    line.kind = Kind::kSection;
    line.name = start + 1;
    line.name_end = close ? static_cast<int32_t>(close - bytes) : end;
    trim(bytes, line.name, line.name_end);
    return true;
  }
  line.kind = Kind::kEntry;
  // Only the first "=" divides the line, so a value may contain more of them. For "  path = a=b"
  // the "=" is at 7, the name trims to 2..6 and the value to 9..12. Without "=", the value starts
  // at end and is empty.
  const char* equals = static_cast<const char*>(std::memchr(bytes + start, '=', end - start));
  line.name = start;
  line.name_end = equals ? static_cast<int32_t>(equals - bytes) : end;
  trim(bytes, line.name, line.name_end);
  line.value = equals ? static_cast<int32_t>(equals - bytes) + 1 : end;
  line.value_end = end;
  trim(bytes, line.value, line.value_end);
  return true;
}

bool line_is(const IniDocument& document, const Line& line, Kind kind, const char* name,
             int32_t n) {
  return line.kind == kind &&
         same_name(document.bytes + line.name, line.name_end - line.name, name, n);
}

// The value of an entry line, without a pair of enclosing quotes.
void value_of(const IniDocument& document, const Line& line, const char*& value, int32_t& length) {
  int32_t start = line.value;
  int32_t end = line.value_end;
  const char* bytes = document.bytes;
  // The length test keeps a lone quote from counting as both the opening and the closing one. Only
  // one pair is removed, which lets append_entry protect a value that has quotes of its own.
  if (end - start >= 2 && bytes[start] == bytes[end - 1] &&
      (bytes[start] == '"' || bytes[start] == '\'')) {
    ++start;
    --end;
  }
  value = bytes + start;
  length = end - start;
}

// What a document holds for one key: the key's line, and where a new entry
// of the section would go (after its last entry, or after its header).
struct Place {
  // key_line has meaning only when key is true, and change uses insert only when section is true.
  bool section = false;
  bool key = false;
  Line key_line;
  int32_t insert = 0;
};

Place locate(const IniDocument& document, const char* section, int32_t section_n, const char* key,
             int32_t key_n) {
  Place place;
  // Without a section name the lines before the first section are searched.
  bool inside = section_n == 0;
  place.section = inside;
  Line line;
  for (int32_t position = 0; next_line(document, position, line); position = line.next) {
    if (line.kind == Kind::kSection) {
      // The next header ends the search, so a later section of the same name is never reached.
      if (inside) break;
      if (line_is(document, line, Kind::kSection, section, section_n)) {
        place.section = inside = true;
        place.insert = line.next;
      }
    } else if (inside && line.kind == Kind::kEntry) {
      // Only entries move the insertion point, so blank lines and comments after the last entry
      // stay below a new one. In "[a]\nx=1\n\n[b]\n" the header gives 4 and x=1 gives 8, just
      // before the blank line.
      place.insert = line.next;
      // The scan goes on after a match, so the test of place.key is what makes the first of
      // several equal keys win.
      if (!place.key && line_is(document, line, Kind::kEntry, key, key_n)) {
        place.key = true;
        place.key_line = line;
      }
    }
  }
  return place;
}

// The line end of a document: the first one it uses, CR LF when it has none.
const char* line_end_of(const IniDocument& document) {
  const char* bytes = document.bytes;
  for (int32_t i = 0; i < document.size; ++i) {
    if (bytes[i] == '\n') return "\n";
    if (bytes[i] == '\r') return i + 1 < document.size && bytes[i + 1] == '\n' ? "\r\n" : "\r";
  }
  return "\r\n";
}

// A growing byte string over the run-time allocator.
struct Bytes {
  // There is no destructor: whoever fills the string frees data, as change does. data stays null
  // until something is appended.
  char* data = nullptr;
  int32_t size = 0;
  int32_t capacity = 0;

  void append(const char* s, int32_t n) {
    if (n <= 0) return;
    if (size + n > capacity) {
      // Doubling keeps a run of small appends from reallocating each time; a first append of 5
      // bytes reserves 74.
      capacity = (size + n) * 2 + 64;
      data = static_cast<char*>(core::mem_reallocate(data, capacity));
    }
    std::memcpy(data + size, s, static_cast<size_t>(n));
    size += n;
  }
  void append(const char* s) { append(s, static_cast<int32_t>(std::strlen(s))); }
};

// A value that would lose blanks at its ends or enclosing quotes when read
// back is written inside double quotes, which reading removes again.
bool needs_quotes(const char* value, int32_t n) {
  if (n == 0) return false;
  if (blank_at_ends(value, n)) return true;
  // A value already inside quotes gets a second pair, because value_of would otherwise strip its
  // own.
  return n >= 2 && value[0] == value[n - 1] && (value[0] == '"' || value[0] == '\'');
}

void append_entry(Bytes& out, const char* key, int32_t key_n, const char* value, int32_t value_n) {
  out.append(key, key_n);
  out.append("=", 1);
  bool quote = needs_quotes(value, value_n);
  if (quote) out.append("\"", 1);
  out.append(value, value_n);
  if (quote) out.append("\"", 1);
}

// Replaces the bytes from .. to of the document by insertion.
void splice(IniDocument& document, int32_t from, int32_t to, const Bytes& insertion) {
  // Needs 0 <= from <= to <= size. Replacing "x=1" by "x=22" in the 8 bytes "[a]\nx=1\n" has from
  // 4 and to 7, giving 8 - 3 + 4 = 9.
  int32_t size = document.size - (to - from) + insertion.size;
  char* bytes = static_cast<char*>(core::mem_allocate(size + 1));
  if (from > 0) std::memcpy(bytes, document.bytes, static_cast<size_t>(from));
  if (insertion.size > 0) std::memcpy(bytes + from, insertion.data, insertion.size);
  if (document.size > to)
    std::memcpy(bytes + from + insertion.size, document.bytes + to,
                static_cast<size_t>(document.size - to));
  bytes[size] = 0;
  // The old buffer goes only after both remaining parts are copied out of it. The insertion must
  // hold copies of its own, not pointers into the document.
  core::mem_free(document.bytes);
  document.bytes = bytes;
  document.size = size;
}

bool ends_in_line_end(const IniDocument& document, int32_t position) {
  return position > 0 && line_end(document.bytes[position - 1]);
}

// kNone is a success that changed nothing, which lets ini_write leave the file alone.
enum class Change : uint8_t { kRefused, kNone, kMade };

bool acceptable(const char* section, int32_t section_n, const char* key, int32_t key_n,
                const char* value, int32_t value_n) {
  if (section_n <= 0 || has_line_end(section, section_n) || has_char(section, section_n, ']') ||
      blank_at_ends(section, section_n))
    return false;
  // The length is tested first because key[0] is read further on. A leading "[" or ";" would make
  // next_line take the line for a header or a comment.
  if (key_n <= 0 || has_line_end(key, key_n) || has_char(key, key_n, '=') || key[0] == '[' ||
      key[0] == ';' || blank_at_ends(key, key_n))
    return false;
  return !value || !has_line_end(value, value_n);
}

Change change(IniDocument& document, const char* section, int32_t section_n, const char* key,
              int32_t key_n, const char* value, int32_t value_n) {
  if (!acceptable(section, section_n, key, key_n, value, value_n)) return Change::kRefused;
  Place place = locate(document, section, section_n, key, key_n);
  if (!value && !place.key) return Change::kNone;
  const char* eol = line_end_of(document);
  Bytes insertion;
  if (place.key) {
    const Line& line = place.key_line;
    if (!value) {
      // With an empty insertion, the whole line goes, including its indentation and line end.
      splice(document, line.start, line.next, insertion);
    } else {
      // The key keeps the spelling it has in the file.
      append_entry(insertion, document.bytes + line.name, line.name_end - line.name, value,
                   value_n);
      // Starting at name keeps the indentation, and stopping at end keeps the line end; blanks
      // around "=" and after the value are replaced, so "  x = 1" becomes "  x=5".
      splice(document, line.name, line.end, insertion);
    }
  } else {
    int32_t at = place.section ? place.insert : document.size;
    // A last line without a line end gets one first, or the new text would join it: adding y=2 to
    // "[a]\nx=1" inserts "\ny=2\n" at 7.
    if (at > 0 && !ends_in_line_end(document, at)) insertion.append(eol);
    if (!place.section) {
      // This second line end leaves a blank line before the new section, except in an empty
      // document.
      if (document.size > 0) insertion.append(eol);
      insertion.append("[", 1);
      insertion.append(section, section_n);
      insertion.append("]", 1);
      insertion.append(eol);
    }
    append_entry(insertion, key, key_n, value, value_n);
    insertion.append(eol);
    splice(document, at, at, insertion);
  }
  core::mem_free(insertion.data);
  return Change::kMade;
}

bool write_all(int fd, const char* bytes, int32_t n) {
  while (n > 0) {
    // write may take fewer bytes than asked for, so the loop goes on with the rest.
    ssize_t written = ::write(fd, bytes, static_cast<size_t>(n));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    n -= static_cast<int32_t>(written);
  }
  return true;
}

mode_t new_file_mode() {
  // umask reveals the old mask only by setting a new one, so it is put back at once. A mask of 022
  // gives mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ini_load(const char* path, IniDocument& document) {
  // The old contents are overwritten, not freed, so the caller passes a document that owns no
  // buffer.
  document = IniDocument{};
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // The size limit keeps room + 1 within int32_t.
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < INT32_MAX;
  if (!regular) {
    ::close(fd);
    errno = EINVAL;  // a directory or device is no settings file, and no missing one
    return false;
  }
  int32_t room = static_cast<int32_t>(info.st_size);
  char* bytes = static_cast<char*>(core::mem_allocate(room + 1));
  int32_t size = 0;
  for (;;) {
    // A file of unchanged size comes here too once its last byte is read: a read into no space
    // would return 0 just as the end does. For 100 bytes, room becomes 456 and the next read
    // reports the end.
    if (size == room) {  // the file grew while it was read
      room = room * 2 + 256;
      bytes = static_cast<char*>(core::mem_reallocate(bytes, room + 1));
    }
    ssize_t n = ::read(fd, bytes + size, static_cast<size_t>(room - size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved because closing and freeing may change it before the caller looks.
      int error = errno;
      ::close(fd);
      core::mem_free(bytes);
      errno = error;
      return false;
    }
    if (n == 0) break;
    size += static_cast<int32_t>(n);
  }
  ::close(fd);
  bytes[size] = 0;
  document.bytes = bytes;
  document.size = size;
  return true;
}

void ini_release(IniDocument& document) {
  core::mem_free(document.bytes);
  document = IniDocument{};
}

bool ini_find(const IniDocument& document, const char* section, int32_t section_n, const char* key,
              int32_t key_n, const char*& value, int32_t& length) {
  Place place = locate(document, section, section_n, key, key_n);
  if (!place.key) return false;
  value_of(document, place.key_line, value, length);
  return true;
}

bool ini_next_entry(const IniDocument& document, const char* section, int32_t section_n,
                    int32_t& position, IniEntry& entry) {
  Line line;
  // Position 0 doubles as the mark of a first call; once a header is found, position lies past it
  // and is never 0 again.
  if (position == 0 && section_n > 0) {
    // The first call finds the section's header.
    for (;; position = line.next) {
      if (!next_line(document, position, line)) return false;
      if (line_is(document, line, Kind::kSection, section, section_n)) break;
    }
    position = line.next;
  }
  for (; next_line(document, position, line); position = line.next) {
    if (line.kind == Kind::kSection) break;
    if (line.kind != Kind::kEntry) continue;
    // Returning skips the loop's own step, so position is moved on here.
    position = line.next;
    entry.key = document.bytes + line.name;
    entry.key_n = line.name_end - line.name;
    value_of(document, line, entry.value, entry.value_n);
    return true;
  }
  // Moving to the end makes further calls return false too, instead of walking into the section
  // that follows.
  position = document.size;
  return false;
}

bool ini_edit(IniDocument& document, const char* section, int32_t section_n, const char* key,
              int32_t key_n, const char* value, int32_t value_n) {
  return change(document, section, section_n, key, key_n, value, value_n) != Change::kRefused;
}

bool ini_save(const char* path, const IniDocument& document) {
  // A link is followed, so that the file it names gets the new contents.
  char resolved[PATH_MAX];
  // realpath fails for a file that does not exist yet, and then the path is used as given.
  const char* target = realpath(path, resolved) ? resolved : path;
  struct stat info;
  mode_t mode = stat(target, &info) == 0 ? info.st_mode & 07777 : new_file_mode();

  int32_t n = static_cast<int32_t>(std::strlen(target));
  char* temporary = static_cast<char*>(core::mem_allocate(n + 8));
  std::memcpy(temporary, target, static_cast<size_t>(n));
  // The 8 bytes include the terminating zero. Extending the target's own path puts the temporary
  // file in the same directory, as rename cannot cross file systems.
  std::memcpy(temporary + n, ".XXXXXX", 8);
  int fd = mkostemp(temporary, O_CLOEXEC);
  bool ok = fd >= 0;
  if (ok) {
    // mkostemp creates the file with access for its owner only, hence fchmod. fsync comes before
    // the rename so that the name never moves to contents not yet written out.
    ok = write_all(fd, document.bytes, document.size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close stands first so that it runs even after an earlier step has failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && rename(temporary, target) == 0;
    if (!ok) unlink(temporary);
  }
  core::mem_free(temporary);
  return ok;
}

int32_t ini_read(const char* path, const char* section, int32_t section_n, const char* key,
                 int32_t key_n, char* out, int32_t room) {
  IniDocument document;
  if (room > 0) out[0] = 0;
  if (!ini_load(path, document)) return -1;
  const char* value;
  int32_t length;
  int32_t result = -1;
  if (ini_find(document, section, section_n, key, key_n, value, length)) {
    // One byte is kept for the terminator: "hello" with room 4 gives "hel" and 3. With room 0 a
    // key that exists gives 0, still distinct from -1.
    result = room > 0 ? (length < room ? length : room - 1) : 0;
    if (room > 0) {
      std::memcpy(out, value, static_cast<size_t>(result));
      out[result] = 0;
    }
  }
  ini_release(document);
  return result;
}

bool ini_write(const char* path, const char* section, int32_t section_n, const char* key,
               int32_t key_n, const char* value, int32_t value_n) {
  IniDocument document;
  // A missing file goes on as an empty document. Any other failure stops here, so a file that
  // could not be read is not replaced by one holding just this entry.
  if (!ini_load(path, document) && errno != ENOENT) return false;
  Change made = change(document, section, section_n, key, key_n, value, value_n);
  bool ok = made == Change::kNone || (made == Change::kMade && ini_save(path, document));
  ini_release(document);
  return ok;
}

}  // namespace sys
