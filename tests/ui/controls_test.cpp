// The state of program windows and controls, driven without a display.
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls_fixture.h"

using namespace platform;
using namespace values;
using namespace ui;

namespace {

using platform::ControlNotice;
using ui::g_controls;

// Dialog mode belongs to entry 0 and lasts while it owns at least one control, so destroying a
// with b still there leaves it on.
TEST_F(ControlsTest, TheFirstControlOfTheMainWindowStartsDialogModeAndTheLastEndsIt) {
  EXPECT_FALSE(g_main_window.dialog_mode);
  const int32_t a = make(kPushButton);
  EXPECT_TRUE(g_main_window.dialog_mode);
  const int32_t b = make(kEdit);
  ui::item_destroy(a);
  EXPECT_TRUE(g_main_window.dialog_mode);
  ui::item_destroy(b);
  EXPECT_FALSE(g_main_window.dialog_mode);

  // Controls of a program window leave the main window as it is.
  const int32_t window = ui::window_new(kWindowWithClose);
  // control_new takes no owner. It puts the control into the current window, which window_new has
  // just changed from 0 to the new one.
  const int32_t c = make(kPushButton);
  EXPECT_EQ(item(c).owner, window);
  EXPECT_FALSE(g_main_window.dialog_mode);
}

// The ring is a doubly linked circle through the window itself: item 0's next is its first control
// and its previous the last one. Removing b therefore has to repair both c.previous and the chain
// that ring() follows forwards.
TEST_F(ControlsTest, ControlsJoinTheRingInTheOrderOfCreationAndLeaveIt) {
  const int32_t a = make(kPushButton), b = make(kCheckBox), c = make(kLabel);
  EXPECT_EQ(ring(0), (std::vector<int32_t>{a, b, c}));
  EXPECT_EQ(item(0).previous, c);
  ui::item_destroy(b);
  EXPECT_EQ(ring(0), (std::vector<int32_t>{a, c}));
  EXPECT_EQ(item(c).previous, a);
}

// The table holds the defaults control_new gives each kind before the program changes anything.
// kRadioGroup is a tab stop and kRadioButton is not, since Tab enters a group as one stop.
TEST_F(ControlsTest, EachKindHasItsSizeFlagsAndColoursCentredInTheClientArea) {
  struct Case {
    uint32_t kind;
    int32_t width, height;
    bool tab_stop, frame, window_colours;
  };
  const Case cases[] = {
      {kPushButton, 80, 24, true, false, false},  {kDefaultButton, 80, 24, true, false, false},
      {kIconButton, 40, 40, true, false, false},  {kCheckBox, 128, 16, true, false, false},
      {kCheckBox3, 128, 16, true, false, false},  {kRadioButton, 128, 16, false, false, false},
      {kRadioGroup, 128, 16, true, false, false}, {kEdit, 128, 21, true, true, true},
      {kMemo, 160, 73, true, true, true},         {kGroupBox, 192, 96, false, false, false},
      {kListBox, 128, 192, true, true, true},     {kComboSimple, 128, 192, true, false, true},
      {kComboList, 128, 192, true, false, true},  {kComboEdit, 128, 192, true, false, true},
      {kLabel, 128, 16, false, false, false},     {kIconBox, 32, 32, false, false, false},
      {kPictureBox, 32, 32, false, false, false}, {kRichMemo, 160, 73, true, true, true},
      {kRichMemoWide, 160, 73, true, true, true}, {kProgressBar, 202, 16, false, false, false},
      {kSlider, 128, 32, false, false, false},    {kSliderVertical, 40, 128, false, false, false},
  };
  // The controls pile up in the main window, so this also shows that a control's position does not
  // depend on those made before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const WindowItem& i = item(make(c.kind));
    EXPECT_EQ(i.kind, c.kind);
    EXPECT_EQ(i.width, c.width);
    EXPECT_EQ(i.height, c.height);
    // The halves are integer divisions: an edit 21 high gets top (480 - 21) / 2 = 229, the odd
    // pixel being dropped.
    EXPECT_EQ(i.left, (640 - c.width) / 2);
    EXPECT_EQ(i.top, (480 - c.height) / 2);
    EXPECT_EQ(i.tab_stop, c.tab_stop);
    EXPECT_EQ(i.frame, c.frame);
    EXPECT_TRUE(i.may_close);
    EXPECT_FALSE(i.visible);
    // The two values are the fourth and second colours that the fixture puts into
    // g_main_window.colours, so they follow the main window's state and are not constants of the
    // kind.
    EXPECT_EQ(i.background_colour, c.window_colours ? 0xFFFFFFu : 0xC0C0C0u);
  }
}

