// The dialogs that programs ask the user with: the message box, the input
// dialog, the dialogs that choose a file to open or to save, and the find
// dialog of rich-text edits (Ctrl+F, then F3 for the next match).
//
// Every dialog is owned by the current window and first ends full-screen
// mode. Where nobody can see a dialog (headless runs), an answerer installed
// by the input script answers it; a dialog that nothing answers gets its
// Cancel answer there, and one line on standard error says so.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace ui {

// ---- Answers without a person ----

enum class DialogKind : uint8_t { message_box, input, open_file, save_file, find };

struct DialogAnswer {
  enum class Kind : uint8_t { cancel, button, text, file, find } kind = Kind::cancel;
  int32_t button = 0;          // a message box's answer, platform::MessageAnswer
  const char* utf8 = nullptr;  // the text typed, the path (Windows form), the text to find
  int32_t length = 0;
  bool match_case = false;  // find
  bool whole_word = false;
};

// Gives the next answer for a dialog of the kind; false when there is none.
using DialogAnswerer = bool (*)(DialogKind kind, DialogAnswer& answer);
void dialogs_set_answerer(DialogAnswerer answerer);

// ---- The dialogs ----

// The message box: buttons 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore,
// 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel (other values OK); the default
// button counted from 1 and limited to the buttons there are; icon 1 stop,
// 2 question, 3 exclamation, 4 information (other values none). The number
// of the button pressed: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes,
// 7 No.
int32_t message_box(values::Text caption, values::Text text, int32_t icon, int32_t buttons,
                    int32_t default_button);

// The message box's parameters as they are shown.
struct MessageBoxSetup {
  int32_t buttons;         // 0 ... 5
  int32_t button_count;    // 1 ... 3
  int32_t default_button;  // 1 ... button_count
  int32_t icon;            // 0 none ... 4
};
MessageBoxSetup message_box_setup(int32_t icon, int32_t buttons, int32_t default_button);

// The answer of a box that is closed without a choice: Cancel where it has
// one, OK where it has one, else its default button.
int32_t message_box_cancel_answer(const MessageBoxSetup& setup);

// The input dialog: three lines above an edit with the initial text. The
// text entered, or an empty text after Cancel. A new Text.
values::Text input_dialog(values::Text caption, values::Text line1, values::Text line2,
                          values::Text line3, values::Text initial);

// The file dialogs: lines of filter names and of their masks, and a file
// name whose directory is the one shown first. The chosen path in Windows
// form, or an empty text. A new Text.
values::Text file_dialog(bool save, values::Text caption, values::Text names, values::Text masks,
                         values::Text file_name);

// What a file dialog shows at first, by the rules for the program's texts.
struct FileDialogSetup {
  values::Text directory;          // Windows form
  values::Text name;               // without directory and extension
  values::Text default_extension;  // empty: none
  values::Text* filter_names;      // filter_count of each
  values::Text* filter_masks;
  int32_t filter_count;
  int32_t initial_filter;
};
void file_dialog_setup(values::Text names, values::Text masks, values::Text file_name,
                       FileDialogSetup& setup);
void file_dialog_setup_release(FileDialogSetup& setup);

// ---- The find dialog ----

// Opens the find dialog for the rich-text edit with that number (nothing
// when one is open).
void find_dialog_open(int32_t edit);

// Searches the edit from one character after its selection's start for the
// text last searched for (nothing before the first search).
void find_next(int32_t edit);

// The find dialog reports its choices: they are remembered; with find the
// edit it was opened for is searched from its selection's start.
void find_dialog_done(values::Text text, bool match_case, bool whole_word, bool find);

// Whether the find dialog is open.
bool find_dialog_is_open();

// Forgets the search text, the choices and the find dialog (tests).
void dialogs_reset();

}  // namespace ui
