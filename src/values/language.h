// The language table and the process-wide language state: which row's texts,
// code page, character set and decimal separator are in force.
#pragma once

#include <cstdint>

namespace values {

struct LanguageRow {
  int32_t id;          // the system's primary language identifier
  int32_t code_page;   // of the row's texts and of program texts
  int32_t charset;     // font character-set number
  int32_t text_block;  // offset of the row's TEXT block in the image, -1 none
  // Interface texts in the row's code page.
  const char* cancel;
  const char* all_files;
  const char* oom_title;
  const char* oom_message;
};

constexpr int kLanguageRowCount = 23;
constexpr int kEnglishRow = 5;

struct LanguageState {
  int32_t startup_row = kEnglishRow;
  int32_t current_row = kEnglishRow;
  int32_t current_id = 9;
  int32_t code_page = 1252;  // current code page; the program may change it
  int32_t charset = 0;
  char decimal_separator = '.';
  int32_t fallback_row = kEnglishRow;
  int32_t system_charset = 0;
};

extern LanguageState g_language;

// A row of the table (rows outside 0..22 give the English row). Its interface
// texts are ready in the row's code page.
LanguageRow& language_row(int32_t row);

// Row with the given language id, -1 when none.
int32_t language_row_of_id(int32_t id);

// Makes a row current: id, code page, character set, decimal separator, fallback.
// A row outside the table selects English.
void select_language(int32_t row);

// Font character set of a code page: 1250 -> 238, 1251 -> 204, 1252 -> 0,
// 1253 -> 161, 1254 -> 162, 1256 -> 178, 1257 -> 186, any other -> 1.
int32_t charset_of_code_page(int32_t code_page);

// Records the system code page: derives and stores the system character set
// (returned) and, for 1250, 1253, 1254 and 1256, gives the English row that
// code page and set so that English is shown in the system's characters.
int32_t apply_system_code_page(int32_t code_page);

}  // namespace values
