// Input scripts: what a malformed line is told as, and what the events do
// when their ticks come.
#include "input/input_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/run_loop.h"
#include "input/input_functions.h"
#include "input/joystick.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "ui/main_window.h"
#include "values/language.h"

using namespace values;
using namespace ui;

namespace {

using namespace input;

// Parses short input scripts, moves the run loop's tick count by hand, and checks what the due
// events leave in the keyboard, mouse and joystick state. A test calls parse, then run_to with
// rising ticks, and looks at the global state after each step. Key codes and characters are taken
// out of their queues as they are checked, so a later check sees only what came since. The script,
// the tick count and the input state are shared by the whole program, so the fixture resets them
// before and after a test.
class InputScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    joystick_reset();
    g_main_window = MainWindowState{};
    g_main_window.board_width = 480;
    g_main_window.board_height = 320;
    engine::run_loop_tick_count = 0;
  }
  void TearDown() override {
    script_unload();
    input_reset();
    // The callback, like the code page below, is changed by a single test and would otherwise stay
    // in force for the tests after it.
    keyboard_set_full_screen_switch(nullptr);
    g_main_window = MainWindowState{};
    g_language.code_page = 1252;
    engine::run_loop_tick_count = 0;
  }

  // Parses the script; the message when it fails, "" when it does not.
  static std::string parse(const std::string& script) {
    // Starts empty so that the check below can hold the parser to its contract: a message exactly
    // when it fails, and an untouched buffer or empty string when it succeeds.
    char error[256] = "";
    bool ok =
        script_parse(script.data(), static_cast<int32_t>(script.size()), "s", error, sizeof error);
    EXPECT_EQ(ok, error[0] == 0);
    return error;
  }

  // Lets the ticks up to `tick` pass and hands over what is due.
  static void run_to(int64_t tick) {
    // Setting the count delivers nothing by itself. Ticks may be skipped, since the delivery hands
    // over whatever is due up to this one: run_to(4) also brings the events of tick 3.
    // mouse_refresh comes last so that it works from the position those events have left.
    engine::run_loop_tick_count = tick;
    script_deliver_due();
    mouse_refresh();
  }

  // Empties the queue as it reads, giving codes in the order they were pressed with a space after
  // each, such as "65 90 ".
  static std::string keys() {
    std::string codes;
    while (!g_keyboard.keys.empty()) codes += std::to_string(g_keyboard.keys.pop()) + " ";
    return codes;
  }
};

