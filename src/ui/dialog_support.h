// What the dialogs share: their answers without a person, their owner, and
// the preparations before one is shown.
#pragma once

#include "platform/window.h"
#include "ui/dialogs.h"
#include "values/text.h"

namespace ui {

// The answerer's answer for a dialog of the kind; false when none.
bool dialog_answer(DialogKind kind, DialogAnswer& answer);

// Whether dialogs are shown to a person (not in headless runs, nor without
// a display).
bool dialogs_shown();

// The line on standard error for a dialog that gets no answer it can take:
// what the dialog is, its caption, whether the script's answer did not fit
// it (else there was none), and what it gets instead.
void dialog_unanswered(const char* what, values::Text caption, bool misfit, const char* instead);

// Before a dialog is shown or answered: the board is brought up to date.
void dialog_prepare();

// The window of the current window, which owns the dialog.
platform::Window* dialog_owner();

// A text of the language table (in its row's code page) as a Text of the
// current code page.
values::Text language_text(const char* text);

}  // namespace ui
