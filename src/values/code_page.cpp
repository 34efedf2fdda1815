#include "values/code_page.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "core/memory.h"
#include "values/code_page_tables.h"

namespace values {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr size_t kIconvFailed = static_cast<size_t>(-1);

struct ReverseEntry {
  char16_t wide;
  uint8_t byte;
};

// What is known about one code page. Single-byte pages convert through the
// tables; multi-byte pages keep their iconv descriptors open.
struct Page {
  int32_t number = -1;  // resolved page number; -1 marks an unused slot
  bool known = false;
  bool single_byte = false;
  bool cases_ready = false;
  char name[24] = {};
  char16_t wide[256] = {};         // byte -> UTF-16 unit
  ReverseEntry reverse[256] = {};  // the same pairs sorted by wide
  iconv_t decoder = nullptr;       // page -> UTF-16LE (multi-byte pages)
  iconv_t encoder = nullptr;       // UTF-16LE -> page (multi-byte pages)
  uint8_t upper[256] = {};
  uint8_t lower[256] = {};
};

// A descriptor, or null when the C library lacks the conversion. (Null
// rather than iconv's own failure value keeps the page cache free of dynamic
// initialisation.)
iconv_t open_iconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
}

// A program switches between few pages; the least recently built one is
// replaced when more are used.
constexpr int kCachedPages = 16;
Page g_pages[kCachedPages];
int g_next_slot = 0;
int32_t g_system_page = 1252;

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The OEM page that Windows pairs with an ANSI page.
int32_t oem_page_of(int32_t ansi) {
  switch (ansi) {
    case 1250:
      return 852;
    case 1251:
      return 866;
    case 1252:
      return 850;
    case 1253:
      return 737;
    case 1254:
      return 857;
    case 1255:
      return 862;
    case 1256:
      return 720;
    case 1257:
      return 775;
    default:
      return 437;
  }
}

int32_t resolve(int32_t code_page) {
  switch (code_page) {
    case 0:
    case 3:
      return g_system_page;
    case 1:
      return oem_page_of(g_system_page);
    case 2:
      return 10000;
    default:
      return code_page;
  }
}

// The C library's name for a Windows code page number.
void iconv_name(int32_t code_page, char (&name)[24]) {
  const char* fixed = nullptr;
  switch (code_page) {
    case 65001:
      fixed = "UTF-8";
      break;
    case 20127:
      fixed = "ASCII";
      break;
    case 20866:
      fixed = "KOI8-R";
      break;
    case 21866:
      fixed = "KOI8-U";
      break;
    case 10000:
      fixed = "MACINTOSH";
      break;
    case 54936:
      fixed = "GB18030";
      break;
  }
  if (fixed)
    std::snprintf(name, sizeof name, "%s", fixed);
  else if (code_page >= 28591 && code_page <= 28606)
    std::snprintf(name, sizeof name, "ISO-8859-%d", static_cast<int>(code_page - 28590));
  else
    std::snprintf(name, sizeof name, "CP%d", static_cast<int>(code_page));
}

// Decodes one byte alone. False when the byte starts a longer sequence.
bool decode_single(iconv_t cd, uint8_t byte, char16_t& unit) {
  char in = static_cast<char>(byte);
  char* in_ptr = &in;
  size_t in_left = 1;
  char16_t out[4];
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  if (result == kIconvFailed && errno == EINVAL) return false;
  // Pages that compose characters hold a base letter back until flushed.
  if (result != kIconvFailed) iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
  // A byte the page leaves undefined stands for the code point of its value,
  // as the system's own tables do for the C1 range.
  unit = (result != kIconvFailed && out_left == sizeof out - 2) ? out[0] : byte;
  return true;
}

void build_reverse(Page& page) {
  for (int b = 0; b < 256; ++b) page.reverse[b] = {page.wide[b], static_cast<uint8_t>(b)};
  std::sort(page.reverse, page.reverse + 256, [](const ReverseEntry& x, const ReverseEntry& y) {
    return x.wide != y.wide ? x.wide < y.wide : x.byte < y.byte;
  });
}

void close_page(Page& page) {
  if (page.decoder) iconv_close(page.decoder);
  if (page.encoder) iconv_close(page.encoder);
  page.decoder = page.encoder = nullptr;
}

