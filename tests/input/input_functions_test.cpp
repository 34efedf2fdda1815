// The program's keyboard, mouse and joystick functions, compiled from item
// trees by the real compiler and run as the engine runs them.
#include "input/input_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "app/translation_modules.h"
#include "engine/exec.h"
#include "engine/run_loop.h"
#include "expressions/tree_fixture.h"
#include "input/cursor_regions.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "system/console.h"
#include "ui/main_window.h"
#include "ui/window_table.h"
#include "values/text.h"

using namespace values;
using namespace engine;
using namespace ui;
using namespace sys;
using namespace app;

namespace {

using namespace input;
using tree::Compiled;
using tree::F;
using tree::N;

// Builds small item trees by function number, compiles them to a number, logic, text or command
// result, and runs them against input state that a test has set up beforehand. One number can read
// a value under one helper and act as a command under another, so the helper matters as much as
// the tree. The input state is global: the fixture resets it around a test, while the joystick
// reader and the window table are put back by the tests that change them. The two constants are
// function numbers, passed as the argument that turns a lock key on or off.
constexpr int32_t kTrue = 65, kFalse = 66;

class InputFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_builtin_translations();
    input_reset();
    g_main_window = MainWindowState{};
    engine::run_flags = 0;
  }
  void TearDown() override {
    input_reset();
    g_main_window = MainWindowState{};
    g_console = ConsoleState{};
    engine::run_flags = 0;
    // The number constants sit in a global of the tree fixture, so they are emptied here to keep
    // one test's numbers out of the next.
    tree::g_number_constants.clear();
  }

  static double number(tree::Node node) { return Compiled(ResultKind::kNumber, node).run_number(); }
  static bool logic(tree::Node node) {
    uint8_t result = 0;
    Compiled(ResultKind::kLogic, node).run([&] { result = engine::run_logic(); });
    return result != 0;
  }
  // Copies by length while t still owns its characters; the copy has to come before text_release,
  // and a NUL inside the text would survive it.
  static std::string text(tree::Node node) {
    std::string result;
    Compiled(ResultKind::kText, node).run([&] {
      Text t;
      text_init(t);
      engine::run_value(t);
      result.assign(text_chars(t), text_length(t));
      text_release(t);
    });
    return result;
  }
  // ASSERT_TRUE leaves only this helper when the tree does not compile: the command is not run,
  // but the calling test goes on.
  static void command(tree::Node node) {
    Compiled compiled(ResultKind::kCommand, node);
    ASSERT_TRUE(compiled.compiled());
    compiled.run([] { engine::run_command(); });
  }
};

TEST_F(InputFunctionsTest, KeyDown) {
  EXPECT_TRUE(logic(F(124, {N(0)})));  // no key held
  keyboard_key_down(65, false, false);
  EXPECT_TRUE(logic(F(124, {N(65)})));
  EXPECT_TRUE(logic(F(124, {N(64.6)})));  // rounded
  EXPECT_FALSE(logic(F(124, {N(66)})));
  EXPECT_FALSE(logic(F(124, {N(0)})));
  // Codes outside 0 to 255 read as not held, including 1e30, which fits no integer.
  EXPECT_FALSE(logic(F(124, {N(256)})));
  EXPECT_FALSE(logic(F(124, {N(-1)})));
  EXPECT_FALSE(logic(F(124, {N(1e30)})));
  keyboard_focus_changed();
  EXPECT_TRUE(logic(F(124, {N(0)})));
  // While the run loop is paused, code 19 reads as held although no key went down, and that also
  // makes the "no key" question of code 0 false.
  engine::run_loop_paused = true;
  EXPECT_TRUE(logic(F(124, {N(19)})));
  EXPECT_FALSE(logic(F(124, {N(0)})));  // paused: not "no key"
}

TEST_F(InputFunctionsTest, KeysAndCharactersAreTakenInOrder) {
  keyboard_key_down(38, false, false);
  keyboard_key_down(40, false, false);
  // Three bytes but two characters: the UTF-8 pair c3 a9 comes out below as the single byte e9.
  // Keys and characters wait in separate queues, so taking one kind leaves the other alone.
  keyboard_type_utf8("h\xc3\xa9", 3);
  EXPECT_EQ(number(F(125)), 38);
  EXPECT_EQ(number(F(347)), 40);  // waits for nothing: a key is there
  EXPECT_EQ(number(F(125)), 0);
  EXPECT_EQ(text(F(126)), "h");
  EXPECT_EQ(text(F(348)), "\xe9");
  EXPECT_EQ(text(F(126)), "");
  keyboard_key_down(38, false, false);
  keyboard_character('x');
  command(F(639));  // key_clear
  EXPECT_EQ(number(F(125)), 0);
  EXPECT_EQ(text(F(126)), "");
}

