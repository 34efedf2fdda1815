// Controls as widgets on the offscreen platform, driven by real Qt events:
// what the user does reaches the window table (events, check states, texts
// read back), what the program sets reaches the widgets, and the program's
// own changes raise no events.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>
#include <string>

#include "input/input_functions.h"
#include "input/mouse.h"
#include "input/window_input.h"
#include "platform/window_qt.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/main_window_fixture.h"
#include "ui/window_functions.h"
#include "values/language.h"

using namespace values;
using namespace ui;

namespace {

using ui::g_controls;

// A null text gives "(none)", so a failed comparison tells a missing text from an empty one, which
// gives "".
std::string str(Text t) { return t ? std::string(text_chars(t), text_length(t)) : "(none)"; }

// Each test starts with the main window shown as item 0 and adds its controls with make(). Most
// then go both ways: the user's side through QTest events sent to the Qt widgets, the program's
// side through the ui::item_ functions, with the window table item as the meeting point.
class ControlWidgets : public MainWindowTest {
 protected:
  // The control procedure is set before a test makes its first control, so the first widget's
  // actions already reach ui::control_notify. The input connection comes last, once the main
  // window is there.
  void SetUp() override {
    MainWindowTest::SetUp();
    input::input_reset();
    platform::control_set_procedure(ui::control_notify);
    // Qt's own events drive the system window here, as on a screen: it is
    // shown at once.
    ui::g_main_window.show_in_records = false;
    main_window_show();
    input::window_input_connect();
  }
  // The sink, the cursor source and the control procedure are global, so they are cleared here for
  // the next test. That comes before the base class takes its windows down, so nothing the widgets
  // do while they go is reported to ui::control_notify.
  void TearDown() override {
    platform::input_events_set_sink(nullptr);
    input::mouse_set_cursor_position_source(nullptr);
    platform::control_set_procedure(nullptr);
    MainWindowTest::TearDown();
  }

  // A shown control of the kind in the current window.
  static int32_t make(uint32_t kind, platform::ControlType type) {
    // The kind is what the window table knows and the type is what the platform makes; they are
    // passed separately, so a test has to give a pair that belongs together.
    const int32_t n = ui::control_new(kind, type);
    ui::item_set_visible(n, true);
    return n;
  }
  template <typename W>
  static W* widget(int32_t n) {
    // The cast gives null when the control is of another Qt class, so each use also checks which
    // class the control type was turned into.
    W* w = qobject_cast<W*>(platform::control_widget(window_item(n)->control));
    EXPECT_NE(w, nullptr);
    return w;
  }
  static WindowItem& item(int32_t n) { return *window_item(n); }
  static void set_text(int32_t n, const char* text) {
    Text t = text_from_chars(text);
    ui::item_set_text(n, t);
    text_release(t);
  }
  // Events sent to the QWindow take the way of real input: Qt itself picks the widget, by focus
  // for keys and by position for the mouse. Events sent straight to a widget would skip that
  // choice and the filtering before it.
  static QWindow* main_qwindow() {
    return platform::window_widget(window_item(0)->window)->windowHandle();
  }
};

TEST_F(ControlWidgets, ClicksRaiseTheEventsOfTheControlAndItsWindow) {
  const int32_t button = make(kPushButton, platform::ControlType::push_button);
  set_text(button, "&Go");
  EXPECT_EQ(widget<QPushButton>(button)->text(), "&Go");
  // Showing the button and setting its text are the program's doing, so the flag must still be
  // clear; otherwise the check after the click would prove nothing.
  EXPECT_FALSE(item(button).event);
  QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton);
  EXPECT_TRUE(item(button).event);
  // Item 0 is the main window: a control's event is marked on its window as well.
  EXPECT_TRUE(item(0).event);
  // A disabled button takes no click.
  item(button).event = 0;
  ui::item_set_disabled(button, true);
  QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton);
  EXPECT_FALSE(item(button).event);
}

