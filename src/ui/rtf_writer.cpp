/*
 * Turns runs of formatted text into one RTF text. Adding a run appends its control words and
 * escaped characters to the body and enters new faces and colours in the tables. Finishing writes
 * the header, then the tables, then the body: a reader needs the tables before the text that
 * refers to them, yet they are complete only after the last run. The body holds table indexes, so
 * entries are only appended, not reordered.
 */
#include <cstdio>
#include <cstring>

#include "ui/rtf.h"
#include "values/code_page.h"
#include "values/language.h"

using namespace values;

namespace ui {

namespace {

bool same_face(const platform::RichFormat& a, const platform::RichFormat& b) {
  // An empty face may come with a null pointer, which memcmp may not be given.
  return a.face_length == b.face_length &&
         (a.face_length == 0 ||
          std::memcmp(a.face, b.face, static_cast<size_t>(a.face_length) * sizeof(char16_t)) == 0);
}

bool same_format(const platform::RichFormat& a, const platform::RichFormat& b) {
  // Two formats without a colour are equal whatever their colour fields hold.
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strikeout == b.strikeout && same_face(a, b) && a.half_points == b.half_points &&
         a.has_colour == b.has_colour && (!a.has_colour || a.colour == b.colour);
}

void put_chars(RtfArray<char>& out, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push(s[i]);
}

void put_unicode(RtfArray<char>& out, char16_t c) {
  char buffer[16];
  const int value = c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c);
  const int length = std::snprintf(buffer, sizeof buffer, "\\u%d?", value);
  put_chars(out, buffer, static_cast<size_t>(length));
}

// One character of text, or of a face name when in_name (where a ";" would
// end the name).
void put_character(RtfArray<char>& out, int32_t code_page, char16_t c, bool in_name) {
  char buffer[24];
  if (c == u'\\' || c == u'{' || c == u'}') {
    out.push('\\');
    out.push(static_cast<char>(c));
    return;
  }
  if (c >= 0x20 && c < 0x7F && !(in_name && c == u';')) {
    out.push(static_cast<char>(c));
    return;
  }
  const char* word = nullptr;
  if (!in_name)
    word = c == u'\n' ? "\\par\n" : c == u'\t' ? "\\tab " : c == u'\u2028' ? "\\line " : nullptr;
  if (word) {
    put_chars(out, word, std::strlen(word));
    return;
  }
  if (c < 0x7F) {
    put_unicode(out, c);
    return;
  }
  // A character of the code page as its bytes, any other as a UTF-16 unit
  // with "?" for readers without Unicode.
  char bytes[8];
  const int32_t n = code_page_from_wide(code_page, &c, 1, bytes, sizeof bytes);
  // A lone "?" counts as no match; a real question mark was already written as ASCII above.
  if (n > 0 && !(n == 1 && bytes[0] == '?')) {
    for (int32_t i = 0; i < n; ++i) {
      // The cast keeps bytes from 128 up from being sign-extended: 0xE9 must give \'e9, four
      // characters.
      std::snprintf(buffer, sizeof buffer, "\\'%02x", static_cast<uint8_t>(bytes[i]));
      put_chars(out, buffer, 4);
    }
    return;
  }
  put_unicode(out, c);
}

}  // namespace

RtfWriter::RtfWriter(int32_t code_page) : code_page_(code_page) {}

void RtfWriter::put(const char* s) { put_chars(body_, s, std::strlen(s)); }

void RtfWriter::put_number(const char* word, int32_t n) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%s%d", word, n);
  put_chars(body_, buffer, static_cast<size_t>(length));
}

// Names lie in faces_ without separators: after "Arial" and "Tahoma" the ends are 5 and 11, so
// face 1 is characters 5 to 10. An unknown face is appended.
int32_t RtfWriter::face_number(const platform::RichFormat& format) {
  int32_t start = 0;
  for (int32_t k = 0; k < face_ends_.count; ++k) {
    const int32_t end = face_ends_.data[k];
    if (end - start == format.face_length &&
        std::memcmp(faces_.data + start, format.face,
                    static_cast<size_t>(format.face_length) * sizeof(char16_t)) == 0)
      return k;
    start = end;
  }
  for (int32_t i = 0; i < format.face_length; ++i) faces_.push(format.face[i]);
  face_ends_.push(faces_.count);
  return face_ends_.count - 1;
}

// Counts from 1, because entry 0 of the table is the empty one that finish writes.
int32_t RtfWriter::colour_number(const platform::RichFormat& format) {
  for (int32_t k = 0; k < colours_.count; ++k)
    if (colours_.data[k] == format.colour) return k + 1;
  colours_.push(format.colour);
  return colours_.count;
}

void RtfWriter::add(const platform::RichRun& run) {
  if (run.length <= 0) return;
  const platform::RichFormat& f = run.format;
  // started_ makes the first run state its format even if that equals the initial current_.
  if (!started_ || !same_format(f, current_)) {
    // Each change of format states the whole format anew.
    put("\\plain");
    if (f.bold) put("\\b");
    if (f.italic) put("\\i");
    if (f.underline) put("\\ul");
    if (f.strikeout) put("\\strike");
    if (f.face_length > 0) put_number("\\f", face_number(f));
    if (f.half_points > 0) put_number("\\fs", f.half_points);
    if (f.has_colour) put_number("\\cf", colour_number(f));
    // The space ends the last control word; without it, \b before the text "old" would read as
    // \bold.
    put(" ");
    // Copies the face pointer, not the name, so the name must stay readable until the next add has
    // compared it.
    current_ = f;
    started_ = true;
  }
  for (int32_t i = 0; i < run.length; ++i) put_character(body_, code_page_, run.text[i], false);
}

Text RtfWriter::finish() {
  RtfArray<char> out;
  char buffer[96];
  int length =
      std::snprintf(buffer, sizeof buffer, "{\\rtf1\\ansi\\ansicpg%d\\deff0\\uc1", code_page_);
  put_chars(out, buffer, static_cast<size_t>(length));
  if (face_ends_.count > 0) {
    put_chars(out, "{\\fonttbl", 9);
    const int32_t charset = charset_of_code_page(code_page_);
    int32_t start = 0;
    for (int32_t k = 0; k < face_ends_.count; ++k) {
      length = std::snprintf(buffer, sizeof buffer, "{\\f%d\\fnil\\fcharset%d ", k, charset);
      put_chars(out, buffer, static_cast<size_t>(length));
      for (int32_t i = start; i < face_ends_.data[k]; ++i)
        put_character(out, code_page_, faces_.data[i], true);
      put_chars(out, ";}", 2);
      start = face_ends_.data[k];
    }
    out.push('}');
  }
  if (colours_.count > 0) {
    put_chars(out, "{\\colortbl ;", 12);
    for (int32_t k = 0; k < colours_.count; ++k) {
      const uint32_t c = colours_.data[k];
      // Red is the lowest byte: 0xFF8000 gives \red0\green128\blue255.
      length = std::snprintf(buffer, sizeof buffer, "\\red%u\\green%u\\blue%u;", c & 0xFF,
                             (c >> 8) & 0xFF, (c >> 16) & 0xFF);
      put_chars(out, buffer, static_cast<size_t>(length));
    }
    out.push('}');
  }
  out.push('\n');
  put_chars(out, body_.data, static_cast<size_t>(body_.count));
  out.push('}');
  return text_from_chars(out.data, out.count);
}

}  // namespace ui