// With nothing buffered, the waits return at once when quit was requested
// or console mode is on.
TEST_F(InputFunctionsTest, WaitsEndWithoutAKeyAfterQuitOrInConsoleMode) {
  engine::run_flags = engine::stop_quit;
  EXPECT_EQ(number(F(347)), 0);
  EXPECT_EQ(text(F(348)), "");
  command(F(347));
  command(F(348));
  engine::run_flags = 0;
  g_console.mode = true;
  EXPECT_EQ(number(F(347)), 0);
  EXPECT_EQ(text(F(348)), "");
  // Run as a command, the wait still takes the character it finds and drops it, which is why the
  // queue ends up empty.
  keyboard_character('k');
  command(F(348));
  EXPECT_TRUE(g_keyboard.characters.empty());
}

TEST_F(InputFunctionsTest, LockStatesSetByTheProgram) {
  for (int32_t id : {354, 355, 356, 357}) {
    SCOPED_TRACE(id);
    // Function numbers 354 to 357 follow the order of LockKey, so 354 gives 0 and 357 gives 3;
    // reordering the enum would break this cast.
    const LockKey key = static_cast<LockKey>(id - 354);
    EXPECT_FALSE(logic(F(id)));
    command(F(id, {F(kTrue)}));
    EXPECT_TRUE(logic(F(id)));
    // The program sees the new state at once, but the system's lock is only marked as waiting
    // until keyboard_apply_lock_keys carries it over.
    EXPECT_TRUE(g_keyboard.lock_waiting[key]);
    keyboard_apply_lock_keys();
    EXPECT_EQ(g_keyboard.system_lock[key], 1);
    command(F(id, {F(kFalse)}));
    EXPECT_FALSE(logic(F(id)));
  }
}

TEST_F(InputFunctionsTest, MouseButtonsClicksAndRegions) {
  g_mouse.x = 2.5;
  g_mouse.y = 1;
  EXPECT_EQ(number(F(237)), 2.5);
  EXPECT_EQ(number(F(238)), 1);
  g_mouse.left_held = 1;
  g_mouse.right_click = 1;
  g_mouse.left_double_click = 1;
  EXPECT_TRUE(logic(F(235)));
  EXPECT_FALSE(logic(F(236)));
  EXPECT_TRUE(logic(F(359)));
  EXPECT_FALSE(logic(F(359)));  // read once
  EXPECT_FALSE(logic(F(358)));
  EXPECT_TRUE(logic(F(360)));
  EXPECT_FALSE(logic(F(360)));
  EXPECT_FALSE(logic(F(361)));

  auto region = [](double x, double y, double w, double h) {
    return F(362, {F(363, {N(x)}), F(364, {N(y)}), F(365, {N(w)}), F(366, {N(h)})});
  };
  // The mouse is at (2.5, 1) and the region runs from x 2 to 3 and y 1 to 2, so its lower edge is
  // inclusive.
  EXPECT_TRUE(logic(region(2, 1, 1, 1)));
  EXPECT_TRUE(logic(region(0, 0, 3, 2)));
  EXPECT_FALSE(logic(region(0, 0, 2.5, 2)));  // right edge exclusive
  // A negative width is not turned round: 3 with width -1 does not cover 2 to 3, where the mouse
  // is.
  EXPECT_FALSE(logic(region(3, 0, -1, 2)));
  EXPECT_FALSE(logic(F(362)));  // width and height 0
}