TEST_F(ControlsTest, SizesKeepTheBottomEdgeAndClientSizesFollowOuterOnes) {
  const int32_t n = make(kMemo);  // 160 x 73 at 240, 203
  // window_h 100: the top moves up by 27.
  ui::item_move(n, 240, 203 - 27, 160, 100);
  EXPECT_EQ(item(n).top, 176);
  EXPECT_EQ(item(n).top + item(n).height, 276);
  EXPECT_EQ(item(n).client_height, 100);
  ui::item_move(n, 240, 176, 200, 100);
  EXPECT_EQ(item(n).client_width, 200);
  // For a control this is the client height of its owner, 480 here, and not the owner's outer
  // height of 510.
  EXPECT_EQ(ui::item_reference_height(item(n)), 480);

  // Beyond any screen: kept within reach, never negative sizes.
  ui::item_move(n, INT64_MIN / 2, INT64_MAX / 2, -5, INT64_MAX / 2);
  EXPECT_EQ(item(n).width, 0);
  EXPECT_GT(item(n).left, INT32_MIN / 2);
  EXPECT_LT(int64_t{item(n).top} + item(n).height, INT32_MAX);

  // Top-level windows count from the screen.
  const int32_t window = ui::window_new(kWindowWithoutMenu);
  // The reference is the full screen height of 768, not the 740 that the fixture also puts into
  // the screen sizes.
  EXPECT_EQ(ui::item_reference_height(item(window)), 768);
}

TEST_F(ControlsTest, ProgramWindowsLieOverTheirOwnerLessSixteenPixelsAndAreModal) {
  const int32_t window = ui::window_new(kWindowWithClose);
  const WindowItem& w = item(window);
  EXPECT_EQ(w.owner, 0);
  // The position and size come from the owner's outer rectangle, 16 pixels in on each side: 100 +
  // 16 = 116, 50 + 16 = 66, 648 - 32 = 616 and 510 - 32 = 478.
  EXPECT_EQ(w.left, 116);
  EXPECT_EQ(w.top, 66);
  EXPECT_EQ(w.width, 616);
  EXPECT_EQ(w.height, 478);
  EXPECT_TRUE(w.caption_bar && w.frame && w.may_close);
  EXPECT_EQ(g_main_window.current_window, window);
  EXPECT_EQ(g_controls.focus, window);
  EXPECT_TRUE(item(0).disabled);

  // A window in the window, and controls in both; destroying the outer one
  // destroys all of it and gives the main window back.
  const int32_t button = make(kPushButton);
  const int32_t inner = ui::window_new(kWindowWithoutMenu);
  const int32_t edit = make(kEdit);
  EXPECT_EQ(item(inner).owner, window);
  // The selected item lies two levels down, in the inner window, and a close request is pending.
  // Both have to be cleared along with the windows, or they would outlive what they refer to.
  g_controls.selected = edit;
  g_main_window.close_request = true;
  ui::item_destroy(window);
  for (int32_t n : {window, button, inner, edit}) EXPECT_FALSE(window_valid(n));
  EXPECT_EQ(g_main_window.current_window, 0);
  EXPECT_EQ(g_controls.focus, 0);
  EXPECT_EQ(g_controls.selected, -1);
  EXPECT_FALSE(item(0).disabled);
  EXPECT_FALSE(g_main_window.close_request);

  // Small windows are not shrunk below nothing.
  item(0).width = 40;
  item(0).height = 63;
  const int32_t small = ui::window_new(kWindowWithClose);
  EXPECT_EQ(item(small).width, 40);
  EXPECT_EQ(item(small).height, 63);
  EXPECT_EQ(item(small).left, 100);
}

