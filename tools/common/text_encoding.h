// Texts of the source format: UTF-8 in the source file, bytes of a language's
// code page in the image. The languages an image may carry, by the short codes
// a source names them with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The language id of a short code ("en" -> 9), -1 when unknown.
int32_t language_id_of_code(std::string_view code);
// The short code of a language id, nullptr when none.
const char* language_code(int32_t id);
// The code page the run-time uses for a language's texts (1252 when the
// language has no row of its own).
int32_t language_code_page(int32_t id);

// A text in quotes, with its bytes shown as characters of the code page where
// that converts back to the same bytes, else as \xNN escapes.
std::string quote_text(const std::string& bytes, int32_t code_page);

// A piece of a quoted text in the source: characters to convert, or raw bytes
// given as \xNN escapes.
struct TextPiece {
  bool raw = false;
  std::string data;  // UTF-8 characters, or the bytes themselves
};

// Converts source pieces into the code page; false names the first character
// the page cannot hold in error.
bool encode_text(const std::vector<TextPiece>& pieces, int32_t code_page, std::string& out,
                 std::string& error);

}  // namespace tools
