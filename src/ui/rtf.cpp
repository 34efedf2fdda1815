#include "ui/rtf.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "values/code_page.h"

using namespace values;

namespace ui {

template <typename T>
RtfArray<T>::~RtfArray() {
  core::mem_free(data);
}

template <typename T>
void RtfArray<T>::push(const T& value) {
  if (count == capacity) {
    capacity = capacity ? capacity * 2 : 64;
    data = static_cast<T*>(
        core::mem_reallocate(data, static_cast<std::ptrdiff_t>(capacity) * sizeof(T)));
  }
  data[count++] = value;
}

template struct RtfArray<char>;
template struct RtfArray<char16_t>;
template struct RtfArray<int32_t>;
template struct RtfArray<uint32_t>;
template struct RtfArray<platform::RichRun>;

namespace {

// The code page a font's character set stands for; 0 for the default set,
// which is the document's page.
int32_t code_page_of_charset(int32_t charset) {
  struct Pair {
    int32_t charset, code_page;
  };
  static constexpr Pair kPairs[] = {
      {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
      {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
      {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 437},
  };
  for (const Pair& p : kPairs)
    if (p.charset == charset) return p.code_page;
  return 0;
}

// Characters that control words stand for.
struct NamedCharacter {
  const char* word;
  char16_t character;
};
constexpr NamedCharacter kCharacters[] = {
    {"par", u'\n'},         {"line", u'\u2028'},      {"tab", u'\t'},
    {"emdash", u'\u2014'},  {"endash", u'\u2013'},    {"emspace", u'\u2003'},
    {"enspace", u'\u2002'}, {"bullet", u'\u2022'},    {"lquote", u'\u2018'},
    {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
};

// Groups that hold no text of the document.
constexpr const char* kSkippedDestinations[] = {
    "stylesheet",   "info",
    "pict",         "object",
    "header",       "headerl",
    "headerr",      "headerf",
    "footer",       "footerl",
    "footerr",      "footerf",
    "footnote",     "annotation",
    "listtable",    "listoverridetable",
    "revtbl",       "rsidtbl",
    "generator",    "xmlnstbl",
    "themedata",    "colorschememapping",
    "latentstyles", "datastore",
    "fldinst",      "filetbl",
    "pgdsctbl",     "template",
    "userprops",    "docvar",
    "xe",           "tc",
    "bkmkstart",    "bkmkend",
    "nonshppict",   "private",
};

enum class Destination : uint8_t { text, skip, font_table, colour_table };

struct Format {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  int32_t font = -1;        // index in the font table, -1 none
  int32_t half_points = 0;  // 0 none
  int32_t colour = 0;       // index in the colour table, 0 automatic

  friend bool operator==(const Format&, const Format&) = default;
};

struct Group {
  Format format;
  Destination destination = Destination::text;
  int32_t unicode_skip = 1;  // \ucN: characters that stand in for each \uN
  int32_t code_page = 0;     // of the group's font, 0 the document's
};

struct Font {
  int32_t number;
  int32_t code_page;  // 0 the document's
  int32_t face_start;
  int32_t face_length;
};

struct Colour {
  bool given;
  uint32_t reference;
};

struct RawRun {
  Format format;
  int32_t start;
  int32_t length;
};

// Groups nest to any depth; the states of this many are kept, and deeper
// groups share the state of the deepest kept one.
constexpr int32_t kMaxKeptGroups = 256;
// Numbers of control words are limited to this magnitude.
constexpr int64_t kMaxNumber = 2147483647;
// Characters \ucN may make the reader skip after each \uN.
constexpr int32_t kMaxUnicodeSkip = 16;
// Font sizes in half points.
constexpr int32_t kMaxHalfPoints = 3276;
// Letters of a control word that are looked at; longer words are unknown.
constexpr int32_t kMaxWordLength = 32;

}  // namespace

// Reads one RTF text into a document.
class RtfReader {
 public:
  RtfReader(const char* rtf, int32_t length, int32_t code_page, RtfDocument& document)
      : p_(rtf), end_(rtf + length), document_code_page_(code_page), document_(document) {}

  void read();

 private:
  Group& group() { return groups_[std::min(depth_, kMaxKeptGroups - 1)]; }
  void open_group();
  void close_group();
  void control();
  void control_word(const char* word, int32_t length, bool has_number, int32_t number);
  void byte(uint8_t b);
  void character(char16_t c);
  void flush_bytes();
  void end_font_entry();
  void end_colour_entry();
  bool skipping_fallback();
  int32_t effective_code_page();
  void finish();

  const char* p_;
  const char* end_;
  int32_t document_code_page_;
  RtfDocument& document_;

  Group groups_[kMaxKeptGroups];
  int32_t depth_ = 0;  // groups open; 0 before the outermost one
  bool started_ = false;
  int32_t fallback_left_ = 0;  // characters still to skip after \uN

  RtfArray<char> bytes_;  // text bytes not yet decoded
  RtfArray<RawRun> runs_;
  RtfArray<Font> fonts_;
  RtfArray<Colour> colours_;
  // The font table entry being read.
  int32_t font_number_ = -1;
  int32_t font_code_page_ = 0;
  int32_t font_face_start_ = 0;
  // The colour table entry being read.
  bool colour_given_ = false;
  int32_t red_ = 0, green_ = 0, blue_ = 0;
};

void RtfReader::read() {
  while (p_ < end_) {
    const char c = *p_++;
    if (started_ && depth_ == 0) break;  // the outermost group has closed
    switch (c) {
      case '{':
        open_group();
        break;
      case '}':
        close_group();
        break;
      case '\\':
        control();
        break;
      case '\r':
      case '\n':
      case '\0':
        break;
      default:
        if (depth_ > 0) byte(static_cast<uint8_t>(c));
        break;
    }
  }
  finish();
}

void RtfReader::open_group() {
  flush_bytes();
  fallback_left_ = 0;
  started_ = true;
  const int32_t from = std::min(depth_, kMaxKeptGroups - 1);
  if (depth_ < INT32_MAX) ++depth_;
  const int32_t to = std::min(depth_, kMaxKeptGroups - 1);
  if (to != from) groups_[to] = groups_[from];
}

void RtfReader::close_group() {
  flush_bytes();
  fallback_left_ = 0;
  if (depth_ == 0) return;  // a brace too many
  const Destination closing = group().destination;
  --depth_;
  // A font table entry that lacks its ";" ends with its group.
  if (closing == Destination::font_table && font_number_ >= 0) end_font_entry();
}

// A control word or symbol after its backslash.
void RtfReader::control() {
  if (p_ == end_) return;
  const char c = *p_;
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!letter) {
    ++p_;
    switch (c) {
      case '\'': {
        auto hex = [](char h) {
          if (h >= '0' && h <= '9') return h - '0';
          if (h >= 'a' && h <= 'f') return h - 'a' + 10;
          if (h >= 'A' && h <= 'F') return h - 'A' + 10;
          return -1;
        };
        const int high = p_ < end_ ? hex(p_[0]) : -1;
        const int low = high >= 0 && p_ + 1 < end_ ? hex(p_[1]) : -1;
        if (low < 0) {
          if (high >= 0) ++p_;
          return;
        }
        p_ += 2;
        if (skipping_fallback()) return;
        if (depth_ > 0) byte(static_cast<uint8_t>(high * 16 + low));
        return;
      }
      case '\\':
      case '{':
      case '}':
        if (!skipping_fallback() && depth_ > 0) byte(static_cast<uint8_t>(c));
        return;
      case '*':
        // An ignorable destination: nothing of the group is ours.
        flush_bytes();
        group().destination = Destination::skip;
        return;
      case '~':
        if (!skipping_fallback()) character(u'\u00A0');
        return;
      case '_':
        if (!skipping_fallback()) character(u'\u2011');
        return;
      case '\r':
      case '\n':
        if (!skipping_fallback()) character(u'\n');
        return;
      default:  // \- (an optional hyphen), \| and symbols unknown
        skipping_fallback();
        return;
    }
  }
  char word[kMaxWordLength + 1];
  int32_t length = 0;
  while (p_ < end_ && ((*p_ >= 'a' && *p_ <= 'z') || (*p_ >= 'A' && *p_ <= 'Z'))) {
    if (length <= kMaxWordLength) word[length] = *p_;
    ++length;
    ++p_;
  }
  bool negative = false, has_number = false;
  int64_t number = 0;
  if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9') {
    negative = true;
    ++p_;
  }
  while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
    has_number = true;
    number = std::min<int64_t>(number * 10 + (*p_ - '0'), kMaxNumber);
    ++p_;
  }
  if (p_ < end_ && *p_ == ' ') ++p_;
  if (length > kMaxWordLength) {
    skipping_fallback();
    return;
  }
  word[length] = 0;
  control_word(word, length, has_number, static_cast<int32_t>(negative ? -number : number));
}

void RtfReader::control_word(const char* word, int32_t length, bool has_number, int32_t number) {
  // The text so far is in the format before the word.
  flush_bytes();
  auto is = [&](const char* w) { return std::strcmp(word, w) == 0; };
  if (is("u")) {
    if (skipping_fallback()) return;
    // Units of UTF-16, written as signed 16-bit numbers.
    character(static_cast<char16_t>(static_cast<uint32_t>(number) & 0xFFFF));
    fallback_left_ = group().unicode_skip;
    return;
  }
  if (skipping_fallback()) return;
  Group& g = group();
  if (g.destination == Destination::skip) return;
  Format& f = g.format;
  const bool on = !has_number || number != 0;
  if (is("uc")) {
    g.unicode_skip = std::clamp(number, 0, kMaxUnicodeSkip);
  } else if (is("ansicpg")) {
    if (number > 0) document_code_page_ = number;
  } else if (is("fonttbl")) {
    flush_bytes();
    g.destination = Destination::font_table;
  } else if (is("colortbl")) {
    flush_bytes();
    g.destination = Destination::colour_table;
    colour_given_ = false;
  } else if (g.destination == Destination::font_table) {
    if (is("f")) {
      flush_bytes();
      font_number_ = number;
      font_code_page_ = 0;
      font_face_start_ = document_.faces_.count;
    } else if (is("fcharset")) {
      font_code_page_ = code_page_of_charset(number);
    }
  } else if (g.destination == Destination::colour_table) {
    const int32_t part = std::clamp(number, 0, 255);
    if (is("red")) red_ = part;
    if (is("green")) green_ = part;
    if (is("blue")) blue_ = part;
    if (is("red") || is("green") || is("blue")) colour_given_ = true;
  } else if (is("b")) {
    f.bold = on;
  } else if (is("i")) {
    f.italic = on;
  } else if (is("ulnone")) {
    f.underline = false;
  } else if (length >= 2 && word[0] == 'u' && word[1] == 'l') {
    f.underline = on;  // every kind of underline
  } else if (is("strike") || is("striked")) {
    f.strikeout = on;
  } else if (is("plain")) {
    f = Format{};
    g.code_page = 0;
  } else if (is("f")) {
    flush_bytes();
    f.font = -1;
    g.code_page = 0;
    for (int32_t k = 0; k < fonts_.count; ++k)
      if (fonts_.data[k].number == number) {
        f.font = k;
        g.code_page = fonts_.data[k].code_page;
      }
  } else if (is("fs")) {
    f.half_points = std::clamp(number, 0, kMaxHalfPoints);
  } else if (is("cf")) {
    f.colour = number > 0 ? number : 0;
  } else {
    for (const NamedCharacter& named : kCharacters)
      if (is(named.word)) {
        character(named.character);
        return;
      }
    for (const char* destination : kSkippedDestinations)
      if (is(destination)) {
        flush_bytes();
        g.destination = Destination::skip;
        return;
      }
  }
}

// Each \uN stands before \ucN characters for readers that know no Unicode;
// they are skipped. Returns whether this one was.
bool RtfReader::skipping_fallback() {
  if (fallback_left_ == 0) return false;
  --fallback_left_;
  return true;
}

void RtfReader::byte(uint8_t b) {
  if (skipping_fallback()) return;
  const Destination d = group().destination;
  if (d == Destination::skip) return;
  if (d == Destination::colour_table) {
    if (b == ';') end_colour_entry();
    return;
  }
  if (d == Destination::font_table && b == ';') {
    end_font_entry();
    return;
  }
  bytes_.push(static_cast<char>(b));
}

int32_t RtfReader::effective_code_page() {
  if (group().destination == Destination::font_table && font_code_page_ != 0)
    return font_code_page_;
  const int32_t page = group().code_page != 0 ? group().code_page : document_code_page_;
  return code_page_known(page) ? page : 1252;
}

// Decodes the bytes gathered so far in the code page in force.
void RtfReader::flush_bytes() {
  if (bytes_.count == 0) return;
  const int32_t n = bytes_.count;
  bytes_.count = 0;
  char16_t* wide =
      static_cast<char16_t*>(core::mem_allocate(static_cast<std::ptrdiff_t>(n) * sizeof(char16_t)));
  const int32_t count = code_page_to_wide(effective_code_page(), bytes_.data, n, wide, n);
  for (int32_t i = 0; i < count; ++i) character(wide[i]);
  core::mem_free(wide);
}

void RtfReader::character(char16_t c) {
  const Destination d = group().destination;
  if (d == Destination::font_table) {
    if (font_number_ >= 0) document_.faces_.push(c);
    return;
  }
  if (d != Destination::text || depth_ == 0) return;
  if (bytes_.count > 0) flush_bytes();
  const Format& f = group().format;
  RtfArray<char16_t>& text = document_.text_;
  if (runs_.count == 0 || !(runs_.data[runs_.count - 1].format == f))
    runs_.push({f, text.count, 0});
  text.push(c);
  ++runs_.data[runs_.count - 1].length;
}

void RtfReader::end_font_entry() {
  flush_bytes();
  if (font_number_ < 0) return;
  // Names end at their ";"; the spaces around them are not part of them.
  RtfArray<char16_t>& faces = document_.faces_;
  int32_t start = font_face_start_, stop = faces.count;
  while (start < stop && faces.data[start] == u' ') ++start;
  while (stop > start && faces.data[stop - 1] == u' ') --stop;
  fonts_.push({font_number_, font_code_page_, start, stop - start});
  font_number_ = -1;
}

void RtfReader::end_colour_entry() {
  const uint32_t reference = static_cast<uint32_t>(red_) | static_cast<uint32_t>(green_) << 8 |
                             static_cast<uint32_t>(blue_) << 16;
  colours_.push({colour_given_, reference});
  colour_given_ = false;
  red_ = green_ = blue_ = 0;
}

void RtfReader::finish() {
  flush_bytes();
  for (int32_t k = 0; k < runs_.count; ++k) {
    const RawRun& raw = runs_.data[k];
    platform::RichRun run;
    run.format.bold = raw.format.bold;
    run.format.italic = raw.format.italic;
    run.format.underline = raw.format.underline;
    run.format.strikeout = raw.format.strikeout;
    if (raw.format.font >= 0) {
      const Font& font = fonts_.data[raw.format.font];
      run.format.face = document_.faces_.data + font.face_start;
      run.format.face_length = font.face_length;
    }
    run.format.half_points = raw.format.half_points;
    if (raw.format.colour > 0 && raw.format.colour < colours_.count &&
        colours_.data[raw.format.colour].given) {
      run.format.has_colour = true;
      run.format.colour = colours_.data[raw.format.colour].reference;
    }
    run.text = document_.text_.data + raw.start;
    run.length = raw.length;
    document_.runs_.push(run);
  }
}

void rtf_read(const char* rtf, int32_t length, int32_t code_page, RtfDocument& document) {
  RtfReader(rtf, length, code_page, document).read();
}

}  // namespace ui
