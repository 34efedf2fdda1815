// dialog_box, dialog_input, dialog_open and dialog_save: the dialogs of
// ui/dialogs.h with the program's parameters.
#include "ui/dialog_functions.h"

#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/numeric.h"
#include "expressions/text_functions.h"
#include "ui/dialogs.h"

namespace ui {

namespace {

using TextParam = engine::Kind<ResultKind::kText>;

constexpr int32_t kDialogBoxId = 517;
constexpr int32_t kDialogInputId = 524;
constexpr int32_t kDialogOpenId = 715;
constexpr int32_t kDialogSaveId = 716;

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

exec::Translation text_entry(int32_t id, ValueHandler<Text> handler) {
  exec::Translation entry = *text_domain_entry(id);
  entry.handler = exec::any(handler);
  return entry;
}

// The command form takes the parameters of the function form.
exec::Translation dialog_box_command_entry() {
  exec::Translation entry = *numeric_domain_entry(kDialogBoxId);
  entry.kind = ResultKind::kCommand;
  entry.handler = exec::any(dialog_box_command);
  return entry;
}

}  // namespace

void register_dialog_translations() {
  static const exec::Translation kTranslations[] = {
      numeric_entry(kDialogBoxId, dialog_box_function),
      dialog_box_command_entry(),
      text_entry(kDialogInputId, dialog_input_function),
      text_entry(kDialogOpenId, file_dialog_function<false>),
      text_entry(kDialogSaveId, file_dialog_function<true>),
  };
  exec::add_translations(kTranslations);
}

}  // namespace ui