void build_page(Page& page, int32_t number) {
  close_page(page);
  page.number = number;
  page.known = page.single_byte = page.cases_ready = false;
  iconv_name(number, page.name);
  if (const char16_t* upper_half = code_page_table(number)) {
    page.known = page.single_byte = true;
    for (int b = 0; b < 256; ++b)
      page.wide[b] = b < 0x80 ? static_cast<char16_t>(b) : upper_half[b - 0x80];
    build_reverse(page);
    return;
  }
  iconv_t cd = open_iconv("UTF-16LE", page.name);
  if (!cd) return;
  page.known = true;
  page.single_byte = true;
  for (int b = 0; b < 256 && page.single_byte; ++b)
    page.single_byte = decode_single(cd, static_cast<uint8_t>(b), page.wide[b]);
  if (page.single_byte) {
    iconv_close(cd);
    build_reverse(page);
  } else {
    page.decoder = cd;
  }
}

Page& page_of(int32_t code_page) {
  int32_t number = resolve(code_page);
  for (Page& page : g_pages)
    if (page.number == number) return page;
  Page& page = g_pages[g_next_slot];
  g_next_slot = (g_next_slot + 1) % kCachedPages;
  build_page(page, number);
  return page;
}

// The byte of a single-byte page for a UTF-16 unit, or fallback.
uint8_t byte_of(const Page& page, char16_t unit, uint8_t fallback) {
  const ReverseEntry* end = page.reverse + 256;
  const ReverseEntry* it = std::lower_bound(
      page.reverse, end, unit, [](const ReverseEntry& e, char16_t u) { return e.wide < u; });
  return it != end && it->wide == unit ? it->byte : fallback;
}

// Runs iconv over the whole input in chunks, handing each chunk's output to
// sink and letting on_error decide how to step over a failing unit.
template <typename Out, typename Sink, typename OnError>
void iconv_all(iconv_t cd, const char* input, size_t size, Sink&& sink, OnError&& on_error) {
  char* in = const_cast<char*>(input);
  size_t left = size;
  Out chunk[256];
  auto flush = [&](char* out_end) {
    for (Out* p = chunk; reinterpret_cast<char*>(p) < out_end; ++p) sink(*p);
  };
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  for (;;) {
    char* out = reinterpret_cast<char*>(chunk);
    size_t room = sizeof chunk;
    size_t result =
        left ? iconv(cd, &in, &left, &out, &room) : iconv(cd, nullptr, nullptr, &out, &room);
    int error = errno;
    flush(out);
    if (result != kIconvFailed) {
      if (left == 0 && out == reinterpret_cast<char*>(chunk)) return;
      continue;
    }
    if (error == E2BIG) continue;
    if (!on_error(in, left, error)) return;
  }
}

template <typename Sink>
void decode(Page& page, const char* bytes, int32_t n, Sink&& sink) {
  if (!page.known || n <= 0) return;
  if (page.single_byte) {
    for (int32_t i = 0; i < n; ++i) sink(page.wide[static_cast<uint8_t>(bytes[i])]);
    return;
  }
  iconv_all<char16_t>(page.decoder, bytes, static_cast<size_t>(n), sink,
                      [&](char*& in, size_t& left, int error) {
                        sink(kReplacement);
                        if (error != EILSEQ) return false;  // incomplete sequence at the end
                        ++in;
                        --left;
                        return true;
                      });
}

template <typename Sink>
void encode(Page& page, const char16_t* wide, int32_t n, Sink&& sink) {
  if (!page.known || n <= 0) return;
  if (page.single_byte) {
    for (int32_t i = 0; i < n; ++i) {
      if (is_high_surrogate(wide[i]) && i + 1 < n && is_low_surrogate(wide[i + 1])) {
        sink('?');  // no single-byte page has characters beyond the BMP
        ++i;
      } else {
        sink(static_cast<char>(byte_of(page, wide[i], '?')));
      }
    }
    return;
  }
  if (!page.encoder) page.encoder = open_iconv(page.name, "UTF-16LE");
  if (!page.encoder) return;
  iconv_all<char>(page.encoder, reinterpret_cast<const char*>(wide), static_cast<size_t>(n) * 2,
                  sink, [&](char*& in, size_t& left, int error) {
                    sink('?');
                    if (error != EILSEQ || left < 2) return false;
                    char16_t unit;
                    std::memcpy(&unit, in, 2);
                    size_t skip = is_high_surrogate(unit) && left >= 4 ? 4 : 2;
                    in += skip;
                    left -= skip;
                    return true;
                  });
}

// Turns UTF-16 units into code points; unpaired surrogates become U+FFFD.
template <typename Emit>
struct CodePoints {
  Emit emit;
  char16_t high = 0;

