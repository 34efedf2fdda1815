// Real Qt key, mouse and focus events sent to the main window on the
// offscreen platform reach the keyboard and mouse state; cursors made from
// two planes show what the planes say.
#include "platform/input_events.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "input/cursor_regions.h"
#include "input/input_functions.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/qt_keys.h"
#include "input/window_input.h"
#include "ui/main_window_fixture.h"

using namespace ui;

namespace {

// The plain key table is written in Qt's values.
static_assert(input::qt::kKeyEscape == Qt::Key_Escape);
// These comparisons are made at compile time: a constant that differs from Qt's stops the build
// instead of mapping a key wrongly at run time.
static_assert(input::qt::kKeyTab == Qt::Key_Tab);
static_assert(input::qt::kKeyBacktab == Qt::Key_Backtab);
static_assert(input::qt::kKeyBackspace == Qt::Key_Backspace);
static_assert(input::qt::kKeyReturn == Qt::Key_Return);
static_assert(input::qt::kKeyEnter == Qt::Key_Enter);
static_assert(input::qt::kKeyInsert == Qt::Key_Insert);
static_assert(input::qt::kKeyDelete == Qt::Key_Delete);
static_assert(input::qt::kKeyPause == Qt::Key_Pause);
static_assert(input::qt::kKeyPrint == Qt::Key_Print);
static_assert(input::qt::kKeySysReq == Qt::Key_SysReq);
static_assert(input::qt::kKeyClear == Qt::Key_Clear);
static_assert(input::qt::kKeyHome == Qt::Key_Home);
static_assert(input::qt::kKeyEnd == Qt::Key_End);
static_assert(input::qt::kKeyLeft == Qt::Key_Left);
static_assert(input::qt::kKeyUp == Qt::Key_Up);
static_assert(input::qt::kKeyRight == Qt::Key_Right);
static_assert(input::qt::kKeyDown == Qt::Key_Down);
static_assert(input::qt::kKeyPageUp == Qt::Key_PageUp);
static_assert(input::qt::kKeyPageDown == Qt::Key_PageDown);
static_assert(input::qt::kKeyShift == Qt::Key_Shift);
static_assert(input::qt::kKeyControl == Qt::Key_Control);
static_assert(input::qt::kKeyMeta == Qt::Key_Meta);
static_assert(input::qt::kKeyAlt == Qt::Key_Alt);
static_assert(input::qt::kKeyCapsLock == Qt::Key_CapsLock);
static_assert(input::qt::kKeyNumLock == Qt::Key_NumLock);
static_assert(input::qt::kKeyScrollLock == Qt::Key_ScrollLock);
// Only the two ends of the function keys are compared, as Qt numbers F1 to F24 in a row.
static_assert(input::qt::kKeyF1 == Qt::Key_F1);
static_assert(input::qt::kKeyF24 == Qt::Key_F24);
static_assert(input::qt::kKeySuperL == Qt::Key_Super_L);
static_assert(input::qt::kKeySuperR == Qt::Key_Super_R);
static_assert(input::qt::kKeyMenu == Qt::Key_Menu);
static_assert(input::qt::kKeyAltGr == Qt::Key_AltGr);
static_assert(input::qt::kKeyCancel == Qt::Key_Cancel);
// Qt gives printable ASCII keys their character codes, with letters in upper case, so character
// literals can stand for them.
static_assert('A' == Qt::Key_A && ' ' == Qt::Key_Space && '~' == Qt::Key_AsciiTilde);
static_assert(input::qt::kShiftModifier == Qt::ShiftModifier);
static_assert(input::qt::kControlModifier == Qt::ControlModifier);
static_assert(input::qt::kAltModifier == Qt::AltModifier);
static_assert(input::qt::kMetaModifier == Qt::MetaModifier);
static_assert(input::qt::kKeypadModifier == Qt::KeypadModifier);
static_assert(input::qt::kGroupSwitchModifier == Qt::GroupSwitchModifier);

// Counts the key events that reach a widget.
class KeyCounter : public QObject {
 public:
  int keys = 0;

