/*
 * Runs the message box, the input dialog and the find dialog, and holds what they share. Each
 * first brings the board up to date, then asks the answerer set by dialogs_set_answerer, and goes
 * to the platform's dialog only if there is no answer and dialogs can be shown. Where nobody can
 * answer, or an answer does not fit, the dialog gets a fallback result and a line goes to standard
 * error. The find dialog reports back through a callback, so its text, options and target edit
 * stay in g_find between calls, where find_next picks them up too.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/run_options.h"
#include "platform/dialogs.h"
#include "ui/board_window.h"
#include "ui/control_text.h"
#include "ui/controls.h"
#include "ui/dialog_support.h"
#include "ui/full_screen.h"
#include "ui/main_window.h"
#include "values/code_page.h"
#include "values/language.h"

using namespace platform;
using namespace core;
using namespace values;

namespace ui {

namespace {

DialogAnswerer g_answerer = nullptr;

// What the find dialog keeps between searches for the whole run.
struct FindState {
  // Owned here: null until the find dialog is first asked for, and released when replaced or on
  // reset.
  Text text = nullptr;  // the text last searched for
  bool match_case = false;
  bool whole_word = false;
  bool open = false;
  int32_t edit = -1;  // the edit the dialog was opened for
};
FindState g_find;

// The find dialog's text has room for this many characters.
constexpr int32_t kFindTextRoom = 127;

Text empty_text() { return text_from_chars("", 0); }

// The text up to its first carriage return.
Text first_line(Text text) {
  const int32_t cut = text_find_char(text, '\r');
  return cut < 0 ? text_copy(text) : text_left(text, cut);
}

// Searches from the caret plus offset and selects the match. With the caret at 10, an offset of 0
// can match at 10, while find_next's offset of 1 starts at 11 and so passes over a match that
// begins at the caret. Nothing happens when the edit is gone, no text is kept yet or nothing is
// found.
void search(int32_t edit, int32_t offset) {
  WindowItem* item = window_item(edit);
  if (!item || !g_find.text || text_length(g_find.text) == 0) return;
  Utf8 what(g_find.text, false);
  const int32_t from = platform::control_caret(item->control) + offset;
  const int32_t found = platform::control_find(item->control, what.bytes(), what.length(), from,
                                               g_find.match_case, g_find.whole_word);
  if (found < 0) return;
  // The match's length in the edit's characters.
  char16_t* wide = static_cast<char16_t*>(
      core::mem_allocate((static_cast<std::ptrdiff_t>(text_length(g_find.text)) + 1) * 2));
  // Only the returned length is used; the converted characters are thrown away. The buffer has one
  // char16_t per character and one more, so 3 characters take (3 + 1) * 2 = 8 bytes.
  const int32_t length = text_to_wide(g_find.text, wide);
  core::mem_free(wide);
  platform::control_select(item->control, found, length);
}

// The callback given to the platform's find dialog. The Text made here can be released at once
// because find_dialog_done keeps its own copy.
void find_reported(const char* utf8, int32_t length, bool match_case, bool whole_word, bool find) {
  Text text = text_of_utf8(utf8, length, false);
  find_dialog_done(text, match_case, whole_word, find);
  text_release(text);
}

}  // namespace

void dialogs_set_answerer(DialogAnswerer answerer) { g_answerer = answerer; }

// With no answerer set this is false, and the callers go on to dialogs_shown.
bool dialog_answer(DialogKind kind, DialogAnswer& answer) {
  return g_answerer && g_answerer(kind, answer);
}

bool dialogs_shown() { return !g_run_options.headless && platform::dialogs_visible(); }

void dialog_unanswered(const char* what, Text caption, bool misfit, const char* instead) {
  Utf8 title(caption, false);
  if (misfit)
    std::fprintf(stderr, "vorlin: the script's answer does not fit the %s \"%s\"; it gets %s\n",
                 what, title.bytes(), instead);
  else
    std::fprintf(stderr, "vorlin: nobody answers the %s \"%s\"; it gets %s\n", what, title.bytes(),
                 instead);
  std::fflush(stderr);
}

void dialog_prepare() {
  // Full-screen mode would hide the dialog; the board is brought up to date
  // under it.
  full_screen_off();
  board_window_redraw();
}

platform::Window* dialog_owner() {
  WindowItem* item = window_item(g_main_window.current_window);
  return item ? item_system_window(*item) : nullptr;
}

Text language_text(const char* text) {
  const LanguageRow& row = language_row(g_language.current_row);
  const int32_t n = static_cast<int32_t>(std::strlen(text));
  // Leaves room for three UTF-8 bytes per code page byte, and one more that is not offered to the
  // conversion: 6 bytes of text allocate 19 and offer 18.
  char* utf8 = static_cast<char*>(core::mem_allocate(static_cast<std::ptrdiff_t>(n) * 3 + 1));
  const int32_t length = code_page_to_utf8(row.code_page, text, n, utf8, n * 3);
  Text result = text_of_utf8(utf8, length, false);
  core::mem_free(utf8);
  return result;
}

// ---- The message box ----

MessageBoxSetup message_box_setup(int32_t icon, int32_t buttons, int32_t default_button) {
  MessageBoxSetup setup;
  // An unknown set of buttons becomes set 0, a single OK. The value indexes kAnswers, so it has to
  // stay within 0 to 5.
  setup.buttons = buttons < 0 || buttons > 5 ? 0 : buttons;
  // Must agree with the filled entries in the rows of kAnswers: one for set 0, three for sets 2
  // and 3, two for sets 1, 4 and 5.
  setup.button_count = setup.buttons == 0 ? 1 : setup.buttons == 2 || setup.buttons == 3 ? 3 : 2;
  // Counted from 1. A default of 5 with set 4 (Yes, No) becomes 2, the No button.
  setup.default_button = std::clamp(default_button, 1, setup.button_count);
  setup.icon = icon >= 0 && icon <= 4 ? icon : 0;
  return setup;
}

namespace {

// The answers of each set of buttons, in the order they are shown.
constexpr int32_t kAnswers[6][3] = {
    {platform::kAnswerOk, 0, 0},
    {platform::kAnswerOk, platform::kAnswerCancel, 0},
    {platform::kAnswerAbort, platform::kAnswerRetry, platform::kAnswerIgnore},
    {platform::kAnswerYes, platform::kAnswerNo, platform::kAnswerCancel},
    {platform::kAnswerYes, platform::kAnswerNo, 0},
    {platform::kAnswerRetry, platform::kAnswerCancel, 0},
};

// Indexed by the platform's answer constants, so the order must follow their values.
constexpr const char* kAnswerNames[] = {"nothing", "OK",     "Cancel", "Abort",
                                        "Retry",   "Ignore", "Yes",    "No"};

bool has_answer(const MessageBoxSetup& setup, int32_t answer) {
  // Stops at button_count, so the zeros that pad the shorter rows are not taken for answers.
  for (int32_t i = 0; i < setup.button_count; ++i)
    if (kAnswers[setup.buttons][i] == answer) return true;
  return false;
}

}  // namespace

int32_t message_box_cancel_answer(const MessageBoxSetup& setup) {
  if (has_answer(setup, platform::kAnswerCancel)) return platform::kAnswerCancel;
  if (has_answer(setup, platform::kAnswerOk)) return platform::kAnswerOk;
  // Reached by sets 2 and 4, which have neither Cancel nor OK. Set 4 with default button 2 gives
  // kAnswers[4][1], which is No.
  return kAnswers[setup.buttons][setup.default_button - 1];
}

int32_t message_box(Text caption, Text text, int32_t icon, int32_t buttons,
                    int32_t default_button) {
  const MessageBoxSetup setup = message_box_setup(icon, buttons, default_button);
  Text title = first_line(caption);
  dialog_prepare();
  int32_t result;
  DialogAnswer answer;
  if (dialog_answer(DialogKind::message_box, answer)) {
    const bool fits = answer.kind == DialogAnswer::Kind::button && has_answer(setup, answer.button);
    result = fits ? answer.button : message_box_cancel_answer(setup);
    // A script that cancels gets the cancel answer silently; only an answer of another kind, or a
    // button this box lacks, is reported.
    if (!fits && answer.kind != DialogAnswer::Kind::cancel)
      dialog_unanswered("message box", title, true, kAnswerNames[result]);
  } else if (!dialogs_shown()) {
    result = message_box_cancel_answer(setup);
    dialog_unanswered("message box", title, false, kAnswerNames[result]);
  } else {
    Utf8 message(text, true);
    Utf8 title_utf8(title, false);
    result =
        platform::message_box(dialog_owner(), message.bytes(), title_utf8.bytes(),
                              static_cast<platform::MessageButtons>(setup.buttons),
                              setup.default_button, static_cast<platform::MessageIcon>(setup.icon));
  }
  text_release(title);
  return result;
}

// ---- The input dialog ----

Text input_dialog(Text caption, Text line1, Text line2, Text line3, Text initial) {
  dialog_prepare();
  DialogAnswer answer;
  if (dialog_answer(DialogKind::input, answer)) {
    if (answer.kind == DialogAnswer::Kind::text)
      return text_of_utf8(answer.utf8, answer.length, false);
    if (answer.kind != DialogAnswer::Kind::cancel)
      dialog_unanswered("input dialog", caption, true, "an empty text");
    return empty_text();
  }
  if (!dialogs_shown()) {
    dialog_unanswered("input dialog", caption, false, "an empty text");
    return empty_text();
  }
  Utf8 title(caption, false), a(line1, false), b(line2, false), c(line3, false),
      text(initial, false);
  Text cancel = language_text(language_row(g_language.current_row).cancel);
  Utf8 cancel_utf8(cancel, false);
  platform::InputDialog dialog;
  dialog.caption = title.bytes();
  dialog.lines[0] = a.bytes();
  dialog.lines[1] = b.bytes();
  dialog.lines[2] = c.bytes();
  dialog.text = text.bytes();
  dialog.cancel = cancel_utf8.bytes();
  Text result = nullptr;
  // The result is read as soon as this call returns, so the callback has to run within it. If it
  // does not run, result stays null and the caller gets an empty text, the same as when nothing
  // was typed.
  platform::input_dialog(
      dialog_owner(), dialog,
      [](const char* utf8, int32_t length, void* context) {
        *static_cast<Text*>(context) = text_of_utf8(utf8, length, false);
      },
      &result);
  text_release(cancel);
  return result ? result : empty_text();
}

// ---- The find dialog ----

void find_dialog_open(int32_t edit) {
  // One find dialog at a time: a second request is ignored, even for another edit.
  if (g_find.open || !window_valid(edit)) return;
  if (!g_find.text) g_find.text = empty_text();
  g_find.edit = edit;
  dialog_prepare();
  DialogAnswer answer;
  if (dialog_answer(DialogKind::find, answer)) {
    if (answer.kind == DialogAnswer::Kind::find) {
      Text text = text_of_utf8(answer.utf8, answer.length, false);
      // Takes the same path as a report from the real dialog, so a script's search also updates
      // the kept text and options.
      find_dialog_done(text, answer.match_case, answer.whole_word, true);
      text_release(text);
    } else if (answer.kind != DialogAnswer::Kind::cancel) {
      Text none = empty_text();
      dialog_unanswered("find dialog", none, true, "no search");
      text_release(none);
    }
    return;
  }
  if (!dialogs_shown()) {
    Text none = empty_text();
    dialog_unanswered("find dialog", none, false, "no search");
    text_release(none);
    return;
  }
  // Set before the call, because find_dialog_done clears it; set afterwards, it would undo a
  // report that came during the call.
  g_find.open = true;
  Utf8 text(g_find.text, false);
  platform::find_dialog_open(dialog_owner(), text.bytes(), g_find.match_case, g_find.whole_word,
                             find_reported);
}

void find_dialog_done(Text text, bool match_case, bool whole_word, bool find) {
  g_find.match_case = match_case;
  g_find.whole_word = whole_word;
  g_find.open = false;
  // Without a search the options are still kept, but the earlier text stays.
  if (!find) return;
  // A text of 200 characters is cut to its first 127. The copy is made before the old text is
  // released, so passing in the kept text itself works.
  Text kept = text_length(text) > kFindTextRoom ? text_left(text, kFindTextRoom) : text_copy(text);
  if (g_find.text) text_release(g_find.text);
  g_find.text = kept;
  search(g_find.edit, 0);
}

void find_next(int32_t edit) { search(edit, 1); }

bool find_dialog_is_open() { return g_find.open; }

void dialogs_reset() {
  if (g_find.open) platform::find_dialog_close();
  if (g_find.text) text_release(g_find.text);
  // Also clears the pointer just released, so that a later search or reset does not use it.
  g_find = FindState{};
}

}  // namespace ui
