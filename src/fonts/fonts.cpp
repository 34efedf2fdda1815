/*
 * Hands out fonts for sets of attributes and keeps them in one growing array, so that equal
 * requests share a font. font_get first makes the stock fonts, then looks for a matching entry and
 * counts a reference; without a match it creates a font and puts it into an entry with no
 * references. font_release lowers the count but keeps the font, so a later equal request can take
 * it up again. The user face name and the family list live in the same g_fonts, and
 * font_cache_release resets all of it. The translations at the end give programs the face name and
 * the list.
 */
#include "fonts/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/memory.h"
#include "core/run_options.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "platform/application.h"
#include "values/language.h"
#include "values/utf8_text.h"

using namespace values;
using namespace engine;

namespace fonts {

FontService g_fonts;

namespace {

constexpr int32_t kDefaultCharset = 1;
// High enough that balanced font_get and font_release calls never bring a stock entry near 0.
constexpr int32_t kStockRefs = 0x40000000;
constexpr int32_t kDefaultHeight = 16;
// Face names are cut to the 31 characters that font descriptions hold.
constexpr int32_t kFaceLength = 31;

// The stock fonts: the default control font, its fixed twin, and the bold
// system font with its fixed twin, each on its family's generic face.
struct StockFont {
  bool bold, fixed;
  int32_t height;
};
constexpr StockFont kStock[kStockFonts] = {
    {false, false, 13}, {false, true, 13}, {true, false, 16}, {true, true, 15}};

// Reallocation may move the array, so a reference to an entry taken before this call must not be
// used after it. The new entries are raw memory and get their defaults and an initialised face
// here, because font_cache_release releases the face of every entry up to capacity.
void grow(int32_t capacity) {
  g_fonts.entries = static_cast<FontService::Entry*>(core::mem_reallocate(
      g_fonts.entries, static_cast<std::ptrdiff_t>(capacity) * sizeof(FontService::Entry)));
  for (int32_t i = g_fonts.capacity; i < capacity; ++i) {
    FontService::Entry& e = g_fonts.entries[i];
    e = FontService::Entry{};
    text_init(e.face);
  }
  g_fonts.capacity = capacity;
}

// The cache's entries exist from the start; the program fonts' are empty
// until used.
void ensure_entries() {
  // The array doubles as the mark that setup is done, so every function that needs the entries or
  // user_face can call this first.
  if (g_fonts.entries) return;
  grow(kFontCacheSize);
  g_fonts.count = kFontCacheSize;
  g_fonts.next = kStockFonts;
  text_init(g_fonts.user_face);
}

// Made with the first font the run needs: the windowing application starts
// then, and a run that draws no text never starts it.
void make_stock_fonts() {
  ensure_entries();
  for (int32_t i = 0; i < kStockFonts; ++i) {
    FontService::Entry& e = g_fonts.entries[i];
    // A stock font that could not be made stays null and is tried again on the next call.
    if (e.font) continue;
    platform::application_require(core::g_run_options.headless);
    platform::FontRequest request;
    request.family = kStock[i].fixed ? platform::FontFamily::fixed : platform::FontFamily::sans;
    request.height = kStock[i].height;
    request.bold = kStock[i].bold;
    e.font = platform::font_create(request);
    // The attributes keep height 0 although the font has the height from kStock. A plain request
    // of height 0 thus finds the 13 pixel font, while one of height 13 does not match and gets an
    // entry of its own.
    e.attributes = FontAttributes{};
    e.attributes.bold = kStock[i].bold;
    e.attributes.fixed = kStock[i].fixed;
    e.charset = kDefaultCharset;
    e.refs = kStockRefs;
  }
}

// The character set is part of the cache key. While this gives anything but the default, the stock
// entries match no request, and plain fonts get program entries as well.
int32_t current_charset() {
  return g_language.charset == g_language.system_charset ? kDefaultCharset : g_language.charset;
}

bool same(const FontService::Entry& e, const FontAttributes& a, int32_t charset) {
  const FontAttributes& b = e.attributes;
  if (a.bold != b.bold || a.italic != b.italic || a.underline != b.underline ||
      a.strikeout != b.strikeout || a.serif != b.serif || a.fixed != b.fixed)
    return false;
  if (a.height != b.height || a.width_factor != b.width_factor || a.angle != b.angle ||
      charset != e.charset)
    return false;
  // The user face matters to serif fixed fonts alone. After it changes, entries made under the old
  // name stop matching, while fonts of the other styles are still shared.
  return !(a.serif && a.fixed) || text_equal(e.face, g_fonts.user_face);
}

// The entry for a new font: from the next position on, the first that no one
// holds (the stock entries are never among them); a new one at the end when
// every entry is held.
int32_t free_entry() {
  const int32_t program_entries = g_fonts.count - kStockFonts;
  for (int32_t step = 0; step < program_entries; ++step) {
    // The search wraps within the program entries. With 60 of them and next at 62, the steps try
    // 62, 63, then 4, 5 and so on up to 61.
    const int32_t i = kStockFonts + (g_fonts.next - kStockFonts + step) % program_entries;
    if (g_fonts.entries[i].refs <= 0) return i;
  }
  if (g_fonts.count == g_fonts.capacity) grow(g_fonts.capacity * 2);
  return g_fonts.count++;
}

int32_t face_from_chars(const char* name, char16_t (&face)[32]) {
  int32_t n = 0;
  while (name[n] && n < kFaceLength) {
    face[n] = static_cast<char16_t>(name[n]);
    ++n;
  }
  face[n] = 0;
  return n;
}

int32_t face_from_text(Text name, char16_t (&face)[32]) {
  const int32_t length = text_length(name);
  char16_t* wide = core::mem_allocate_array<char16_t>(length + 1);
  // The whole name is converted into a buffer of its own first, since it may be longer than face
  // can hold.
  const int32_t n = std::min(text_to_wide(name, wide), kFaceLength);
  std::copy(wide, wide + n, face);
  face[n] = 0;
  core::mem_free(wide);
  return n;
}

}  // namespace

platform::FontRequest font_request(const FontAttributes& a, char16_t (&face)[32]) {
  platform::FontRequest request;
  long double u;
  if (a.serif && a.fixed) {
    request.face_length = face_from_text(g_fonts.user_face, face);
    u = 0.6L;
  } else if (a.fixed) {
    request.face_length = face_from_chars("Courier New", face);
    u = 0.58L;
  } else if (a.serif) {
    request.face_length = face_from_chars("Times New Roman", face);
    u = 0.37L;
  } else {
    request.face_length = face_from_chars("Arial", face);
    u = 0.4L;
  }
  if (a.fixed && a.italic) u *= 0.9L;
  if (a.bold) u *= a.fixed ? 0.9L : 1.06L;
  // The request points into the caller's buffer, which must outlive its use.
  request.face = face;
  request.family = a.fixed   ? platform::FontFamily::fixed
                   : a.serif ? platform::FontFamily::serif
                             : platform::FontFamily::sans;
  const int64_t h = a.height == 0 ? kDefaultHeight : std::abs(int64_t{a.height});
  request.height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  // Arial at factor 1.0 and height 16 gives 0.4 * 16 - 0.1 = 6.3, so a width of 6. Factor 0 leaves
  // -0.1, which becomes 0 and so asks for the face's own width.
  request.width = round_extended_to_int(u * std::abs(a.width_factor) * h - 0.1L);
  // Radians become tenths of a degree: a quarter turn gives 900, and a full turn gives 3600, which
  // the remainder brings back to 0.
  request.escapement =
      round_extended_to_int(a.angle / std::numbers::pi_v<long double> * 1800) % 3600;
  request.bold = a.bold;
  request.italic = a.italic;
  request.underline = a.underline;
  request.strikeout = a.strikeout;
  return request;
}

void font_cache_create() { ensure_entries(); }

// Destroys fonts whatever their reference counts, so no pointer from font_get may be used
// afterwards. The reset to an empty service lets a later call set everything up again.
void font_cache_release() {
  for (int32_t i = 0; i < g_fonts.capacity; ++i) {
    if (g_fonts.entries[i].font) platform::font_destroy(g_fonts.entries[i].font);
    text_release(g_fonts.entries[i].face);
  }
  core::mem_free(g_fonts.entries);
  if (g_fonts.user_face) text_release(g_fonts.user_face);
  if (g_fonts.families) text_release(g_fonts.families);
  g_fonts = FontService{};
}

platform::Font* font_get(const FontAttributes& requested) {
  make_stock_fonts();
  FontAttributes a = requested;
  // The sign is dropped before the comparison, so heights -20 and 20 share an entry. The 64-bit
  // step is for INT32_MIN, whose absolute value does not fit and is cut to INT32_MAX.
  a.height = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{a.height}), INT32_MAX));
  const int32_t charset = current_charset();
  for (int32_t i = 0; i < g_fonts.count; ++i) {
    FontService::Entry& e = g_fonts.entries[i];
    if (e.font && same(e, a, charset)) {
      ++e.refs;
      return e.font;
    }
  }
  char16_t face[32];
  // The font is made before an entry is chosen, so a failure leaves the cache as it was.
  platform::Font* font = platform::font_create(font_request(a, face));
  if (!font) return nullptr;
  const int32_t i = free_entry();
  FontService::Entry& e = g_fonts.entries[i];
  platform::font_destroy(e.font);
  e.attributes = a;
  e.charset = charset;
  text_assign(e.face, g_fonts.user_face);
  e.font = font;
  e.refs = 1;
  // The next search starts behind this entry, so fonts released recently tend to stay available
  // longer before their entry is reused.
  g_fonts.next = i + 1 < g_fonts.count ? i + 1 : kStockFonts;
  return font;
}

