/*
 * Fills the compiler's identifier translations by calling the registration functions of the
 * modules in one fixed sequence, from the engine's literals and control flow to windows and
 * dialogs. Besides translations, a few calls install hooks for files, music and CD, and one hands
 * the keyboard a callback. The only state kept here is the flag that turns later calls into
 * no-ops.
 */
#include "app/translation_modules.h"

#include "app/language_functions.h"
#include "audio/audio_functions.h"
#include "audio/sound_functions.h"
#include "audio/sound_play_functions.h"
#include "board/board_functions.h"
#include "board/drawing_functions.h"
#include "board/icon_map_functions.h"
#include "board/picture_functions.h"
#include "board/sprite_file.h"
#include "board/sprite_functions.h"
#include "engine/calls.h"
#include "engine/control_flow.h"
#include "engine/exec.h"
#include "engine/literals.h"
#include "engine/variables.h"
#include "expressions/date_time_functions.h"
#include "expressions/logic.h"
#include "expressions/numeric.h"
#include "expressions/text_functions.h"
#include "fonts/fonts.h"
#include "input/input_functions.h"
#include "input/keyboard.h"
#include "system/aliases.h"
#include "system/command_line.h"
#include "system/console.h"
#include "system/external_programs.h"
#include "system/file_functions.h"
#include "system/files.h"
#include "ui/board_grab.h"
#include "ui/dialog_functions.h"
#include "ui/full_screen.h"
#include "ui/main_window.h"
#include "ui/window_functions.h"

using namespace expressions;
using namespace board;
using namespace ui;
using namespace sys;

namespace app {

void register_builtin_translations() {
  // The flag lasts as long as the process and nothing outside this function can reset it, so
  // loading another image after unload_program_image registers nothing a second time.
  static bool done = false;
  if (done) return;
  done = true;
  engine::register_literal_translations();
  engine::register_control_flow_translations();
  engine::register_call_translations();
  engine::register_variable_translations();
  // Unqualified names resolve through the using directives above, so the same function declared in
  // two of those namespaces would make its call ambiguous.
  register_console_translations();
  register_file_value_translations();
  register_file_command_translations();
  register_file_list_translations();
  register_drive_translations();
  register_file_hooks();
  register_command_line_translations();
  register_external_program_translations();
  register_alias_translations();
  register_main_window_translations();
  fonts::register_font_translations();
  register_language_translations();
  register_numeric_translations();
  register_logic_translations();
  register_text_translations();
  register_date_time_translations();
  register_icon_translations();
  register_map_translations();
  register_picture_translations();
  board::register_board_translations();
  board::register_sprite_translations();
  board::register_sprite_file_translations();
  input::register_input_translations();
  audio::register_sound_translations();
  audio::register_sound_play_translations();
  audio::register_music_translations();
  // Gives the sequencer its steps of the time tick and of the run's end, apart from the
  // translations.
  audio::register_music_hooks();
  audio::register_cd_translations();
  audio::register_cd_hooks();
  board::register_drawing_translations();
  ui::register_full_screen_translations();
  ui::register_board_grab_translations();
  // Passes the function's address, so the keyboard code reaches the full-screen switch through a
  // pointer.
  input::keyboard_set_full_screen_switch(ui::full_screen_toggle);
  ui::register_window_translations();
  ui::register_dialog_translations();
}

}  // namespace app