TEST_F(ControlWidgets, CheckBoxesReportTheirStatesAndThreeStatesGoRound) {
  const int32_t two = make(kCheckBox, platform::ControlType::check_box);
  const int32_t three = make(kCheckBox3, platform::ControlType::check_box3);
  QTest::mouseClick(widget<QCheckBox>(two), Qt::LeftButton);
  EXPECT_TRUE(item(two).checked);
  std::string states;
  // From unchecked, the four clicks give checked, third state, unchecked and checked, so "ciuc".
  // Qt's own three-state box goes from unchecked to partially checked first and would give "icui",
  // so the order is one the control has to impose. The third state is asked first, so an item that
  // has it counts as "i" whatever its checked field says.
  for (int i = 0; i < 4; ++i) {
    QTest::mouseClick(widget<QCheckBox>(three), Qt::LeftButton);
    states += item(three).third_state ? 'i' : item(three).checked ? 'c' : 'u';
  }
  EXPECT_EQ(states, "ciuc");
  // The program's change shows and raises nothing.
  item(three).event = 0;
  ui::item_set_check3(three, true);
  EXPECT_EQ(widget<QCheckBox>(three)->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(item(three).event);
}

TEST_F(ControlWidgets, AClickedRadioButtonUnchecksItsGroupOnly) {
  // A kRadioGroup button begins a group and the kRadioButton after it joins: a and b are one
  // group, c begins the next. All three are in one window, where Qt's automatic exclusion between
  // sibling buttons would clear c as well.
  const int32_t a = make(kRadioGroup, platform::ControlType::radio_button);
  const int32_t b = make(kRadioButton, platform::ControlType::radio_button);
  const int32_t c = make(kRadioGroup, platform::ControlType::radio_button);
  ui::item_set_check(a, true);
  ui::item_set_check(c, true);
  QTest::mouseClick(widget<QRadioButton>(b), Qt::LeftButton);
  // The click on b must leave c alone and clear a, both in the table and on the widget.
  EXPECT_TRUE(item(b).checked && item(c).checked);
  EXPECT_FALSE(item(a).checked);
  EXPECT_FALSE(widget<QRadioButton>(a)->isChecked());
  // A second click leaves it checked.
  QTest::mouseClick(widget<QRadioButton>(b), Qt::LeftButton);
  EXPECT_TRUE(widget<QRadioButton>(b)->isChecked() && item(b).checked);
}

TEST_F(ControlWidgets, TypedTextsAreReadBackAndTheProgramsRaiseNoEvent) {
  const int32_t edit = make(kEdit, platform::ControlType::line_edit);
  const int32_t memo = make(kMemo, platform::ControlType::text_edit);
  set_text(edit, "abc");
  set_text(memo, "one\r\ntwo");
  EXPECT_FALSE(item(edit).event || item(memo).event);
  // The program's line ends are CR LF, while Qt's plain text has a single LF; the conversion is
  // undone when the text is read back.
  EXPECT_EQ(widget<QPlainTextEdit>(memo)->toPlainText(), "one\ntwo");
  // The caret stays where it was, within the text.
  EXPECT_EQ(ui::item_position(edit), 0);
  ui::item_set_position(edit, 3);
  QTest::keyClicks(widget<QLineEdit>(edit), "de");
  // Typing does not copy the text into the item. It only marks the stored one as out of date, and
  // the next item_text fetches it from the widget.
  EXPECT_TRUE(item(edit).event && !item(edit).text_valid);
  EXPECT_EQ(str(ui::item_text(edit)), "abcde");
  EXPECT_EQ(ui::item_position(edit), 5);

  // In a memo the position counts lines from 0, not characters as in a line edit, so 1 puts the
  // caret at the start of "two".
  ui::item_set_position(memo, 1);
  EXPECT_EQ(ui::item_position(memo), 1);
  QTest::keyClicks(widget<QPlainTextEdit>(memo), "2");
  QTest::keyClick(widget<QPlainTextEdit>(memo), Qt::Key_Return);
  QTest::keyClicks(widget<QPlainTextEdit>(memo), "3 ");
  // Typed before "two": "2", a new line, then "3 ". The caret ends on the third line, so the
  // position becomes 2.
  EXPECT_EQ(str(ui::item_text(memo)), "one\r\n2\r\n3 two");
  EXPECT_EQ(ui::item_position(memo), 2);
  // Read-only edits keep their text.
  ui::item_set_disabled(edit, true);
  QTest::keyClicks(widget<QLineEdit>(edit), "x");
  EXPECT_EQ(str(ui::item_text(edit)), "abcde");
}

TEST_F(ControlWidgets, TextsCrossInTheProgramsCodePage) {
  // The code page is global, so it is saved here and put back at the end for the tests that
  // follow.
  const int32_t saved = g_language.code_page;
  g_language.code_page = 1250;
  const int32_t edit = make(kEdit, platform::ControlType::line_edit);
  // In code page 1250 the byte E8 is "č"; in 1252 it would be "è", so the check fails if the page
  // is ignored.
  set_text(edit, "\xE8");
  EXPECT_EQ(widget<QLineEdit>(edit)->text(), QString::fromUtf8("č"));
  // Setting the text left the caret at 0, so it is moved to the end for the typed characters to
  // follow the first one.
  widget<QLineEdit>(edit)->end(false);
  // The typed text is UTF-8 and its length is in bytes: two letters of two bytes each make 4. Page
  // 1250 has "š" as 9A but no Cyrillic "ж".
  ui::item_user_type(edit, "šж", 4);
  // A character the page lacks becomes "?".
  EXPECT_EQ(str(ui::item_text(edit)), "\xE8\x9A?");
  g_language.code_page = saved;
}

TEST_F(ControlWidgets, ListBoxTextsAreTheSelectedRows) {
  const int32_t list = make(kListBox, platform::ControlType::list_box);
  for (const char* row : {"apple", "banana", "Blueberry"}) {
    Text t = text_from_chars(row);
    ui::item_list_add(list, t);
    text_release(t);
  }
  // Setting the text selects the first row that begins with it.
  set_text(list, "bl");
  // Case does not count in the match: "bl" passes over "banana" and finds "Blueberry", row 2. The
  // text still reads back as it was set, not as the row's own, until the selection changes.
  EXPECT_EQ(ui::item_position(list), 2);
  EXPECT_EQ(str(ui::item_text(list)), "bl");
  ui::item_set_position(list, 1);
  EXPECT_EQ(str(ui::item_text(list)), "banana");
  EXPECT_FALSE(item(list).event);

  QListWidget* w = widget<QListWidget>(list);
  // A list widget takes the mouse on its viewport, and visualItemRect gives positions within that
  // viewport, so both refer to the same origin.
  QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(w->item(0)).center());
  EXPECT_TRUE(item(list).event);
  EXPECT_EQ(str(ui::item_text(list)), "apple");
  ui::item_list_clear(list);
  // With no rows there is no selection: the position is -1 and the text is empty, not null.
  EXPECT_EQ(ui::item_position(list), -1);
  EXPECT_EQ(str(ui::item_text(list)), "");
}