TEST_F(InputScriptTest, MalformedLinesAreToldWithTheirNumberAndReason) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"5 key_down", "s:1: a key is missing"},
      {"# fine\n\nx key_down vk_a",
       "s:3: \"x\" is not a tick (a number, or +N after the line before)"},
      {"10 key_down vk_a\n5 key_up vk_a", "s:2: tick 5 comes before the tick of an earlier line"},
      {"-1 key_down vk_a", "s:1: \"-1\" is not a tick (a number, or +N after the line before)"},
      {"99999999999999999999 key_down vk_a",
       "s:1: \"99999999999999999999\" is not a tick (a number, or +N after the line before)"},
      {"2000000000000 key_down vk_a", "s:1: tick 2000000000000 is beyond any run"},
      {"+5", "s:1: an event is missing after the tick"},
      {"1 jump", "s:1: unknown event \"jump\""},
      {"1 key_down vk_zz", "s:1: unknown key \"vk_zz\""},
      {"1 key_down key_vkey", "s:1: unknown key \"key_vkey\""},
      {"1 key_down 0", "s:1: key code 0 is not from 1 to 255"},
      {"1 key_up 256", "s:1: key code 256 is not from 1 to 255"},
      {"1 key_press vk_a extra", "s:1: unexpected \"extra\""},
      {"1 type abc", "s:1: a quoted text is missing"},
      {"1 type \"abc", "s:1: the text has no closing quote"},
      {"1 type \"a\\q\"", "s:1: unknown escape in the text"},
      {"1 type \"\\u{d800}\"", "s:1: \\u{...} needs a character number in hex"},
      {"1 type \"\xff\"", "s:1: the text is not UTF-8"},
      {"1 type \"\xc0\xaf\"", "s:1: the text is not UTF-8"},
      {"1 mouse_move 1", "s:1: the y position is missing"},
      {"1 mouse_move 1 a", "s:1: \"a\" is not a number"},
      {"1 mouse_move 1e5 1", "s:1: \"1e5\" is not a number"},
      {"1 mouse_move 1,5 1", "s:1: \"1,5\" is not a number"},
      {"1 mouse_move 2000000 1", "s:1: 2000000 is out of range"},
      {"1 mouse_down", "s:1: left or right is missing"},
      {"1 mouse_click middle", "s:1: unexpected \"middle\""},
      {"1 mouse_click left 3", "s:1: the y position is missing"},
      {"1 focus away", "s:1: unexpected \"away\""},
      {"1 joystick_plug 4", "s:1: \"4\" is not a joystick number from 0 to 3"},
      {"1 joystick_axis 0 w 0", "s:1: unexpected \"w\""},
      {"1 joystick_axis 0 x 1.5", "s:1: 1.5 is out of range"},
      {"1 joystick_button 0 5 down", "s:1: \"5\" is not a button from 1 to 4"},
      {"1 joystick_button 0 1 pressed", "s:1: unexpected \"pressed\""},
      {std::string("1 key_down vk_a\n2 key_up\0 vk_a", 30), "s:2: the line holds a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(parse(c.script), c.message);
    // One bad line rejects the whole script, even when the lines before it were good.
    EXPECT_FALSE(script_loaded());
  }
}

TEST_F(InputScriptTest, EventsArriveWhenTheirTickHasCome) {
  // "+2" counts from the line before, so it means 3 + 2 = 5, and "+0" stays on tick 5; the three
  // events of that tick arrive in the order written. Carriage returns, leading spaces and comments
  // after an event are accepted. The last tick, 1000000000000, still parses, whereas twice that is
  // refused as beyond any run.
  ASSERT_EQ(parse("# a comment\r\n"
                  "0 key_down vk_left   # held from the start\r\n"
                  "\n"
                  "3 key_up vk_left\n"
                  "+2 key_press vk_a\n"
                  "5 key_press 90\n"
                  "  +0 type \"h\\u{e9}\\\"\\n\"\n"
                  "1000000000000 key_press vk_b\n"),
            "");
  EXPECT_TRUE(script_loaded());
  run_to(0);
  EXPECT_TRUE(g_keyboard.down[37]);
  EXPECT_EQ(keys(), "37 ");
  run_to(2);
  EXPECT_TRUE(g_keyboard.down[37]);
  run_to(4);
  EXPECT_FALSE(g_keyboard.down[37]);
  // Letting go of a key adds no code to the queue; only presses do.
  EXPECT_EQ(keys(), "");
  run_to(5);
  EXPECT_EQ(keys(), "65 90 ");
  // key_press is a press and a release in the same tick, so both codes are queued but neither key
  // is still held.
  EXPECT_EQ(g_keyboard.down_count, 0);
  std::string typed;
  while (!g_keyboard.characters.empty()) typed += static_cast<char>(g_keyboard.characters.pop());
  EXPECT_EQ(typed, "h\xe9\"\n");
  // A tick beyond the run never comes; nothing else is left.
  run_to(1000000);
  EXPECT_EQ(keys(), "");
}

// count_switch takes no arguments, so the count lives in a global, which the test sets to 0 before
// it installs the callback.
int g_switches = 0;
void count_switch() { ++g_switches; }

