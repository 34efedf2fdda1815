// The list of modules that translate identifiers. Each module keeps its
// handlers and its table of exec::Translation in its own files and provides
// one registration function; adding a module means adding its call here.
// The list is explicit rather than built from static constructors because
// the run-time is a static library, from which the linker would drop a
// module that nothing else refers to.
#include "board/icon_map_functions.h"
#include "board/picture_functions.h"
#include "core/language_commands.h"
#include "engine/calls.h"
#include "engine/control_flow.h"
#include "engine/exec.h"
#include "engine/literals.h"
#include "engine/variables.h"
#include "system/aliases.h"
#include "system/command_line.h"
#include "system/console.h"
#include "system/external_programs.h"
#include "system/files.h"
#include "ui/main_window.h"
#include "values/date_time.h"
#include "values/logic.h"
#include "values/numeric.h"
#include "values/text_functions.h"

namespace exec {

void register_builtin_translations() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::register_literal_translations();
  engine::register_control_flow_translations();
  engine::register_call_translations();
  engine::register_variable_translations();
  register_console_translations();
  register_file_translations();
  register_command_line_translations();
  register_external_program_translations();
  register_alias_translations();
  register_main_window_translations();
  register_language_translations();
  register_numeric_translations();
  register_logic_translations();
  register_text_translations();
  register_date_time_translations();
  register_icon_translations();
  register_map_translations();
  register_picture_translations();
}

}  // namespace exec
