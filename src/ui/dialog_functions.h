// The dialog commands and functions of programs (ui/dialogs.h does the
// work).
#pragma once

namespace ui {

// Registers dialog_box, dialog_input, dialog_open and dialog_save.
void register_dialog_translations();

}  // namespace ui
