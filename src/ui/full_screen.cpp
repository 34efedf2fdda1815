/*
 * Entering the mode records how the window looked, puts a display mode's size in place of the
 * screen's in g_main_window and fits the board; leaving restores the window and the screen's size
 * and fits the board again. A replaced board only swaps the mode in between. The program's command
 * and the run loop's hook end in the same on and off functions, which do nothing when the mode is
 * already as asked.
 */
#include "ui/full_screen.h"

#include "core/run_options.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/run_loop.h"
#include "expressions/domain_entries.h"
#include "ui/board_window.h"
#include "ui/main_window.h"
#include "ui/window_table.h"
#include "values/globals.h"

using namespace core;
using namespace values;
using namespace engine;

namespace ui {

FullScreenState g_full_screen;

namespace {

constexpr int32_t kFullScreenId = 638;

// Null while the main window is not made: full-screen mode is then off.
platform::Window* main_platform_window() {
  // Reads the record directly, as main_window_native could make a missing window.
  WindowItem* item = window_item(0);
  return item ? item->window : nullptr;
}

DisplayMode mode_for_board(const ModeList& modes) {
  const Map board = g_maps.get(0);
  return display_mode_for_board(modes, board->width, board->height);
}

// Takes a mode: the run's screen becomes the mode's size, and the window
// shows the mode's picture on the real screen.
void take_mode(platform::Window* window, DisplayMode mode) {
  g_full_screen.mode = mode;
  g_main_window.screen = {mode.width, mode.height, mode.width, mode.height};
  platform::window_enter_full_screen(window, mode.width, mode.height);
}

}  // namespace

DisplayMode full_screen_screen_size() {
  if (g_run_options.headless) return {g_run_options.window_width, g_run_options.window_height};
  platform::Window* window = main_window_native();
  if (!window) return {};
  const platform::Rect screen = platform::window_screen_rect(window);
  return {screen.width, screen.height};
}

void full_screen_on() {
  MainWindowState& state = g_main_window;
  if (g_full_screen.on || state.dialog_mode || state.current_window != 0) return;
  platform::Window* window = main_window_native();
  if (!window) return;
  const DisplayMode screen = full_screen_screen_size();
  const ModeList modes = display_modes(screen.width, screen.height);
  if (modes.count == 0) return;
  main_window_show();
  FullScreenState& fs = g_full_screen;
  // Both values are read before take_mode changes the window, as full_screen_off hands them back
  // to the platform.
  fs.was_maximized = platform::window_show_state(window) == platform::ShowState::maximized;
  fs.status_was_visible = platform::window_status_visible(window);
  fs.on = true;
  state.full_screen = true;
  // Lets the next main_window_apply_pending_status run without a new text; it hides the status bar
  // while full_screen is set.
  state.status_pending = true;
  take_mode(window, mode_for_board(modes));
  board_window_fit();
}

void full_screen_off() {
  platform::Window* window = main_platform_window();
  FullScreenState& fs = g_full_screen;
  if (!window || !fs.on) return;
  // The status bar comes back first, so that the rectangle, which held it,
  // is taken as it was.
  platform::window_status_set_visible(window, fs.status_was_visible);
  platform::window_leave_full_screen(window, fs.was_maximized);
  MainWindowState& state = g_main_window;
  // main_window_rect limits the window by these sizes, so the mode's must not stay here.
  state.screen = main_window_screen_of_run();
  fs.on = false;
  state.full_screen = false;
  state.status_pending = true;
  board_window_fit();
}

void full_screen_toggle() {
  if (g_full_screen.on)
    full_screen_off();
  else
    full_screen_on();
}

void full_screen_board_changed() {
  platform::Window* window = main_platform_window();
  if (!window || !g_full_screen.on) return;
  const DisplayMode screen = full_screen_screen_size();
  const DisplayMode mode = mode_for_board(display_modes(screen.width, screen.height));
  // The window's recorded state stays that from the start of the mode. When a board of 20 x 15
  // cells gives way to one of 25 x 18, which needs 800 x 576, the mode goes from 640 x 480 to 800
  // x 600.
  if (mode != g_full_screen.mode) take_mode(window, mode);
}

namespace {

void toggle_command() { full_screen_toggle(); }

void switch_command() {
  if (engine::run_logic())
    full_screen_on();
  else
    full_screen_off();
}

uint8_t full_screen_flag() { return g_full_screen.on; }

// The command toggles without a parameter and switches with a logic one.
bool full_screen_rule(int32_t item) {
  const int32_t start = engine::code_size();
  engine::code_append(engine::any(switch_command));
  const int32_t first = engine::tree_first_child(item);
  if (first >= 0 && engine::compile(ResultKind::kLogic, first)) return true;
  // Without a child, or with one that does not compile as logic, the switch and whatever its
  // parameter appended are cut off again, so the rule succeeds either way.
  engine::code_truncate(start);
  engine::code_append(engine::any(toggle_command));
  return true;
}

}  // namespace

void register_full_screen_translations() {
  static const engine::Translation kTranslations[] = {
      engine::custom(kFullScreenId, ResultKind::kCommand, full_screen_rule),
      expressions::entry_leaf(kFullScreenId, ResultKind::kLogic, engine::any(full_screen_flag)),
  };
  expressions::entries_register(kTranslations);
  // The hook may run with the mode off, as full_screen_off then returns at once.
  engine::run_loop_set_hook(engine::RunLoopHook::kLeaveFullScreen, full_screen_off);
}

}  // namespace ui