 protected:
  // Returning false lets the event go on to the widget. A press and a release count one each, so a
  // full tap adds 2.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) ++keys;
    return false;
  }
};

// With squares of 32 pixels, 480 by 320 pixels make 15 columns and 10 rows; the mouse test's
// expected positions rest on this.
input::BoardFrame board_15_by_10() { return {0, 0, 480, 320, 1.0, false}; }

class InputEventsTest : public MainWindowTest {
 protected:
  // The order matters: the keyboard and mouse state is global and is cleared before the test's own
  // sources go in, and the window must be shown before its widget can be looked up.
  void SetUp() override {
    MainWindowTest::SetUp();
    input::input_reset();
    input::mouse_set_board_frame_source(board_15_by_10);
    // Qt's own events drive the system window here, as on a screen: it is
    // shown at once.
    ui::g_main_window.show_in_records = false;
    main_window_show();
    widget_ = nullptr;
    // A widget without the property yields an invalid variant, whose toInt() is also 0. Without
    // the isValid() check, any other top-level widget could pass for window number 0.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->property(platform::kWindowNumberProperty).toInt() == 0 &&
          widget->property(platform::kWindowNumberProperty).isValid())
        widget_ = widget;
    ASSERT_NE(widget_, nullptr);
    // The handle is null until the native window exists, hence the assertion. The tests send their
    // events to this QWindow, and Qt passes them on to the widget.
    window_ = widget_->windowHandle();
    ASSERT_NE(window_, nullptr);
    // The filter sits on the widget, not on the QWindow, so the counter sees only the keys that
    // were let through to the widget.
    widget_->installEventFilter(&counter_);
    input::window_input_connect();
  }
  void TearDown() override {
    // The sink and the sources are global hooks that would outlast the test, so they are cleared
    // before the base fixture takes the window down.
    platform::input_events_set_sink(nullptr);
    input::mouse_set_cursor_position_source(nullptr);
    input::mouse_set_board_frame_source(nullptr);
    input::input_reset();
    MainWindowTest::TearDown();
  }

  void send_key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 evdev,
                const QString& text = QString(), bool repeat = false) {
    // X11 key codes are the evdev codes plus 8, so evdev 54 is sent as scan code 62. An evdev of 0
    // stays 0 and stands for an event without a scan code.
    QKeyEvent event(type, key, modifiers, evdev ? evdev + 8 : 0, 0, 0, text, repeat);
    // sendEvent delivers before it returns, so the event may live on the stack and the tests can
    // check the state right after the call.
    QCoreApplication::sendEvent(window_, &event);
  }
  // The release carries the text too, as real events may; a tap must still type its character only
  // once.
  void tap(int key, Qt::KeyboardModifiers modifiers, quint32 evdev, const QString& text = {}) {
    send_key(QEvent::KeyPress, key, modifiers, evdev, text);
    send_key(QEvent::KeyRelease, key, modifiers, evdev, text);
  }

  // Reading empties the global queue, so a second call returns only the codes recorded since the
  // first.
  static std::vector<int32_t> keys() {
    std::vector<int32_t> codes;
    while (!input::g_keyboard.keys.empty()) codes.push_back(input::g_keyboard.keys.pop());
    return codes;
  }
  // This empties the character queue in the same way, with one byte for each character.
  static std::string typed() {
    std::string bytes;
    while (!input::g_keyboard.characters.empty())
      bytes.push_back(static_cast<char>(input::g_keyboard.characters.pop()));
    return bytes;
  }

  QWidget* widget_ = nullptr;
  QWindow* window_ = nullptr;
  KeyCounter counter_;
};

