// dialog_box, dialog_input, dialog_open and dialog_save: the dialogs of
// ui/dialogs.h with the program's parameters.
#include "ui/dialog_functions.h"

#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"
#include "expressions/text_functions.h"
#include "ui/dialogs.h"

using namespace values;
using namespace engine;
using namespace expressions;

namespace ui {

namespace {

using TextParam = engine::Kind<ResultKind::kText>;

constexpr int32_t kDialogBoxId = 517;
constexpr int32_t kDialogInputId = 524;
constexpr int32_t kDialogOpenId = 715;
constexpr int32_t kDialogSaveId = 716;

constexpr Param kDialogBoxParams[] = {
    slot(ResultKind::kText, 519),         // caption
    slot(ResultKind::kText, 518),         // text
    slot(ResultKind::kNumber, 520, 0.0),  // icon
    slot(ResultKind::kNumber, 521, 0.0),  // buttons
    slot(ResultKind::kNumber, 522, 1.0),  // default button
};
constexpr Param kInputDialogParams[] = {
    slot(ResultKind::kText, 519),  // caption
    slot(ResultKind::kText, 525),  // line 1
    slot(ResultKind::kText, 526),  // line 2
    slot(ResultKind::kText, 527),  // line 3
    slot(ResultKind::kText, 528),  // initial text
};
constexpr Param kFileDialogParams[] = {
    slot(ResultKind::kText, 519),  // caption
    slot(ResultKind::kText, 721),  // names of the file types
    slot(ResultKind::kText, 719),  // their masks
    slot(ResultKind::kText, 720),  // initial file name
};

// Caption, text, icon, buttons, default button.
int32_t run_message_box() {
  Text caption = TextParam::take();
  Text text = TextParam::take();
  const int32_t icon = int_param();
  const int32_t buttons = int_param();
  const int32_t default_button = int_param();
  const int32_t pressed = message_box(caption, text, icon, buttons, default_button);
  TextParam::release(caption);
  TextParam::release(text);
  return pressed;
}

long double dialog_box_function() { return run_message_box(); }
void dialog_box_command() { run_message_box(); }

// Caption, three lines, the initial text.
void dialog_input_function(Text& result) {
  Text parts[5];
  for (Text& part : parts) part = TextParam::take();
  Text entered = input_dialog(parts[0], parts[1], parts[2], parts[3], parts[4]);
  for (Text& part : parts) TextParam::release(part);
  text_release(result);
  result = entered;
}

// Caption, filter names, filter masks, file name.
template <bool Save>
void file_dialog_function(Text& result) {
  Text parts[4];
  for (Text& part : parts) part = TextParam::take();
  Text chosen = file_dialog(Save, parts[0], parts[1], parts[2], parts[3]);
  for (Text& part : parts) TextParam::release(part);
  text_release(result);
  result = chosen;
}

const Translation kEntries[] = {
    // The number of the button pressed, the text typed, the file chosen.
    entry_slots(kDialogBoxId, ResultKind::kNumber, kDialogBoxParams, any(dialog_box_function)),
    entry_slots(kDialogInputId, ResultKind::kText, kInputDialogParams, any(dialog_input_function)),
    entry_slots(kDialogOpenId, ResultKind::kText, kFileDialogParams,
                any(file_dialog_function<false>)),
    entry_slots(kDialogSaveId, ResultKind::kText, kFileDialogParams,
                any(file_dialog_function<true>)),
};

// The command form takes the parameters of the function form.
const Translation kCommands[] = {
    entry_slots(kDialogBoxId, ResultKind::kCommand, kDialogBoxParams, any(dialog_box_command)),
};

}  // namespace

void register_dialog_translations() {
  entries_register(kEntries);
  add_translations(kCommands);
}

}  // namespace ui