  void operator()(char16_t unit) {
    if (high && is_low_surrogate(unit)) {
      emit(0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
      high = 0;
      return;
    }
    if (high) emit(kReplacement);
    high = is_high_surrogate(unit) ? unit : 0;
    if (!high) emit(is_low_surrogate(unit) ? kReplacement : unit);
  }
  void finish() {
    if (high) emit(kReplacement);
    high = 0;
  }
};
template <typename Emit>
CodePoints(Emit) -> CodePoints<Emit>;

// Writes code points as UTF-8 into a bounded buffer; a sequence that does not
// fit ends the output, so it is never cut in the middle of a character.
struct Utf8Writer {
  char* out;
  int32_t room;
  int32_t count = 0;
  bool full = false;

  void operator()(uint32_t c) {
    char bytes[4];
    int n;
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
      n = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (c >> 18));
      bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
      n = 4;
    }
    if (full || count + n > room) {
      full = true;
      return;
    }
    std::memcpy(out + count, bytes, n);
    count += n;
  }
};

// One code point from UTF-8 at s[i]; a malformed sequence gives U+FFFD and
// consumes one byte.
uint32_t next_utf8(const unsigned char* s, int32_t n, int32_t& i) {
  uint32_t c = s[i++];
  if (c < 0x80) return c;
  int extra;
  uint32_t minimum;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, c &= 0x1F, minimum = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, c &= 0x0F, minimum = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, c &= 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  int32_t start = i;
  for (int k = 0; k < extra; ++k) {
    if (i >= n || (s[i] & 0xC0) != 0x80) {
      i = start;
      return kReplacement;
    }
    c = (c << 6) | (s[i++] & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    i = start;
    return kReplacement;
  }
  return c;
}

// Case mapping needs the full Unicode tables, which the C locale lacks.
locale_t ctype_locale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

wint_t wide_upper(wint_t c) {
  locale_t locale = ctype_locale();
  return locale ? towupper_l(c, locale) : towupper(c);
}

wint_t wide_lower(wint_t c) {
  locale_t locale = ctype_locale();
  return locale ? towlower_l(c, locale) : towlower(c);
}

void build_cases(Page& page) {
  for (int b = 0; b < 256; ++b) {
    uint8_t byte = static_cast<uint8_t>(b);
    page.upper[b] = page.lower[b] = byte;
    if (page.known && page.single_byte) {
      page.upper[b] = byte_of(page, static_cast<char16_t>(wide_upper(page.wide[b])), byte);
      page.lower[b] = byte_of(page, static_cast<char16_t>(wide_lower(page.wide[b])), byte);
    } else if (b < 0x80) {
      // Multi-byte pages: only ASCII letters stand alone; lead and trail
      // bytes must not change.
      page.upper[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
      page.lower[b] = static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    }
  }
  page.cases_ready = true;
}

Page& page_with_cases(int32_t code_page) {
  Page& page = page_of(code_page);
  if (!page.cases_ready) build_cases(page);
  return page;
}

// The collation of the user's locale, or null for code-point order.
locale_t collate_locale() {
  static bool ready = false;
  static locale_t locale = nullptr;
  if (!ready) {
    ready = true;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name && *name) {
        locale = newlocale(LC_COLLATE_MASK, name, static_cast<locale_t>(nullptr));
        break;
      }
    }
  }
  return locale;
}

// Wide characters of a byte string, NUL-terminated, on the stack when short.
class WideScratch {
 public:
  WideScratch(Page& page, const char* bytes, int32_t n) {
    int32_t capacity = n > 0 ? n : 0;
    if (capacity >= kLocal) chars_ = core::mem_allocate_array<wchar_t>(capacity + 1);
    CodePoints points{[this, capacity](uint32_t c) {
      if (length_ < capacity) chars_[length_++] = static_cast<wchar_t>(c);
    }};
    decode(page, bytes, n, points);
    points.finish();
    chars_[length_] = 0;
  }
  ~WideScratch() {
    if (chars_ != local_) core::mem_free(chars_);
  }
  WideScratch(const WideScratch&) = delete;
  WideScratch& operator=(const WideScratch&) = delete;

  const wchar_t* chars() const { return chars_; }
  int32_t length() const { return length_; }

 private:
  static constexpr int32_t kLocal = 256;
  wchar_t local_[kLocal];
  wchar_t* chars_ = local_;
  int32_t length_ = 0;
};