void font_release(platform::Font* font) {
  if (!font) return;
  for (int32_t i = 0; i < g_fonts.count; ++i) {
    FontService::Entry& e = g_fonts.entries[i];
    if (e.font != font) continue;
    if (e.refs > 0) --e.refs;
    return;
  }
}

void font_set_user_face(Text name) {
  ensure_entries();
  // Trimming works on a copy, which leaves the caller's text alone. A name of blanks trims to
  // nothing and keeps the old face.
  Text trimmed = text_copy(name);
  text_trim_left(trimmed);
  text_trim_right(trimmed);
  if (text_length(trimmed) > 0) text_assign(g_fonts.user_face, trimmed);
  text_release(trimmed);
}

namespace {

struct Names {
  char* bytes = nullptr;
  std::ptrdiff_t length = 0, capacity = 0;

  void append(const char* s, std::ptrdiff_t n) {
    if (length + n > capacity) {
      // At least doubling keeps the number of reallocations low over many families; the first
      // append of 5 bytes makes room for 1029. The bytes get no terminating 0, so length must go
      // with them.
      capacity = std::max<std::ptrdiff_t>(capacity * 2, length + n + 1024);
      bytes = static_cast<char*>(core::mem_reallocate(bytes, capacity));
    }
    std::copy(s, s + n, bytes + length);
    length += n;
  }
};

void add_family(const char* utf8, void* context) {
  Names& names = *static_cast<Names*>(context);
  names.append(utf8, static_cast<std::ptrdiff_t>(std::strlen(utf8)));
  names.append("\r\n", 2);
}

}  // namespace

