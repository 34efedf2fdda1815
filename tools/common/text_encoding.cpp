#include "common/text_encoding.h"

#include <cstdio>

#include "values/code_page.h"

using namespace values;

namespace tools {
namespace {

struct Language {
  int32_t id;
  const char* code;
  int32_t code_page;
};

// The rows of the run-time's language table with the code pages it uses.
constexpr Language kLanguages[] = {
    {2, "bg", 1251},  {5, "cs", 1250},  {6, "da", 1252},  {7, "de", 1252},  {8, "el", 1253},
    {9, "en", 1252},  {10, "es", 1252}, {11, "fi", 1257}, {12, "fr", 1252}, {14, "hu", 1250},
    {15, "is", 1257}, {16, "it", 1252}, {19, "nl", 1252}, {20, "no", 1257}, {21, "pl", 1250},
    {22, "pt", 1252}, {24, "ro", 1251}, {25, "ru", 1251}, {26, "hr", 1250}, {27, "sk", 1250},
    {28, "sq", 1253}, {29, "sv", 1257}, {31, "tr", 1254},
};

bool all_ascii(const std::string& s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

bool to_utf8(int32_t code_page, const std::string& bytes, std::string& utf8) {
  if (!code_page_known(code_page)) return false;
  utf8.resize(bytes.size() * 4 + 4);
  int32_t n = code_page_to_utf8(code_page, bytes.data(), static_cast<int32_t>(bytes.size()),
                                utf8.data(), static_cast<int32_t>(utf8.size()));
  utf8.resize(n);
  return true;
}

bool from_utf8(int32_t code_page, const std::string& utf8, std::string& bytes) {
  if (!code_page_known(code_page)) return false;
  bytes.resize(utf8.size() * 2 + 4);
  int32_t n = code_page_from_utf8(code_page, utf8.data(), static_cast<int32_t>(utf8.size()),
                                  bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(n);
  return true;
}

void append_escaped(std::string& out, uint8_t c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
  }
  if (c < 0x20 || c == 0x7F || c >= 0x80) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

int32_t language_id_of_code(std::string_view code) {
  for (const Language& l : kLanguages)
    if (code == l.code) return l.id;
  return -1;
}

const char* language_code(int32_t id) {
  for (const Language& l : kLanguages)
    if (l.id == id) return l.code;
  return nullptr;
}

int32_t language_code_page(int32_t id) {
  for (const Language& l : kLanguages)
    if (l.id == id) return l.code_page;
  return 1252;
}

std::string quote_text(const std::string& bytes, int32_t code_page) {
  std::string out = "\"";
  std::string utf8, back;
  bool readable =
      all_ascii(bytes) || (to_utf8(code_page, bytes, utf8) && from_utf8(code_page, utf8, back) &&
                           back == bytes && utf8.find("\xEF\xBF\xBD") == std::string::npos);
  if (readable && !all_ascii(bytes)) {
    // Characters of the page, with the controls escaped.
    for (char c : utf8) {
      uint8_t b = static_cast<uint8_t>(c);
      if (b >= 0x80)
        out += c;
      else
        append_escaped(out, b);
    }
  } else {
    for (char c : bytes) append_escaped(out, static_cast<uint8_t>(c));
  }
  return out + "\"";
}

bool encode_text(const std::vector<TextPiece>& pieces, int32_t code_page, std::string& out,
                 std::string& error) {
  out.clear();
  for (const TextPiece& piece : pieces) {
    if (piece.raw || all_ascii(piece.data)) {
      out += piece.data;
      continue;
    }
    std::string bytes, back;
    if (!from_utf8(code_page, piece.data, bytes) || !to_utf8(code_page, bytes, back) ||
        back != piece.data) {
      error = "the text \"" + piece.data + "\" has characters that code page " +
              std::to_string(code_page) + " cannot hold (write them as \\xNN bytes)";
      return false;
    }
    out += bytes;
  }
  return true;
}

}  // namespace tools