// Entry 0 is refused, and numbers outside the table are ignored; for those two calls it is enough
// that they return.
TEST_F(ControlsTest, TheMainWindowIsNeverDestroyed) {
  ui::item_destroy(0);
  EXPECT_TRUE(window_valid(0));
  ui::item_destroy(-1);
  ui::item_destroy(5000);
}

TEST_F(ControlsTest, RadioButtonsFollowTheGroupRule) {
  // A kRadioGroup button starts a group and the kRadioButton items after it belong to it, up to
  // the next kRadioGroup. This gives the groups a, b, c and d, e.
  const int32_t a = make(kRadioGroup), b = make(kRadioButton), c = make(kRadioButton);
  const int32_t d = make(kRadioGroup), e = make(kRadioButton);
  auto checked = [&] {
    std::vector<int32_t> on;
    for (int32_t n : {a, b, c, d, e})
      if (item(n).checked) on.push_back(n);
    return on;
  };
  ui::item_set_check(a, true);
  ui::item_set_check(d, true);
  // Checking c clears a, found by going back to the start of the group, and stops short of d,
  // which starts the next one.
  ui::item_set_check(c, true);
  EXPECT_EQ(checked(), (std::vector<int32_t>{c, d}));
  ui::item_set_check(e, true);
  EXPECT_EQ(checked(), (std::vector<int32_t>{c, e}));

  // Unchecking a checked one checks no other.
  ui::item_set_check(c, false);
  EXPECT_EQ(checked(), (std::vector<int32_t>{e}));

  // A click checks the button and the group follows, so that every flag
  // says what the buttons show.
  ui::control_notify(b, ControlNotice::clicked);
  EXPECT_EQ(checked(), (std::vector<int32_t>{b, e}));
  EXPECT_TRUE(item(b).event);
  EXPECT_TRUE(item(0).event);
}