TEST_F(InputFunctionsTest, MouseOverAWindowItem) {
  g_main_window.screen.screen_height = 768;
  int32_t main = window_allocate();
  WindowItem& item = g_window_table.items[main];
  item.kind = kWindowWithClose;
  item.left = 64;
  item.top = 768 - 320;  // its bottom edge 320 pixels above the screen's
  item.width = 96;
  item.height = 64;
  // In units of 32: x from 2 to 5, y from 8 to 10.
  struct Case {
    double x, y;
    bool over;
  };
  // The sides are 64 / 32 = 2 and (64 + 96) / 32 = 5. Heights count up from the screen's bottom:
  // the window's top at 448 gives (768 - 448) / 32 = 10, its bottom at 512 gives (768 - 512) / 32
  // = 8. The left and bottom edges belong to the window, the right and top edges do not.
  for (const Case& c : {Case{2, 8, true}, Case{4.9, 9.9, true}, Case{5, 9, false},
                        Case{3, 10, false}, Case{1.9, 9, false}}) {
    g_mouse.x = c.x;
    g_mouse.y = c.y;
    EXPECT_EQ(logic(F(740, {N(main)})), c.over) << c.x << "," << c.y;
    // Number -1 is true at all five positions, even those outside the window, while a number with
    // no window behind it is false.
    EXPECT_TRUE(logic(F(740, {N(-1)})));
    EXPECT_FALSE(logic(F(740, {N(main + 1)})));
  }
  window_table_clear();
}

TEST_F(InputFunctionsTest, MouseCursorCommand) {
  // The icon alone covers the whole board.
  command(F(404));
  ASSERT_EQ(g_cursor_regions.count, 1);
  EXPECT_EQ(g_cursor_regions.items[0].left, 0);
  EXPECT_EQ(g_cursor_regions.items[0].right, 64000000);
  command(F(404, {F(406, {N(1.5)}), F(407, {N(2)}), F(408, {N(0.5)}), F(409, {N(1)})}));
  ASSERT_EQ(g_cursor_regions.count, 2);
  const CursorRegion& r = g_cursor_regions.items[1];
  // Board units become pixels at 32 to a unit: left 1.5 x 32 = 48, bottom 2 x 32 = 64, right 48 +
  // 0.5 x 32 = 64, top 64 + 32 = 96. Top is the larger number because y grows upwards.
  EXPECT_EQ(r.left, 48);
  EXPECT_EQ(r.bottom, 64);
  EXPECT_EQ(r.right, 64);
  EXPECT_EQ(r.top, 96);
  EXPECT_EQ(r.cursor, nullptr);  // the empty icon: the arrow
  // A region of zero width changes nothing.
  command(F(404, {F(408, {N(0)})}));
  EXPECT_EQ(g_cursor_regions.count, 2);
}

// Only joystick 1 answers. X stands at its maximum and reads 1, Y at the middle of 0 to 65535 and
// reads 0; the one bit set in buttons is the third, which function 590 asks for.
bool read_centre_right(int32_t number, platform::JoystickReading& reading) {
  if (number != 1) return false;
  reading = platform::JoystickReading{};
  for (int axis = 0; axis < 3; ++axis) reading.maximum[axis] = 65535;
  reading.position[0] = 65535;
  reading.position[1] = 32768;
  reading.buttons = 0b0100;
  return true;
}

TEST_F(InputFunctionsTest, Joysticks) {
  joystick_set_reader(read_centre_right);
  joystick_reset();
  EXPECT_EQ(number(F(585, {N(1)})), 1);
  EXPECT_EQ(number(F(586, {N(1)})), 0);
  EXPECT_EQ(number(F(587, {N(1.4)})), -1);  // rounded to 1; Z at its lowest
  EXPECT_TRUE(logic(F(590, {N(1)})));
  EXPECT_FALSE(logic(F(588, {N(1)})));
  // Joystick 0 by default: not there.
  EXPECT_EQ(number(F(585)), 0);
  EXPECT_FALSE(logic(F(591)));
  // The failed read has started the rest period, so joystick 0 is not asked again until it runs
  // out.
  EXPECT_EQ(g_joysticks[0].retry, kJoystickRetryTicks);
  // Out of 0 ... 3: never read.
  EXPECT_EQ(number(F(585, {N(4)})), 0);
  EXPECT_FALSE(logic(F(589, {N(-1)})));
  // The reader is global and TearDown leaves it alone, so the device reader has to be put back
  // here.
  joystick_set_reader(platform::joystick_read);
}

TEST_F(InputFunctionsTest, KeyConstantsIncludeTheRightHandKeys) {
  EXPECT_EQ(number(F(134)), 112);  // vk_f1
  EXPECT_EQ(number(F(233)), 32);   // vk_space
  EXPECT_EQ(number(F(350)), 92);   // vk_rwin
  EXPECT_EQ(number(F(353)), 165);  // vk_ralt
}

}  // namespace
