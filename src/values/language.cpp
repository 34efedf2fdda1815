/*
 * Keeps one row per language and switches the process-wide language state between rows. The
 * constant table kRows is copied into g_rows on the first call of language_row, with non-ASCII
 * interface texts converted into a static pool on the way; language_row_of_id reads kRows directly
 * and needs no such preparation. select_language copies values out of a row into g_language, so a
 * later change to a row, such as the one apply_system_code_page makes to the English row, reaches
 * g_language only when that row is selected again.
 */
#include "values/language.h"

#include <cstring>

#include "values/code_page.h"

namespace values {

LanguageState g_language;

namespace {

// The four interface texts of one language, in UTF-8.
struct InterfaceTexts {
  const char* cancel;
  const char* all_files;
  const char* oom_title;
  const char* oom_message;
};

constexpr InterfaceTexts kEnglish = {
    "Cancel", "All files", "Insufficient Memory",
    "Sorry, this program will be terminated due to the insufficient memory!"};
constexpr InterfaceTexts kCzech = {"Storno", "Všechny soubory", "Nedostatek paměti",
                                   "Lituji, program bude ukončen z důvodu nedostatku paměti!"};
constexpr InterfaceTexts kGerman = {
    "Abbrechen", "Alle Dateien", "Speicherplatzmangel",
    "Ich bedauere, das Programm wird wegen Speicherplatzmangel beendet!"};
constexpr InterfaceTexts kPolish = {"Anuluj", "Wszystkie pliki", "Brak pamięci",
                                    "Żałuję, program będzie zakończeny z powodu braku pamięci!"};
constexpr InterfaceTexts kSlovak = {"Storno", "Všetky súbory", "Nedostatok pamäti",
                                    "Ľutujem, program bude ukončený z dôvodu nedostatku pamäti!"};

struct RowSource {
  int32_t id;
  int32_t code_page;
  int32_t charset;
  const InterfaceTexts* texts;
};

// A row number is a position in this table: id 9 stands at index 5, which is kEnglishRow, and
// fallback_of counts on Czech, Polish and Slovak standing at 1, 14 and 19. Inserting or moving a
// row means adjusting those constants too.
constexpr RowSource kRows[kLanguageRowCount] = {
    {2, 1251, 204, &kEnglish},  {5, 1250, 238, &kCzech},    {6, 1252, 0, &kEnglish},
    {7, 1252, 0, &kGerman},     {8, 1253, 161, &kEnglish},  {9, 1252, 0, &kEnglish},
    {10, 1252, 0, &kEnglish},   {11, 1257, 186, &kEnglish}, {12, 1252, 0, &kEnglish},
    {14, 1250, 238, &kEnglish}, {15, 1257, 186, &kEnglish}, {16, 1252, 0, &kEnglish},
    {19, 1252, 0, &kEnglish},   {20, 1257, 186, &kEnglish}, {21, 1250, 238, &kPolish},
    {22, 1252, 0, &kEnglish},   {24, 1251, 204, &kEnglish}, {25, 1251, 204, &kEnglish},
    {26, 1250, 238, &kEnglish}, {27, 1250, 238, &kSlovak},  {28, 1253, 161, &kEnglish},
    {29, 1257, 186, &kEnglish}, {31, 1254, 162, &kEnglish},
};

LanguageRow g_rows[kLanguageRowCount];
bool g_rows_ready = false;

// Converted texts live here for the whole run, so that the out-of-memory box
// never needs memory.
char g_text_pool[1024];
// Offset of the next free byte in the pool. It only grows, because the rows keep pointers into the
// pool.
int32_t g_pool_used = 0;

bool is_ascii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

// The text in the code page: ASCII stands as it is (every page of the table
// contains it), anything else is converted into the pool.
const char* in_code_page(const char* utf8, int32_t code_page) {
  if (is_ascii(utf8)) return utf8;
  char* target = g_text_pool + g_pool_used;
  // One byte is held back for the terminating zero written below.
  int32_t room = static_cast<int32_t>(sizeof g_text_pool) - g_pool_used - 1;
  int32_t n =
      code_page_from_utf8(code_page, utf8, static_cast<int32_t>(std::strlen(utf8)), target, room);
  target[n] = 0;
  g_pool_used += n + 1;
  return target;
}

void prepare_rows() {
  // The pool is filled once only; a second pass would append every converted text again and reset
  // changes made to the rows since.
  if (g_rows_ready) return;
  g_rows_ready = true;
  for (int row = 0; row < kLanguageRowCount; ++row) {
    const RowSource& source = kRows[row];
    const InterfaceTexts& texts = *source.texts;
    LanguageRow& target = g_rows[row];
    target.id = source.id;
    target.code_page = source.code_page;
    target.charset = source.charset;
    target.text_block = -1;
    target.cancel = in_code_page(texts.cancel, source.code_page);
    target.all_files = in_code_page(texts.all_files, source.code_page);
    target.oom_title = in_code_page(texts.oom_title, source.code_page);
    target.oom_message = in_code_page(texts.oom_message, source.code_page);
  }
}

// Czech and Slovak fall back on each other and Polish on Czech, so following fallbacks repeatedly
// from any of these three never arrives at English. English falls back on itself.
int32_t fallback_of(int32_t row) {
  constexpr int32_t kCzechRow = 1, kPolishRow = 14, kSlovakRow = 19;
  switch (row) {
    case kCzechRow:
      return kSlovakRow;
    case kPolishRow:
    case kSlovakRow:
      return kCzechRow;
    default:
      return kEnglishRow;
  }
}

}  // namespace

LanguageRow& language_row(int32_t row) {
  prepare_rows();
  if (row < 0 || row >= kLanguageRowCount) row = kEnglishRow;
  return g_rows[row];
}

int32_t language_row_of_id(int32_t id) {
  for (int32_t row = 0; row < kLanguageRowCount; ++row)
    if (kRows[row].id == id) return row;
  return -1;
}

void select_language(int32_t row) {
  // The check is repeated here although language_row makes it too, because the number itself is
  // stored and compared below.
  if (row < 0 || row >= kLanguageRowCount) row = kEnglishRow;
  const LanguageRow& selected = language_row(row);
  g_language.current_row = row;
  g_language.current_id = selected.id;
  g_language.code_page = selected.code_page;
  g_language.charset = selected.charset;
  g_language.decimal_separator = row == kEnglishRow ? '.' : ',';
  g_language.fallback_row = fallback_of(row);
}

int32_t charset_of_code_page(int32_t code_page) {
  switch (code_page) {
    case 1250:
      return 238;
    case 1251:
      return 204;
    case 1252:
      return 0;
    case 1253:
      return 161;
    case 1254:
      return 162;
    case 1256:
      return 178;
    case 1257:
      return 186;
    default:
      return 1;
  }
}

int32_t apply_system_code_page(int32_t code_page) {
  int32_t charset = charset_of_code_page(code_page);
  g_language.system_charset = charset;
  code_page_set_system(code_page);
  // Only the number fields need changing: the English texts are plain ASCII and read the same in
  // these pages. With 1250 the English row becomes 1250 and 238; with 1251 the function returns
  // 204 and leaves the row as it was.
  if (code_page == 1250 || code_page == 1253 || code_page == 1254 || code_page == 1256) {
    LanguageRow& english = language_row(kEnglishRow);
    english.code_page = code_page;
    english.charset = charset;
  }
  return charset;
}

}  // namespace values