TEST_F(ControlWidgets, ComboBoxesChooseRowsAndTakeTypedTexts) {
  const int32_t choose = make(kComboList, platform::ControlType::combo_list);
  const int32_t edit = make(kComboEdit, platform::ControlType::combo_edit);
  for (int32_t n : {choose, edit})
    for (const char* row : {"red", "green"}) {
      Text t = text_from_chars(row);
      ui::item_list_add(n, t);
      text_release(t);
    }
  // Adding rows selects none of them, so the position stays -1 until a text, a position or the
  // user chooses one.
  EXPECT_EQ(ui::item_position(choose), -1);
  EXPECT_EQ(str(ui::item_text(edit)), "");
  // As in a list box, the start of a row is enough and case does not count: "GR" finds "green",
  // row 1. Key Up then goes to row 0, "red".
  set_text(choose, "GR");
  EXPECT_EQ(widget<QComboBox>(choose)->currentIndex(), 1);
  QTest::keyClick(widget<QComboBox>(choose), Qt::Key_Up);
  EXPECT_TRUE(item(choose).event);
  EXPECT_EQ(str(ui::item_text(choose)), "red");

  QTest::keyClicks(widget<QComboBox>(edit)->lineEdit(), "blue");
  EXPECT_TRUE(item(edit).event);
  EXPECT_EQ(str(ui::item_text(edit)), "blue");
  // A drop-down shows one line; its list drops down.
  EXPECT_LT(widget<QComboBox>(edit)->height(), item(edit).height);
}

