#include "system/command_line.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "system/paths.h"
#include "values/utf8_text.h"

using namespace values;
using namespace engine;

namespace sys {

CommandLineState g_command_line;

namespace {

constexpr int32_t kCommandLineId = 244;
constexpr int32_t kReturnCodeId = 245;
constexpr int32_t kCommandParId = 580;
constexpr int32_t kProgramFileId = 581;

// Spaces and control characters separate words; bytes with the top bit set
// belong to words.
bool separates(char c) {
  auto byte = static_cast<uint8_t>(c);
  return byte >= 1 && byte <= 32;
}

bool has_separator(const char* word) {
  for (const char* p = word; *p; ++p)
    if (separates(*p)) return true;
  return false;
}

// Appends a word in the form that command_line_word takes apart again: its
// double quotes doubled, and the whole enclosed in double quotes when it
// holds a separator. (Enclosing a word of quotes alone would join the
// enclosing quotes to the doubled ones.)
void append_word(Text& line, const char* word) {
  bool enclose = !*word || has_separator(word);
  if (enclose) text_append_char(line, '"');
  for (const char* p = word; *p; ++p) {
    if (*p == '"') text_append_char(line, '"');
    text_append_char(line, *p);
  }
  if (enclose) text_append_char(line, '"');
}

// The program's file as programs written for Windows expect it: the full
// path in Windows form ("Z:\\home\\...").
Text absolute_path(const char* path) {
  if (char* resolved = realpath(path, nullptr)) {
    Text t = path_to_windows(resolved);
    std::free(resolved);  // realpath's own block
    return t;
  }
  return text_from_utf8(path);
}

// Start-up sets both texts; before that they count as empty.
Text or_empty(Text t) { return t ? t : TextBlock::empty_block(); }

void command_line_function(Text& result) { text_assign(result, or_empty(g_command_line.line)); }

void command_par_function(Text& result) {
  Text word = command_line_word(or_empty(g_command_line.line), int_param());
  text_assign(result, word);
  text_release(word);
}

void program_file_function(Text& result) {
  text_assign(result, or_empty(g_command_line.program_file));
}

void return_code_command() { return_code_set(engine::double_param()); }

long double return_code_function() { return static_cast<int32_t>(g_command_line.return_code); }

const engine::Translation kTranslations[] = {
    engine::leaf(kCommandLineId, ResultKind::kText, command_line_function),
    engine::params(kCommandParId, ResultKind::kText, command_par_function,
                   engine::one_child<ResultKind::kNumber>()),
    engine::leaf(kProgramFileId, ResultKind::kText, program_file_function),
    engine::params(kReturnCodeId, ResultKind::kCommand, return_code_command,
                   engine::one_child<ResultKind::kNumber>()),
    engine::leaf(kReturnCodeId, ResultKind::kNumber, return_code_function),
};

}  // namespace

void command_line_start(const char* const* words, int32_t count, const char* program_path) {
  // Formed in UTF-8 and converted once, so that a character the code page
  // lacks becomes one "?" inside its word.
  Text utf8;
  text_init(utf8);
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) text_append_char(utf8, ' ');
    append_word(utf8, words[i]);
  }
  Text line = text_from_utf8(text_chars(utf8), text_length(utf8));
  text_release(utf8);
  if (g_command_line.line) text_release(g_command_line.line);
  g_command_line.line = line;
  if (g_command_line.program_file) text_release(g_command_line.program_file);
  g_command_line.program_file = absolute_path(program_path);
}

Text command_line_word(Text line, int32_t n) {
  Text word;
  text_init(word);
  if (n < 0) return word;
  const char* p = text_chars(line);
  const char* end = p + text_length(line);
  for (int32_t index = 0;; ++index) {
    while (p < end && separates(*p)) ++p;
    if (p == end) return word;
    const char* start = p;
    bool quoted = false;
    while (p < end && (quoted || !separates(*p))) {
      if (*p == '"') quoted = !quoted;
      ++p;
    }
    if (index < n) continue;
    for (const char* c = start; c < p; ++c) {
      if (*c != '"') {
        text_append_char(word, *c);
      } else if (c + 1 < p && c[1] == '"') {
        text_append_char(word, '"');
        ++c;
      }
    }
    return word;
  }
}

void return_code_set(double value) {
  long double code = std::trunc(static_cast<long double>(value) + 0.5L);
  if (!(code > 0)) {
    g_command_line.return_code = 0;  // also not-a-number
  } else if (code >= 4294967295.0L) {
    g_command_line.return_code = UINT32_MAX;
  } else {
    g_command_line.return_code = static_cast<uint32_t>(code);
  }
}

void register_command_line_translations() { engine::add_translations(kTranslations); }

}  // namespace sys