TEST_F(InputEventsTest, KeysFromQTest) {
  QTest::keyClick(window_, Qt::Key_A);
  QTest::keyClick(window_, Qt::Key_Up);
  QTest::keyClick(window_, Qt::Key_F5);
  QTest::keyClick(window_, Qt::Key_Return);
  // Each click records one code, on the press; the releases add none.
  EXPECT_EQ(keys(), (std::vector<int32_t>{65, 38, 116, 13}));
  // Up and F5 carry no text, so only A, without Shift, and Return type something.
  EXPECT_EQ(typed(), "a\r");
  EXPECT_EQ(input::g_keyboard.down_count, 0);
  QTest::keyPress(window_, Qt::Key_Space);
  EXPECT_TRUE(input::g_keyboard.down[32]);
  QTest::keyRelease(window_, Qt::Key_Space);
  EXPECT_FALSE(input::g_keyboard.down[32]);
}

TEST_F(InputEventsTest, ScanCodesTellTheKeysApart) {
  // Evdev 54 is the right Shift and 97 the right Control, which Qt's key values alone do not tell
  // from the left ones. Code 72 is the keypad's 8: it gives 104 whether Qt calls it Up or 8, while
  // the separate Up key, 103, gives 38.
  send_key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 54);
  send_key(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier, 97);
  send_key(QEvent::KeyPress, Qt::Key_Up, Qt::KeypadModifier, 72);
  send_key(QEvent::KeyPress, Qt::Key_8, Qt::KeypadModifier, 72, "8");
  send_key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 103);
  send_key(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, 96, "\r");
  EXPECT_EQ(keys(), (std::vector<int32_t>{161, 163, 104, 104, 38, 173}));
  EXPECT_EQ(typed(), "8\r");
  // The held state is kept under the code of the side, 161; the general Shift code 16 is not set
  // along with it.
  EXPECT_TRUE(input::g_keyboard.down[161]);
  EXPECT_FALSE(input::g_keyboard.down[16]);
}

TEST_F(InputEventsTest, MenuKeysDoNotReachTheWindowOthersDo) {
  counter_.keys = 0;
  tap(Qt::Key_Alt, Qt::NoModifier, 56);
  tap(Qt::Key_F10, Qt::NoModifier, 68);
  EXPECT_EQ(counter_.keys, 0);
  tap(Qt::Key_B, Qt::NoModifier, 48, "b");
  EXPECT_EQ(counter_.keys, 2);
  // Alt+Enter is the full-screen switch's, not the window's.
  send_key(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier, 28, "\r");
  EXPECT_EQ(counter_.keys, 2);
  // Alt (18) and F10 (121) are recorded although the widget never saw them. Alt+Enter leaves no 13
  // here and no "\r" below.
  EXPECT_EQ(keys(), (std::vector<int32_t>{18, 121, 66}));
  EXPECT_EQ(typed(), "b");
}

// Keys the table does not know are neither recorded nor held; their text
// is still typed.
TEST_F(InputEventsTest, UnknownKeysAndRepeats) {
  send_key(QEvent::KeyPress, Qt::Key_VolumeMute, Qt::NoModifier, 113);
  send_key(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, 0, QString::fromUtf8("\xc3\xa9"));
  EXPECT_EQ(keys(), std::vector<int32_t>{});
  EXPECT_EQ(input::g_keyboard.down_count, 0);
  // The two UTF-8 bytes form the single character U+00E9, which is typed as the one byte E9.
  EXPECT_EQ(typed(), "\xe9");
  // X11 repeats a held key as release and press pairs: it stays held.
  send_key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, 105);
  // The repeat flag marks this release as not real: the key stays down, and the press after it
  // records a second 37.
  send_key(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, 105, {}, true);
  send_key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, 105, {}, true);
  EXPECT_TRUE(input::g_keyboard.down[37]);
  EXPECT_EQ(keys(), (std::vector<int32_t>{37, 37}));
  // The Delete key types nothing.
  tap(Qt::Key_Delete, Qt::NoModifier, 111, "\x7f");
  EXPECT_EQ(typed(), "");
}

TEST_F(InputEventsTest, LosingTheFocusReleasesTheKeys) {
  send_key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 106);
  EXPECT_TRUE(input::g_keyboard.down[39]);
  // No release is sent for the held key, as happens when another window takes the focus; without
  // this handling the key would stay down.
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(window_, &out);
  EXPECT_FALSE(input::g_keyboard.down[39]);
  EXPECT_EQ(input::g_keyboard.down_count, 0);
}