Text font_family_list() {
  if (g_fonts.families) return g_fonts.families;
  Names names;
  platform::application_require(core::g_run_options.headless);
  platform::font_families(add_family, &names);
  g_fonts.families = text_from_utf8(names.bytes, static_cast<int32_t>(names.length));
  core::mem_free(names.bytes);
  return g_fonts.families;
}

namespace {

void font_name_command() {
  Text name;
  text_init(name);
  engine::run_value(name);
  font_set_user_face(name);
  text_release(name);
}

void font_name_function(Text& result) {
  ensure_entries();
  text_assign(result, g_fonts.user_face);
}

void font_list_function(Text& result) { text_assign(result, font_family_list()); }

// One id serves both the command that sets the face and the function that reads it; the result
// kind tells the two entries apart.
constexpr int32_t kFontNameId = 744;
constexpr int32_t kFontListId = 745;

const engine::Translation kTranslations[] = {
    engine::params(kFontNameId, ResultKind::kCommand, font_name_command,
                   engine::one_child<ResultKind::kText>()),
    engine::leaf(kFontNameId, ResultKind::kText, font_name_function),
    engine::leaf(kFontListId, ResultKind::kText, font_list_function),
};

}  // namespace

void register_font_translations() {
  engine::add_translations(kTranslations);
  engine::run_loop_set_hook(engine::RunLoopHook::kCreateFontCache, font_cache_create);
  engine::run_loop_set_hook(engine::RunLoopHook::kReleaseFontCache, font_cache_release);
}

}  // namespace fonts