// Compares NUL-separated runs one after the other, since the C library's
// collation stops at the first NUL.
int compare_wide(const wchar_t* a, int32_t na, const wchar_t* b, int32_t nb, locale_t locale) {
  for (;;) {
    int result = locale ? wcscoll_l(a, b, locale) : std::wcscmp(a, b);
    if (result != 0) return result;
    int32_t la = static_cast<int32_t>(std::wcslen(a));
    int32_t lb = static_cast<int32_t>(std::wcslen(b));
    bool a_ended = la >= na;
    bool b_ended = lb >= nb;
    if (a_ended || b_ended) return (a_ended ? 0 : 1) - (b_ended ? 0 : 1);
    a += la + 1;
    na -= la + 1;
    b += lb + 1;
    nb -= lb + 1;
  }
}

}  // namespace

void code_page_set_system(int32_t code_page) { g_system_page = code_page; }

bool code_page_known(int32_t code_page) { return page_of(code_page).known; }

int32_t code_page_max_bytes(int32_t code_page) {
  Page& page = page_of(code_page);
  return page.known && !page.single_byte ? 4 : 1;
}

int32_t code_page_to_wide(int32_t code_page, const char* bytes, int32_t n, char16_t* wide,
                          int32_t room) {
  int32_t count = 0;
  decode(page_of(code_page), bytes, n, [&](char16_t unit) {
    if (count < room) wide[count++] = unit;
  });
  return count;
}

int32_t code_page_from_wide(int32_t code_page, const char16_t* wide, int32_t n, char* bytes,
                            int32_t room) {
  int32_t count = 0;
  encode(page_of(code_page), wide, n, [&](char byte) {
    if (count < room) bytes[count++] = byte;
  });
  return count;
}

int32_t code_page_to_utf8(int32_t code_page, const char* bytes, int32_t n, char* utf8,
                          int32_t room) {
  Utf8Writer writer{utf8, room};
  CodePoints points{[&writer](uint32_t c) { writer(c); }};
  decode(page_of(code_page), bytes, n, points);
  points.finish();
  return writer.count;
}

int32_t utf8_char_length(const char* utf8, int32_t n) {
  if (n <= 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  int32_t i = 0;
  uint32_t c = next_utf8(s, n, i);
  return c == kReplacement && !(i == 3 && s[0] == 0xEF && s[1] == 0xBF && s[2] == 0xBD) ? 0 : i;
}

int32_t code_page_from_utf8(int32_t code_page, const char* utf8, int32_t n, char* bytes,
                            int32_t room) {
  Page& page = page_of(code_page);
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  char16_t chunk[256];
  int32_t units = 0;
  int32_t count = 0;
  auto flush = [&] {
    encode(page, chunk, units, [&](char byte) {
      if (count < room) bytes[count++] = byte;
    });
    units = 0;
  };
  for (int32_t i = 0; i < n;) {
    uint32_t c = next_utf8(s, n, i);
    if (units > 254) flush();  // keeps a surrogate pair within one chunk
    if (c < 0x10000) {
      chunk[units++] = static_cast<char16_t>(c);
    } else {
      chunk[units++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      chunk[units++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  flush();
  return count;
}

const uint8_t* code_page_upper_table(int32_t code_page) { return page_with_cases(code_page).upper; }

const uint8_t* code_page_lower_table(int32_t code_page) { return page_with_cases(code_page).lower; }

int32_t code_page_change_case(int32_t code_page, bool upper, const char* bytes, int32_t n,
                              char* out, int32_t room) {
  if (n <= 0) return 0;
  Page& page = page_of(code_page);
  char16_t local[256];
  char16_t* wide = n <= 256 ? local : core::mem_allocate_array<char16_t>(n);
  int32_t units = 0;
  decode(page, bytes, n, [&](char16_t unit) {
    // Surrogate halves stay as they are; case pairs beyond the BMP are rare.
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    wint_t mapped = surrogate ? unit : upper ? wide_upper(unit) : wide_lower(unit);
    if (units < n) wide[units++] = mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
  });
  int32_t count = 0;
  encode(page, wide, units, [&](char byte) {
    if (count < room) out[count++] = byte;
  });
  if (wide != local) core::mem_free(wide);
  return count;
}

int code_page_compare(int32_t code_page, const char* a, int32_t na, const char* b, int32_t nb) {
  Page& page = page_of(code_page);
  if (!page.known) {
    int result = std::memcmp(a, b, static_cast<size_t>(std::min(na, nb)));
    return result != 0 ? result : (na > nb) - (na < nb);
  }
  WideScratch wa(page, a, na);
  WideScratch wb(page, b, nb);
  return compare_wide(wa.chars(), wa.length(), wb.chars(), wb.length(), collate_locale());
}

}  // namespace values
