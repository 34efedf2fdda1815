// The standard dialogs of the window system, owned by one of the run-time's
// windows: the message box, a one-line input dialog, the dialogs that choose
// a file to open or to save, and the modeless find dialog. Texts are UTF-8;
// paths are Linux paths. Each modal dialog returns when the user has closed
// it; none may be shown where nobody can see it (the caller decides).
#pragma once

#include <cstdint>

#include "platform/controls.h"
#include "platform/window.h"

namespace platform {

// Whether a dialog can be seen: there is a windowing application on a
// display (not the offscreen platform).
bool dialogs_visible();

// Buttons of message boxes, and the numbers their answers have.
enum class MessageButtons : uint8_t {
  ok,
  ok_cancel,
  abort_retry_ignore,
  yes_no_cancel,
  yes_no,
  retry_cancel
};
enum MessageAnswer : int32_t {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7,
};
enum class MessageIcon : uint8_t { none, stop, question, exclamation, information };

// The box with its buttons, the one numbered default_button (from 1) the
// default; the answer of the button the user pressed (Esc and the close box
// give Cancel where there is one, else OK where there is one).
int32_t message_box(Window* owner, const char* text, const char* caption, MessageButtons buttons,
                    int32_t default_button, MessageIcon icon);

// A dialog centred on the owner with three centred lines of text above an
// edit and the buttons OK and Cancel (its caption given). OK hands the
// edit's text to take and returns true; Cancel returns false.
struct InputDialog {
  const char* caption = "";
  const char* lines[3] = {"", "", ""};
  const char* text = "";
  const char* cancel = "Cancel";
};
bool input_dialog(Window* owner, const InputDialog& dialog, TextTaker take, void* context);

// The file dialogs: a name for each filter and its masks ("*.txt;*.doc"),
// the filter chosen at first, the directory and name shown at first, and an
// extension that a name without one gets. The chosen file's path goes to
// take, and the call returns true; false when the user cancelled.
struct FileFilter {
  const char* name;
  const char* masks;
};
struct FileDialog {
  bool save = false;
  const char* caption = "";  // empty: the window system's own title
  const FileFilter* filters = nullptr;
  int32_t filter_count = 0;
  int32_t initial_filter = 0;
  const char* directory = "";
  const char* name = "";
  const char* default_extension = "";
};
bool file_dialog(Window* owner, const FileDialog& dialog, TextTaker take, void* context);

// The find dialog, modeless: a text to find (at most 127 characters), match
// case and whole word. Its button to find reports the choices (find true)
// and closes it; closing it otherwise reports them with find false.
using FindProcedure = void (*)(const char* utf8, int32_t length, bool match_case, bool whole_word,
                               bool find);
void find_dialog_open(Window* owner, const char* text, bool match_case, bool whole_word,
                      FindProcedure procedure);
bool find_dialog_open_now();
void find_dialog_close();

}  // namespace platform
