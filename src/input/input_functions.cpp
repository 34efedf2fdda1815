/*
 * Answers the program's keyboard, mouse and joystick calls from shared input state: the two rings
 * and key tables of g_keyboard, g_mouse, and the joysticks as polled. Handlers without parameters
 * read that state directly; the others first take their arguments from the engine, in the order of
 * the slots. The tables near the end tie ids to handlers, and register_input_translations hands
 * them to the engine and hooks the state's upkeep into the run loop. A key wait pumps that loop
 * itself, so new input can arrive while the program stands still in one call.
 */
#include "input/input_functions.h"

#include <array>

#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"
#include "input/cursor_regions.h"
#include "input/input_script.h"
#include "input/joystick.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "system/console.h"
#include "ui/main_window.h"
#include "ui/window_table.h"

using namespace values;
using namespace engine;
using namespace expressions;
using namespace ui;
using namespace sys;

namespace input {

namespace {

using enum ResultKind;

// ---- Keyboard ----

// Waits, pumping messages, until the ring has an entry; false when it
// stays empty because quit was requested or console mode is on, so that a
// program never hangs in a key wait after its window has gone.
bool wait_for_entry(const KeyRing& ring) {
  // The ring is tested before the quit flag, so a key that is already waiting is still delivered
  // after quit was requested.
  while (ring.empty()) {
    if ((engine::run_flags & engine::stop_quit) || g_console.mode) return false;
    engine::run_loop_pump(true);
  }
  return true;
}

long double key_vkey() { return g_keyboard.keys.pop(); }

long double key_vkey_wait() {
  // The result of the wait may be ignored: when quit ends it, the pop meets an empty ring, just as
  // in key_vkey with no key waiting.
  wait_for_entry(g_keyboard.keys);
  return g_keyboard.keys.pop();
}

void key_vkey_wait_command() {
  wait_for_entry(g_keyboard.keys);
  g_keyboard.keys.pop();
}

// The oldest typed character as a text of one character; empty when none.
void take_character(Text& result) {
  if (g_keyboard.characters.empty()) {
    text_clear(result);
    return;
  }
  // The result may still hold an earlier text, which has to be released before the assignment
  // overwrites it.
  text_release(result);
  result = text_from_char(static_cast<char>(g_keyboard.characters.pop()));
}

void key_char(Text& result) { take_character(result); }

void key_char_wait(Text& result) {
  // When the wait ends without an entry, take_character finds the ring empty and the result is the
  // empty text.
  wait_for_entry(g_keyboard.characters);
  take_character(result);
}

void key_char_wait_command() {
  wait_for_entry(g_keyboard.characters);
  g_keyboard.characters.pop();
}

// Both rings go together, so that no character is left over from a key whose code was dropped.
// Held keys and lock states stay as they are.
void key_clear() {
  g_keyboard.keys.clear();
  g_keyboard.characters.clear();
}

uint8_t key_down() {
  const int32_t code = int_param();
  // Pause is answered from the run loop's paused state and not from the key table, so this test
  // must come before the table is read.
  if (code == vk::kPause) return engine::run_loop_paused;
  if (code < 0 || code >= 256) return 0;
  // Code 0 asks whether no key at all is down, and a paused program counts as having one down. The
  // range test above keeps the index below within the table: 300 gives 0.
  if (code == 0) return g_keyboard.down_count == 0 && !engine::run_loop_paused;
  return g_keyboard.down[code];
}

// The table entries call handlers without saying which key is meant, so each lock key gets its own
// instance.
template <LockKey K>
uint8_t lock_state() {
  return g_keyboard.lock[K];
}

template <LockKey K>
void lock_command() {
  // run_logic evaluates the command's one child, the new state.
  keyboard_set_lock(K, engine::run_logic() != 0);
}

// ---- Mouse ----

long double mouse_x() { return g_mouse.x; }
long double mouse_y() { return g_mouse.y; }
uint8_t mouse_l() { return g_mouse.left_held; }
uint8_t mouse_r() { return g_mouse.right_held; }

// Clicks wait until the program reads them.
template <uint8_t MouseState::*Flag>
uint8_t take_click() {
  // The flag is copied and then cleared, so one click is reported once: a second read gives 0
  // until the mouse sets the flag again.
  uint8_t flag = g_mouse.*Flag;
  g_mouse.*Flag = 0;
  return flag;
}

uint8_t mouse_region() {
  // Each call takes the next argument, so these four statements must keep the order of
  // kMouseRegionParams.
  const double x = engine::double_param();
  const double y = engine::double_param();
  const double w = engine::double_param();
  const double h = engine::double_param();
  const double mx = g_mouse.x, my = g_mouse.y;
  // The left and bottom edges belong to the region, the right and top edges do not: x 2 and width
  // 3 cover 2 up to but not including 5. Regions that share an edge therefore do not both match,
  // and a width or height of 0 matches nowhere.
  return x <= mx && mx < x + w && y <= my && my < y + h;
}

// Whether the mouse lies over a window item, in board units of the item's
// owner counted from its bottom (the screen's for top-level windows).
uint8_t mouse_window() {
  const int32_t number = int_param();
  // A negative number names no item and counts as a hit; a number without an item, below, counts
  // as a miss.
  if (number < 0) return 1;
  const WindowItem* item = window_item(number);
  if (!item) return 0;
  const bool top_level = item->kind == kWindowWithClose || item->kind == kWindowWithoutMenu;
  const WindowItem* owner = window_item(item->owner);
  // An item whose owner is not found is measured against the screen too, which also keeps the null
  // owner from being read.
  const double owner_height =
      top_level || !owner ? g_main_window.screen.screen_height : owner->client_height;
  const double left = item->left / 32.0;
  // The sum is made in double, so a large left and width cannot overflow an integer.
  const double right = (static_cast<double>(item->left) + item->width) / 32.0;
  // Items are placed in pixels from the top, the mouse in board units of 32 pixels from the
  // bottom. In an owner 320 pixels high, an item at top 64 with height 32 has its bottom at (320 -
  // 64 - 32) / 32 = 7 and its top at 8.
  const double bottom = (owner_height - item->top - item->height) / 32.0;
  const double top = bottom + item->height / 32.0;
  return left <= g_mouse.x && g_mouse.x < right && bottom <= g_mouse.y && g_mouse.y < top;
}

void mouse_cursor() {
  // The icon is taken first, as it is the first slot, and this handler has to release it once the
  // region has been added.
  Icon icon = engine::Kind<ResultKind::kIcon>::take();
  const int64_t left = coord_param();
  const int64_t bottom = coord_param();
  const int64_t width = coord_param();
  const int64_t height = coord_param();
  // The region is given by its corners, so width and height are added to the left and bottom edges
  // in 64 bits.
  cursor_region_add(icon, left, bottom, left + width, bottom + height);
  engine::Kind<ResultKind::kIcon>::release(icon);
}

// ---- Joysticks ----

// The joystick number; out of 0 ... 3 the joystick is not read.
template <int32_t Axis>
long double joystick_axis() {
  // A null joystick reads as 0 here and in joystick_button, so a program sees a centred axis and a
  // released button.
  const JoystickState* joystick = joystick_poll(int_param());
  return joystick ? joystick->axis[Axis] : 0.0;
}

template <int32_t Button>
uint8_t joystick_button() {
  const JoystickState* joystick = joystick_poll(int_param());
  return joystick ? joystick->button[Button] : 0;
}

// The order must match the order in which mouse_cursor takes its arguments. The icon alone has no
// default value.
constexpr engine::Param kMouseCursorParams[] = {
    engine::slot(ResultKind::kIcon, 405),   // icon
    engine::slot(kNumber, 406, 0.0),        // x
    engine::slot(kNumber, 407, 0.0),        // y
    engine::slot(kNumber, 408, 2000000.0),  // width: the whole board
    engine::slot(kNumber, 409, 2000000.0),  // height
};

// Ids 347, 348 and 354 to 357 stand in kFunctions as well: as commands they drop the key or set
// the lock, as functions they return the key or the lock's state.
const engine::Translation kCommands[] = {
    engine::leaf(347, kCommand, key_vkey_wait_command),
    engine::leaf(348, kCommand, key_char_wait_command),
    engine::leaf(639, kCommand, key_clear),
    engine::params(354, kCommand, lock_command<kNumLock>, engine::one_child<kLogic>()),
    engine::params(355, kCommand, lock_command<kCapsLock>, engine::one_child<kLogic>()),
    engine::params(356, kCommand, lock_command<kScrollLock>, engine::one_child<kLogic>()),
    engine::params(357, kCommand, lock_command<kInsertLock>, engine::one_child<kLogic>()),
    engine::params(404, kCommand, mouse_cursor, kMouseCursorParams),
};

// The joystick number, 0 when left out.
constexpr engine::Param kJoystickParam = engine::child(kNumber);

// With width or height left out the region is empty, and mouse_region answers 0.
constexpr engine::Param kMouseRegionParams[] = {
    engine::slot(kNumber, 363, 0.0),  // x
    engine::slot(kNumber, 364, 0.0),  // y
    engine::slot(kNumber, 365, 0.0),  // width
    engine::slot(kNumber, 366, 0.0),  // height
};

// The result kind in a row must agree with its handler: text handlers write into the Text they are
// given, number and logic handlers return their value.
const engine::Translation kFunctions[] = {
    entry_leaf(125, kNumber, engine::any(key_vkey)),
    entry_leaf(347, kNumber, engine::any(key_vkey_wait)),
    entry_leaf(126, kText, engine::any(key_char)),
    entry_leaf(348, kText, engine::any(key_char_wait)),
    entry_child<kNumber>(124, kLogic, engine::any(key_down)),
    entry_leaf(354, kLogic, engine::any(lock_state<kNumLock>)),
    entry_leaf(355, kLogic, engine::any(lock_state<kCapsLock>)),
    entry_leaf(356, kLogic, engine::any(lock_state<kScrollLock>)),
    entry_leaf(357, kLogic, engine::any(lock_state<kInsertLock>)),
    entry_leaf(237, kNumber, engine::any(mouse_x)),
    entry_leaf(238, kNumber, engine::any(mouse_y)),
    entry_leaf(235, kLogic, engine::any(mouse_l)),
    entry_leaf(236, kLogic, engine::any(mouse_r)),
    entry_leaf(358, kLogic, engine::any(take_click<&MouseState::left_click>)),
    entry_leaf(359, kLogic, engine::any(take_click<&MouseState::right_click>)),
    entry_leaf(360, kLogic, engine::any(take_click<&MouseState::left_double_click>)),
    entry_leaf(361, kLogic, engine::any(take_click<&MouseState::right_double_click>)),
    entry_slots(362, kLogic, kMouseRegionParams, engine::any(mouse_region)),
    entry_child<kNumber>(740, kLogic, engine::any(mouse_window)),
    entry_optional(585, kNumber, kJoystickParam, engine::any(joystick_axis<0>)),
    entry_optional(586, kNumber, kJoystickParam, engine::any(joystick_axis<1>)),
    entry_optional(587, kNumber, kJoystickParam, engine::any(joystick_axis<2>)),
    entry_optional(588, kLogic, kJoystickParam, engine::any(joystick_button<0>)),
    entry_optional(589, kLogic, kJoystickParam, engine::any(joystick_button<1>)),
    entry_optional(590, kLogic, kJoystickParam, engine::any(joystick_button<2>)),
    entry_optional(591, kLogic, kJoystickParam, engine::any(joystick_button<3>)),
};

// The key-code constants as number constants.
std::array<engine::Translation, kKeyConstantCount> key_constant_table() {
  std::array<engine::Translation, kKeyConstantCount> table;
  std::span<const KeyConstant> constants = key_constants();
  for (size_t i = 0; i < kKeyConstantCount; ++i) {
    int32_t data1, data2;
    // A translation carries two 32-bit data words, so the code's double is split over them and one
    // handler, number_constant, serves all the constants.
    engine::split_double(constants[i].code, data1, data2);
    table[i] = engine::leaf(constants[i].id, kNumber, engine::number_constant, data1, data2);
  }
  return table;
}

// The end of each pump pass: the events an input script has due arrive as
// the window's own would, then the mouse position is brought up to date.
void end_pump_pass() {
  script_deliver_due();
  mouse_refresh();
}

}  // namespace

void register_input_translations() {
  // Static, so that the table lives on after this call, as the two tables above do.
  static const std::array<engine::Translation, kKeyConstantCount> kKeyConstants =
      key_constant_table();
  entries_register(kFunctions);
  engine::add_translations(kCommands);
  engine::add_translations(kKeyConstants);

  using engine::RunLoopHook;
  engine::run_loop_set_hook(RunLoopHook::kResetJoysticks, joystick_reset);
  engine::run_loop_set_hook(RunLoopHook::kAgeMouse, mouse_age);
  engine::run_loop_set_hook(RunLoopHook::kAgeJoysticks, joystick_age);
  engine::run_loop_set_hook(RunLoopHook::kApplyLockKeys, keyboard_apply_lock_keys);
  // This hook also delivers the input script's events. Setting mouse_refresh here directly would
  // stop scripts from playing.
  engine::run_loop_set_hook(RunLoopHook::kRefreshMouse, end_pump_pass);
  cursor_install_maker();
}

void input_reset() {
  keyboard_reset();
  mouse_reset();
  cursor_regions_clear();
  // Assigning a fresh state drops the axes and buttons of the last poll.
  for (JoystickState& joystick : g_joysticks) joystick = JoystickState{};
  // key_down answers from this flag, so a pause left over from before would show up as a held
  // Pause key.
  engine::run_loop_paused = false;
}

}  // namespace input