TEST_F(ControlsTest, CheckAndThirdStateChangeOnlyTheKindsThatHaveThem) {
  struct Case {
    uint32_t kind;
    bool checks, thirds;
  };
  // The columns tell whether item_set_check and item_set_check3 have an effect. kCheckBox takes
  // the check alone; for kinds with neither, both calls leave the flags at zero.
  const Case cases[] = {
      {kPushButton, false, false}, {kIconButton, true, true}, {kCheckBox, true, false},
      {kCheckBox3, true, true},    {kEdit, false, false},     {kIconBox, true, true},
      {kPictureBox, true, true},   {kLabel, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int32_t n = make(c.kind);
    ui::item_set_check(n, true);
    EXPECT_EQ(item(n).checked, c.checks);
    ui::item_set_check3(n, true);
    EXPECT_EQ(item(n).third_state, c.thirds);
    // The third state clears checked, and checking clears the third state.
    if (c.thirds) {
      EXPECT_FALSE(item(n).checked);
      ui::item_set_check(n, true);
      EXPECT_TRUE(item(n).checked);
      EXPECT_FALSE(item(n).third_state);
    }
  }
}

TEST_F(ControlsTest, NoticesRaiseEventsAndInvalidateTextsExceptUnderTheGuard) {
  const int32_t window = ui::window_new(kWindowWithClose);
  const int32_t edit = make(kEdit), list = make(kListBox), slider = make(kSlider);
  // The flag is set by hand so that the notice has something to clear. Under the guard it has to
  // survive, since a change made by the program itself is not an event from the user.
  item(edit).text_valid = 1;
  g_controls.guard = true;
  ui::control_notify(edit, ControlNotice::text_changed);
  EXPECT_TRUE(item(edit).text_valid);
  EXPECT_FALSE(item(edit).event);
  g_controls.guard = false;

  ui::control_notify(edit, ControlNotice::text_changed);
  EXPECT_FALSE(item(edit).text_valid);
  EXPECT_TRUE(item(edit).event);
  EXPECT_TRUE(item(window).event);
  // An event is marked on the control and on the window that owns it, but does not travel on to
  // that window's owner.
  EXPECT_FALSE(item(0).event);

  // Double clicks of lists count with their clicks; focus moves the focus
  // item; a slider's move raises its event and the current window's.
  item(window).event = 0;
  ui::control_notify(list, ControlNotice::double_clicked);
  EXPECT_FALSE(item(list).event);
  ui::control_notify(list, ControlNotice::focus_gained);
  EXPECT_EQ(g_controls.focus, list);
  ui::control_notify(slider, ControlNotice::scrolled);
  EXPECT_TRUE(item(slider).event && item(window).event);
  ui::control_notify(9999, ControlNotice::clicked);
}

TEST_F(ControlsTest, TextsAreStoredAndTheirValidityKept) {
  const int32_t label = make(kLabel), rich = make(kRichMemo), wide = make(kRichMemoWide);
  Text hello = text_from_chars("hello");
  // The same string goes to both rich kinds below, so the different validity comes from the kind
  // and not from the text.
  Text rtf = text_from_chars("{\\RTF1 bold}");
  ui::item_set_text(label, hello);
  EXPECT_TRUE(text_equal(ui::item_text(label), hello));
  EXPECT_TRUE(item(label).text_valid);
  // Rich text stays as the program set it; plain text is read back from the
  // control, which may end its lines otherwise.
  ui::item_set_text(rich, rtf);
  EXPECT_TRUE(item(rich).text_valid);
  EXPECT_TRUE(text_equal(ui::item_text(rich), rtf));
  ui::item_set_text(wide, rtf);
  EXPECT_FALSE(item(wide).text_valid);
  EXPECT_EQ(ui::item_text(12345), nullptr);
  text_release(hello);
  text_release(rtf);
}

// The ring is button, label, edit, disabled, first, second, list. Forwards from button, the label
// is no tab stop, the disabled check box is skipped, and the group is entered at second because
// that one is checked, though its kind is no tab stop. After list the walk wraps round to button.
TEST_F(ControlsTest, TabWalksTheTabStopsAndEntersRadioGroupsAtTheirCheckedButton) {
  const int32_t button = make(kPushButton);
  make(kLabel);
  const int32_t edit = make(kEdit);
  const int32_t disabled = make(kCheckBox);
  const int32_t first = make(kRadioGroup), second = make(kRadioButton);
  const int32_t list = make(kListBox);
  ui::item_set_disabled(disabled, true);
  ui::item_set_disabled(edit, true);  // read-only: still a tab stop
  ui::item_set_check(second, true);

  // The first control took the focus when it came.
  EXPECT_EQ(g_controls.focus, button);
  std::vector<int32_t> order;
  for (int i = 0; i < 5; ++i) {
    ui::focus_next_tab_stop(false);
    order.push_back(g_controls.focus);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{edit, second, list, button, edit}));

  // Backwards from inside the group leaves it.
  g_controls.focus = second;
  // Going back passes over first, which is in the same group, and the disabled check box, and so
  // reaches edit.
  ui::focus_next_tab_stop(true);
  EXPECT_EQ(g_controls.focus, edit);
  (void)first;
}

TEST_F(ControlsTest, ArrowsCycleWithinRunsOfButtonsAndRadioGroups) {
  const int32_t a = make(kPushButton), b = make(kDefaultButton), c = make(kIconButton);
  const int32_t r1 = make(kRadioGroup), r2 = make(kRadioButton), r3 = make(kRadioButton);
  // This edit ends the run of radio buttons, so an arrow from r3 has to wrap to r1 and not go on
  // to the next item in the ring.
  make(kEdit);
  ui::item_set_disabled(b, true);

  g_controls.focus = a;
  EXPECT_TRUE(ui::focus_arrow(false));
  EXPECT_EQ(g_controls.focus, c);  // b is disabled
  EXPECT_TRUE(ui::focus_arrow(false));
  EXPECT_EQ(g_controls.focus, a);  // round within the run
  EXPECT_TRUE(ui::focus_arrow(true));
  EXPECT_EQ(g_controls.focus, c);

  // In a radio group the button reached is checked, as by a click.
  g_controls.focus = r3;
  EXPECT_TRUE(ui::focus_arrow(false));
  EXPECT_EQ(g_controls.focus, r1);
  EXPECT_TRUE(item(r1).checked && item(r1).event);
  EXPECT_TRUE(ui::focus_arrow(true));
  EXPECT_EQ(g_controls.focus, r3);
  EXPECT_TRUE(item(r3).checked);
  EXPECT_FALSE(item(r1).checked || item(r2).checked);

  // With the focus on the window itself there is no run to move in, and false tells the caller
  // that the arrow was not used.
  g_controls.focus = 0;
  EXPECT_FALSE(ui::focus_arrow(false));
}