TEST_F(ControlWidgets, RichTextShowsFormatsAndReadsBackAsRtf) {
  const int32_t rich = make(kRichMemo, platform::ControlType::rich_edit);
  // The header is in capitals on purpose of the check: it must be recognised in any case, and it
  // tells this text from one that Qt's contents were written into, which begins with a small
  // "{\rtf1".
  const char* rtf = "{\\RTF1 plain {\\b bold}\\par next}";
  set_text(rich, rtf);
  QTextEdit* w = widget<QTextEdit>(rich);
  EXPECT_EQ(w->toPlainText(), "plain bold\nnext");
  QTextCursor cursor(w->document());
  // charFormat describes the character before the cursor. "bold" takes up 6 to 9 in "plain bold",
  // so position 8 asks about its "o".
  cursor.setPosition(8);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  // Unchanged, it reads back as the program set it.
  EXPECT_EQ(str(ui::item_text(rich)), rtf);
  EXPECT_FALSE(item(rich).event);

  w->moveCursor(QTextCursor::End);
  QTest::keyClicks(w, "!");
  EXPECT_TRUE(item(rich).event);
  // After the user's change the stored text no longer holds, so RTF is written anew from the
  // document. Only its parts are looked for, since the exact output is free to differ from what
  // was set.
  const std::string now = str(ui::item_text(rich));
  EXPECT_EQ(now.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(now.find("\\b bold"), std::string::npos);
  EXPECT_NE(now.find("\\par"), std::string::npos);
  EXPECT_NE(now.find("next!"), std::string::npos);

  // Plain text, and the edit without word wrap, take texts as they are.
  const int32_t wide = make(kRichMemoWide, platform::ControlType::rich_edit_no_wrap);
  set_text(wide, rtf);
  EXPECT_EQ(widget<QTextEdit>(wide)->toPlainText(), rtf);
  EXPECT_EQ(str(ui::item_text(wide)), rtf);
}

TEST_F(ControlWidgets, SlidersAndProgressBarsCountFromZeroToOne) {
  const int32_t progress = make(kProgressBar, platform::ControlType::progress_bar);
  const int32_t across = make(kSlider, platform::ControlType::slider);
  const int32_t up = make(kSliderVertical, platform::ControlType::slider_vertical);
  EXPECT_EQ(ui::item_position(up), 0);
  ui::item_set_position(progress, 1.5);
  // Positions run from 0 to 1 and the widget from 0 to 100; 1.5 is beyond the range and is held at
  // 100.
  EXPECT_EQ(widget<QProgressBar>(progress)->value(), 100);
  ui::item_set_position(up, 0.3);
  // Qt's vertical slider has its largest value at the top, while the program counts from the top
  // down. So 0.3 becomes 100 - 30 = 70, and reading turns it round again.
  EXPECT_EQ(widget<QSlider>(up)->value(), 70);
  EXPECT_DOUBLE_EQ(ui::item_position(up), 0.3);
  EXPECT_FALSE(item(up).event || item(0).event);

  QTest::keyClick(widget<QSlider>(across), Qt::Key_PageUp);
  EXPECT_TRUE(item(across).event && item(0).event);
  // Page Up moves the slider by one page step, 10 of 100, which the program sees as 0.1.
  EXPECT_DOUBLE_EQ(ui::item_position(across), 0.1);
}

TEST_F(ControlWidgets, FontsComeFromTheAttributes) {
  const int32_t label = make(kLabel, platform::ControlType::label_left);
  // The widget is fetched once and asked again after each change, so a new font has to reach the
  // same widget rather than a new one.
  const QWidget* w = platform::control_widget(item(label).control);
  // The default control font has a cell of 13 pixels.
  EXPECT_NEAR(QFontMetrics(w->font()).height(), 13, 1);
  ui::item_set_font_height(label, 32);  // font_height 1
  ui::item_set_font_flag(label, ui::FontFlag::bold, true);
  EXPECT_NEAR(QFontMetrics(w->font()).height(), 32, 1);
  EXPECT_TRUE(w->font().bold());
  ui::item_set_font_flag(label, ui::FontFlag::fixed, true);
  EXPECT_TRUE(QFontInfo(w->font()).fixedPitch());
  EXPECT_NE(item(label).font, nullptr);
}

TEST_F(ControlWidgets, TabAndEnterAtTheWindowMoveTheFocusAndPressTheDefaultButton) {
  const int32_t ok = make(kDefaultButton, platform::ControlType::default_button);
  const int32_t edit = make(kEdit, platform::ControlType::line_edit);
  // The first control that can take the focus gets it as soon as it is made and shown, without any
  // call for it.
  EXPECT_EQ(g_controls.focus, ok);
  QTest::keyClick(main_qwindow(), Qt::Key_Tab);
  EXPECT_EQ(g_controls.focus, edit);
  EXPECT_TRUE(platform::control_has_focus(item(edit).control));
  // Enter in a line edit goes to the default button: it gets the event, and the focus moves to it
  // from the edit. That is why another Tab is needed before typing.
  QTest::keyClick(main_qwindow(), Qt::Key_Return);
  EXPECT_TRUE(item(ok).event);
  EXPECT_EQ(g_controls.focus, ok);
  // Typing at the window goes into the edit with the focus.
  QTest::keyClick(main_qwindow(), Qt::Key_Tab);
  // Without Shift the letter keys give small letters, hence "hi".
  for (Qt::Key key : {Qt::Key_H, Qt::Key_I}) QTest::keyClick(main_qwindow(), key, Qt::NoModifier);
  EXPECT_EQ(str(ui::item_text(edit)), "hi");
}

TEST_F(ControlWidgets, AProgramWindowKeepsTheUserFromItsOwner) {
  const int32_t button = make(kPushButton, platform::ControlType::push_button);
  const int32_t window = ui::window_new(kWindowWithClose);
  ui::item_set_visible(window, true);
  // Showing the window disables its owner both in the table and on the platform; only the platform
  // side is checked again once the window is gone.
  EXPECT_TRUE(item(0).disabled);
  EXPECT_FALSE(platform::window_enabled(window_item(0)->window));
  // The main window takes no click while the program's window is there.
  QWidget* b = platform::control_widget(item(button).control);
  // The click is sent to the main window and not to the button, so its position has to be in the
  // window's coordinates. The same point is used after the window is destroyed, which shows that
  // the first click missed for being blocked and not for its place.
  const QPoint at = b->mapTo(b->window(), b->rect().center());
  QTest::mouseClick(main_qwindow(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(item(button).event);
  ui::item_destroy(window);
  EXPECT_TRUE(platform::window_enabled(window_item(0)->window));
  QTest::mouseClick(main_qwindow(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(item(button).event);
}

// The find dialog's answer, as an input script gives it.
bool find_answer(ui::DialogKind kind, ui::DialogAnswer& answer) {
  // Other kinds of dialog are refused, so this answers nothing but the find dialog.
  if (kind != ui::DialogKind::find) return false;
  answer.kind = ui::DialogAnswer::Kind::find;
  answer.utf8 = "cat";
  answer.length = 3;
  answer.whole_word = true;
  return true;
}

TEST_F(ControlWidgets, CtrlFFindsInARichTextEditAndF3FindsTheNext) {
  const int32_t rich = make(kRichMemo, platform::ControlType::rich_edit);
  // The words to find stand at 2 and 21; the "cat" inside "concatenated" lies between them.
  set_text(rich, "a cat, concatenated, cat.");
  QTest::keyClick(main_qwindow(), Qt::Key_Tab);
  ASSERT_EQ(g_controls.focus, rich);
  // F3 before any search does nothing, and keeps the key.
  QTest::keyClick(main_qwindow(), Qt::Key_F3);
  EXPECT_FALSE(widget<QTextEdit>(rich)->textCursor().hasSelection());

  ui::dialogs_set_answerer(find_answer);
  QTest::keyClick(main_qwindow(), Qt::Key_F, Qt::ControlModifier);
  QTextCursor cursor = widget<QTextEdit>(rich)->textCursor();
  EXPECT_EQ(cursor.selectionStart(), 2);
  EXPECT_EQ(cursor.selectedText(), "cat");
  // Whole words: "concatenated" is passed over.
  QTest::keyClick(main_qwindow(), Qt::Key_F3);
  EXPECT_EQ(widget<QTextEdit>(rich)->textCursor().selectionStart(), 21);
  // There is no whole word after 21, and the search does not start again from the top, so the
  // selection stays.
  QTest::keyClick(main_qwindow(), Qt::Key_F3);
  EXPECT_EQ(widget<QTextEdit>(rich)->textCursor().selectionStart(), 21);
  ui::dialogs_set_answerer(nullptr);
  ui::dialogs_reset();
  // Searching moves the selection but changes no text, so it must not count as an event.
  EXPECT_FALSE(item(rich).event);
}

TEST_F(ControlWidgets, LabelsReportClicks) {
  const int32_t label = make(kLabel, platform::ControlType::label_left);
  QTest::mouseClick(platform::control_widget(item(label).control), Qt::LeftButton);
  EXPECT_TRUE(item(label).event);
}

TEST_F(ControlWidgets, WindowsTakeTheirFrameAndShowState) {
  const int32_t window = ui::window_new(kWindowWithoutMenu);
  ui::item_set_visible(window, true);
  QWidget* w = platform::window_widget(window_item(window)->window);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  // The window is without a frame once both its caption and its border are off. Qt hides a widget
  // when its window flags change, so the visible check below shows that it was put up again.
  ui::item_set_frame_flag(window, ui::FrameFlag::caption_bar, false);
  ui::item_set_frame_flag(window, ui::FrameFlag::frame, false);
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->isVisible());
  ui::item_set_topmost(window, true);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  // These calls name no item: they act on the current window, here the one made above.
  ui::current_set_maximized(true);
  EXPECT_TRUE(ui::current_maximized());
  ui::current_set_maximized(false);
  EXPECT_FALSE(ui::current_maximized());
}

TEST_F(ControlWidgets, TextsOfAMillionCharacters) {
  std::string big;
  // Each line is 98 letters and CR LF, so 10,000 lines make 1,000,000 characters. The last line
  // end leaves an empty line after it, which gives 10,001 blocks.
  for (int i = 0; i < 10000; ++i) big += std::string(98, 'a' + i % 26) + "\r\n";
  const int32_t memo = make(kMemo, platform::ControlType::text_edit);
  const int32_t list = make(kListBox, platform::ControlType::list_box);
  set_text(memo, big.c_str());
  EXPECT_EQ(widget<QPlainTextEdit>(memo)->document()->blockCount(), 10001);
  QTest::keyClick(widget<QPlainTextEdit>(memo), Qt::Key_End);
  QTest::keyClicks(widget<QPlainTextEdit>(memo), "z");
  // One typed letter adds exactly one character, so every CR LF must have come back whole.
  EXPECT_EQ(str(ui::item_text(memo)).size(), big.size() + 1);
  Text row = text_from_chars(big.c_str());
  ui::item_list_add(list, row);
  text_release(row);
  // Line ends in a row's text do not split it into several rows.
  EXPECT_EQ(widget<QListWidget>(list)->count(), 1);
}

TEST_F(ControlWidgets, ThousandsOfWidgetsComeAndGo) {
  for (int i = 0; i < 2000; ++i)
    make(i % 2 ? kEdit : kCheckBox,
         i % 2 ? platform::ControlType::line_edit : platform::ControlType::check_box);
  // 2,000 controls and the main window. Odd turns make edits and even ones check boxes, so 1,000
  // of the widgets are line edits.
  EXPECT_EQ(g_window_table.used, 2001);
  EXPECT_EQ(platform::window_widget(window_item(0)->window)->findChildren<QLineEdit*>().size(),
            1000);
  // Going down from the last item keeps the remaining numbers valid if the table shortens on the
  // way, and stops before item 0, the main window.
  for (int32_t n = g_window_table.length - 1; n > 0; --n) ui::item_destroy(n);
  EXPECT_TRUE(
      platform::window_widget(window_item(0)->window)->findChildren<QLineEdit*>().isEmpty());
  EXPECT_FALSE(g_main_window.dialog_mode);
}

}  // namespace