TEST_F(InputEventsTest, MouseButtonsAndPositions) {
  // Board rows count upwards from the bottom: 64 / 32 gives x = 2, and pixel row 319, the lowest
  // of 320, gives y = 0.
  QTest::mouseMove(window_, QPoint(64, 319));
  input::mouse_refresh();
  EXPECT_DOUBLE_EQ(input::g_mouse.x, 2);
  EXPECT_DOUBLE_EQ(input::g_mouse.y, 0);
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, QPoint(96, 255));
  EXPECT_TRUE(input::g_mouse.left_held);
  EXPECT_TRUE(input::g_mouse.left_click);
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, QPoint(96, 255));
  EXPECT_FALSE(input::g_mouse.left_held);
  input::mouse_refresh();
  // 96 / 32 gives x = 3; pixel row 255 lies 64 pixels above the lowest, two squares up, so y = 2.
  EXPECT_DOUBLE_EQ(input::g_mouse.x, 3);
  EXPECT_DOUBLE_EQ(input::g_mouse.y, 2);
  EXPECT_FALSE(input::g_mouse.right_double_click);
  QTest::mouseDClick(window_, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(input::g_mouse.right_click);
  EXPECT_TRUE(input::g_mouse.right_double_click);
  // The double click ends with a release, so the click flags are set while the button is no longer
  // held.
  EXPECT_FALSE(input::g_mouse.right_held);
}

// Cursors: the planes' transparent, white, black and inverted pixels, the
// hot spot, and the cursor shown over the window.
TEST_F(InputEventsTest, CursorsFromPlanes) {
  // Each plane holds 32 by 32 pixels at one bit each: 4 bytes a row, 128 in all, the highest bit
  // being the leftmost pixel.
  uint8_t mask[128], colour[128];
  std::fill(std::begin(mask), std::end(mask), 0xFF);  // transparent ...
  std::fill(std::begin(colour), std::end(colour), 0x00);
  // 0x3F is 00111111 in binary: the two cleared high bits make pixels 0 and 1 opaque.
  mask[0] = 0x3F;    // row 0: pixels 0 and 1 not masked
  colour[0] = 0x80;  // pixel 0 white, pixel 1 black
  colour[4] = 0x80;  // row 1, pixel 0: masked and coloured, the inverted screen
  void* handle = platform::cursor_create(mask, colour, 3, 4);
  ASSERT_NE(handle, nullptr);
  QCursor* cursor = static_cast<QCursor*>(handle);
  EXPECT_EQ(cursor->hotSpot(), QPoint(3, 4));
  QImage image = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0);
  // The pixel that would invert the screen comes out as opaque black; qRgb has full alpha, so the
  // comparison covers the opacity too.
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 0));
  EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);

  platform::window_set_cursor(0, handle);
  EXPECT_EQ(widget_->cursor().shape(), Qt::BitmapCursor);
  // A null handle brings the arrow back, so window 0 no longer uses the cursor when it is
  // destroyed below.
  platform::window_set_cursor(0, nullptr);
  EXPECT_EQ(widget_->cursor().shape(), Qt::ArrowCursor);
  platform::window_set_cursor(7, handle);  // no such window: nothing
  platform::cursor_destroy(handle);
}

TEST_F(InputEventsTest, ScreenPositionsInAWindowsClientArea) {
  // The global point is derived from the widget, so the test does not depend on where the window
  // was placed.
  const QPoint global = widget_->mapToGlobal(QPoint(5, 6));
  int32_t x = global.x(), y = global.y();
  // x and y are converted in place: they go in as screen coordinates and come out relative to the
  // client area.
  ASSERT_TRUE(platform::window_screen_to_client(0, x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_FALSE(platform::window_screen_to_client(3, x, y));
  int32_t sx, sy;
  // Only the success is checked, as the test does not set where the pointer is.
  EXPECT_TRUE(platform::cursor_position(sx, sy));
}

}  // namespace