// The script's keys pass through the same rules as the keyboard's: Alt held
// makes Enter the full-screen switch, a second press of a held key repeats,
// the AltGr Ctrl goes.
TEST_F(InputScriptTest, KeysFollowTheKeyboardRules) {
  g_switches = 0;
  keyboard_set_full_screen_switch(count_switch);
  ASSERT_EQ(parse("1 key_down vk_alt\n"
                  "1 key_press vk_enter\n"
                  "1 key_up vk_alt\n"
                  "2 key_down vk_ctrl\n"
                  "2 key_down vk_alt\n"
                  "2 key_press vk_enter\n"  // Ctrl+Alt+Enter: a plain Enter
                  "2 key_up vk_alt\n"
                  "2 key_up vk_ctrl\n"
                  "2 key_down vk_ctrl\n"  // AltGr: the system's Ctrl, then right Alt
                  "2 key_down vk_ralt\n"
                  "2 key_press vk_q\n"
                  "3 key_down vk_capslock\n"
                  "3 key_down vk_capslock\n"
                  "4 key_down vk_shift\n"
                  "4 key_down vk_rshift\n"
                  "4 key_up vk_shift\n"),
            "");
  run_to(1);
  EXPECT_EQ(g_switches, 1);
  // Only Alt (18) was queued: the Enter that triggered the switch is swallowed and never reaches
  // the program as 13.
  EXPECT_EQ(keys(), "18 ");
  run_to(2);
  EXPECT_EQ(g_switches, 1);
  // There is one 17, though Ctrl went down twice: the right Alt (165) that follows takes the
  // second Ctrl back out of the queue and, as checked below, out of the held keys.
  EXPECT_EQ(keys(), "17 18 13 165 81 ");
  EXPECT_FALSE(g_keyboard.down[vk::kCtrl]);
  run_to(3);
  EXPECT_EQ(keys(), "20 20 ");
  // Both presses are queued as 20, but the lock changes on the first alone; toggling on the repeat
  // as well would have brought it back to 0.
  EXPECT_EQ(g_keyboard.lock[kCapsLock], 1);  // the repeat toggles nothing
  run_to(4);
  // The two Shift keys are held separately, so releasing vk_shift leaves the right one down.
  EXPECT_TRUE(g_keyboard.down[vk::kRightShift]);
}

TEST_F(InputScriptTest, TypingLikeTheKeyboard) {
  g_language.code_page = 1250;
  ASSERT_EQ(parse("0 type \"\xc4\x8d\xc3\x9f\xe2\x82\xac\xe4\xb8\xad?\""), "");
  run_to(0);
  std::string typed;
  while (!g_keyboard.characters.empty()) typed += static_cast<char>(g_keyboard.characters.pop());
  // Code page 1250 turns the first three characters into e8, df and 80. The fourth is dropped
  // without a substitute: the question mark is the one typed at the end of the script.
  EXPECT_EQ(typed, "\xe8\xdf\x80?");  // the Chinese character is not in the page
}

TEST_F(InputScriptTest, MouseInBoardUnits) {
  ASSERT_EQ(parse("1 mouse_move 3 2\n"
                  "2 mouse_down left\n"
                  "3 mouse_up left 4.5 0\n"
                  "4 mouse_dclick right -1 10\n"
                  "5 mouse_click left\n"),
            "");
  run_to(1);
  EXPECT_DOUBLE_EQ(g_mouse.x, 3);
  EXPECT_DOUBLE_EQ(g_mouse.y, 2);
  // Moving the mouse is no click; the press at tick 2 sets both the held and the click state,
  // without a position of its own.
  EXPECT_FALSE(g_mouse.left_click);
  run_to(2);
  EXPECT_TRUE(g_mouse.left_held);
  EXPECT_TRUE(g_mouse.left_click);
  run_to(3);
  EXPECT_FALSE(g_mouse.left_held);
  EXPECT_DOUBLE_EQ(g_mouse.x, 4.5);
  EXPECT_DOUBLE_EQ(g_mouse.y, 0);
  run_to(4);
  EXPECT_TRUE(g_mouse.right_click);
  // A double click in the script also counts as a click, and the button is up again by the end of
  // the tick. Its x of -1 is kept as given, not clamped to 0.
  EXPECT_TRUE(g_mouse.right_double_click);
  EXPECT_FALSE(g_mouse.right_held);
  EXPECT_DOUBLE_EQ(g_mouse.x, -1);
  EXPECT_DOUBLE_EQ(g_mouse.y, 10);
  // The click of tick 2 is still set, as nothing has read it; without this line the check after
  // tick 5 would pass even if no new click came.
  g_mouse.left_click = 0;
  run_to(5);
  EXPECT_TRUE(g_mouse.left_click);
  EXPECT_FALSE(g_mouse.left_double_click);
  EXPECT_DOUBLE_EQ(g_mouse.x, -1);  // where the mouse was
}