TEST_F(ControlsTest, DestroyingTheFocusItemMovesTheFocusOn) {
  const int32_t a = make(kPushButton), b = make(kEdit);
  // esc holds an item number, so it is reset to -1 when that item goes. Otherwise it could later
  // name an unrelated item given the same number.
  g_controls.esc = a;
  EXPECT_EQ(g_controls.focus, a);
  ui::item_destroy(a);
  EXPECT_EQ(g_controls.focus, b);
  EXPECT_EQ(g_controls.esc, -1);
  // With no tab stop left the window has it.
  ui::item_destroy(b);
  EXPECT_EQ(g_controls.focus, 0);
}

TEST_F(ControlsTest, TheDefaultButtonIsTheFirstEnabledOne) {
  EXPECT_EQ(ui::default_button(), -1);
  const int32_t a = make(kDefaultButton), b = make(kDefaultButton);
  EXPECT_EQ(ui::default_button(), a);
  ui::item_set_disabled(a, true);
  EXPECT_EQ(ui::default_button(), b);
}

TEST_F(ControlsTest, FontHeightsAreKeptWithinReach) {
  const int32_t n = make(kLabel);
  ui::item_set_font_height(n, 32);
  EXPECT_EQ(item(n).font_height, 32);
  ui::item_set_font_height(n, INT32_MIN);
  // Heights may be negative; INT32_MIN is raised to the lower bound of -8192, while 32 was stored
  // unchanged.
  EXPECT_EQ(item(n).font_height, -8192);
  ui::item_set_font_flag(n, ui::FontFlag::strikeout, true);
  EXPECT_TRUE(item(n).strikeout);
  EXPECT_TRUE(ui::item_font_flag(item(n), ui::FontFlag::strikeout));
  EXPECT_FALSE(ui::item_font_flag(item(n), ui::FontFlag::bold));
}

TEST_F(ControlsTest, TheCloseRequestAndMayCloseAreTheCurrentWindows) {
  const int32_t window = ui::window_new(kWindowWithClose);
  ui::current_set_may_close(false);
  EXPECT_FALSE(item(window).may_close);
  EXPECT_TRUE(item(0).may_close);
  g_main_window.close_request = true;
  // Taking the request also clears it, so one request is reported once and the second call returns
  // false.
  EXPECT_TRUE(ui::current_take_close_request());
  EXPECT_FALSE(ui::current_take_close_request());
}

TEST_F(ControlsTest, ThousandsOfControlsComeAndGo) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < 5000; ++i) numbers.push_back(make(i % 2 ? kEdit : kPushButton));
  EXPECT_EQ(ring(0).size(), 5000u);
  // The count includes entry 0, the main window, besides the 5000 controls.
  EXPECT_EQ(g_window_table.used, 5001);
  // The focus is still on the first control, so one step backwards wraps round the ring to the
  // last.
  ui::focus_next_tab_stop(true);
  EXPECT_EQ(g_controls.focus, numbers.back());
  // The first pass removes every other item, so each removal has to join two neighbours that stay.
  // The focused item has an odd index and is the very last to go in the second pass, and dialog
  // mode ends with it.
  for (size_t i = 0; i < numbers.size(); i += 2) ui::item_destroy(numbers[i]);
  EXPECT_EQ(ring(0).size(), 2500u);
  for (size_t i = 1; i < numbers.size(); i += 2) ui::item_destroy(numbers[i]);
  EXPECT_TRUE(ring(0).empty());
  EXPECT_FALSE(g_main_window.dialog_mode);
  EXPECT_EQ(g_window_table.used, 1);
}

}  // namespace
