// The dialogs of programs: the message box, the input dialog and the file
// dialogs.
#pragma once

namespace ui {

// Registers the dialog functions, declared with their parameters; their handlers come with
// the subject's code (expressions/domain_entries.h).
void register_dialog_translations();

}  // namespace ui