TEST_F(InputScriptTest, FocusLossReleasesTheKeys) {
  ASSERT_EQ(parse("0 key_down vk_up\n1 focus out\n2 focus in\n3 key_up vk_up"), "");
  run_to(0);
  EXPECT_TRUE(g_keyboard.down[38]);
  run_to(1);
  EXPECT_FALSE(g_keyboard.down[38]);
  run_to(3);
  // The release at tick 3 finds a key that the loss of focus has already let go. It must not be
  // counted a second time, or the count would fall below 0.
  EXPECT_EQ(g_keyboard.down_count, 0);
}

TEST_F(InputScriptTest, JoysticksPluggedMovedAndPulledOut) {
  ASSERT_EQ(parse("0 joystick_plug 1\n"
                  "1 joystick_axis 1 x -1\n"
                  "1 joystick_axis 1 y 1\n"
                  "1 joystick_axis 1 z 0.5\n"
                  "1 joystick_button 1 3 down\n"
                  "2 joystick_button 1 3 up\n"
                  "3 joystick_unplug 1\n"),
            "");
  run_to(0);
  // The pointer is kept for the whole test: later polls of joystick 1 update the same state, so
  // their return value can be ignored.
  const JoystickState* j = joystick_poll(1);
  EXPECT_DOUBLE_EQ(j->axis[0], 0);
  EXPECT_EQ(joystick_poll(0)->retry, kJoystickRetryTicks);  // never plugged
  // A joystick is read once a tick, so without this ageing the next poll would return the old
  // reading and miss the script's changes.
  joystick_age();
  run_to(1);
  joystick_poll(1);
  EXPECT_DOUBLE_EQ(j->axis[0], -1);
  EXPECT_DOUBLE_EQ(j->axis[1], 1);
  EXPECT_DOUBLE_EQ(j->axis[2], 0.5);
  // Buttons are numbered from 1 in the script and from 0 in the state, so button 3 is button[2].
  EXPECT_EQ(j->button[2], 1);
  joystick_age();
  run_to(2);
  joystick_poll(1);
  EXPECT_EQ(j->button[2], 0);
  joystick_age();
  run_to(3);
  joystick_poll(1);
  EXPECT_DOUBLE_EQ(j->axis[0], 0);
  // Unplugging looks like a device that fails to answer: the axes return to 0 and the rest period
  // before the next attempt begins.
  EXPECT_EQ(j->retry, kJoystickRetryTicks);
  // Forgetting the script gives the joysticks back to the devices.
  script_unload();
  EXPECT_FALSE(script_loaded());
}

TEST_F(InputScriptTest, FilesAreReadWhole) {
  char error[256];
  EXPECT_FALSE(script_load("/nonexistent/input.txt", error, sizeof error));
  EXPECT_EQ(std::string(error), "/nonexistent/input.txt: No such file or directory");
  // An array rather than a pointer to a literal, because mkstemp writes the name it chose over the
  // six X characters.
  char path[] = "/tmp/vorlin-input-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string script = "0 key_press vk_x\n2 key_press vk_y\n1 key_press vk_z\n";
  ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(fd);
  EXPECT_FALSE(script_load(path, error, sizeof error));
  // A script from a file is named by its path in messages, where parse above passes "s". Ticks may
  // not go back, so the third line fails after the 2 before it, and the two good lines are not
  // kept.
  EXPECT_EQ(std::string(error),
            std::string(path) + ":3: tick 1 comes before the tick of an earlier line");
  EXPECT_FALSE(script_loaded());
  unlink(path);
}

}  // namespace
