/*
 * Carries keyboard, mouse and focus events from Qt to the run-time's input sink, and serves its
 * requests about the cursor. One filter on the application catches events at the window level,
 * finds the top-level widget behind the window, reads the run-time's number from a property and
 * hands the sink a plain struct. The calls in the other direction take that number and search for
 * the widget again, so no table of windows has to be kept in step. The sink can be set only once
 * the application exists.
 */
#include "platform/input_events.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include "platform/window_picture.h"

namespace platform {
namespace {

// Only the pointer is kept, so the sink must outlive its use here; null makes the filter let
// everything pass.
const InputSink* g_sink = nullptr;

// The top-level widget that a window of the window system belongs to.
QWidget* widget_of(const QWindow* window) {
  // A widget that has no native window yet has a null handle and so matches no window.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowHandle() == window) return widget;
  return nullptr;
}

// The number of a run-time window, -1 for any other widget.
int32_t number_of(const QWidget* widget) {
  if (!widget) return -1;
  QVariant number = widget->property(kWindowNumberProperty);
  return number.isValid() ? number.toInt() : -1;
}

QWidget* widget_by_number(int32_t number) {
  // The check for negative numbers matters: number_of gives -1 for foreign widgets, so a search
  // for -1 would find one of them.
  if (number < 0 || !QCoreApplication::instance()) return nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (number_of(widget) == number) return widget;
  return nullptr;
}

// X11 and Wayland report the keyboard state with each key, Caps Lock and
// Num Lock among it; software-made events carry none.
bool reports_lock_states(const QKeyEvent& event) {
  if (event.nativeScanCode() == 0) return false;
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}
constexpr quint32 kNativeCapsLock = 0x02;  // the lock modifier
constexpr quint32 kNativeNumLock = 0x10;   // the second modifier, Num Lock on every usual map

// The sink's answer is returned through the event filter: true ends the event there, false lets Qt
// deliver it to the widget.
bool hand_key(int32_t number, const QKeyEvent& event) {
  KeyInput key;
  key.window = number;
  key.press = event.type() == QEvent::KeyPress;
  key.auto_repeat = event.isAutoRepeat();
  key.qt_key = event.key();
  key.modifiers = static_cast<uint32_t>(event.modifiers().toInt());
  key.native_scan_code = event.nativeScanCode();
  // Native modifiers of 0x12 set both locks and 0x10 only Num Lock; without a report both fields
  // keep their defaults.
  if (reports_lock_states(event)) {
    key.caps_lock = (event.nativeModifiers() & kNativeCapsLock) ? 1 : 0;
    key.num_lock = (event.nativeModifiers() & kNativeNumLock) ? 1 : 0;
  }
  // When one Shift key is released the other may still be down, which the event's own modifiers do
  // not tell reliably, so the present state is queried.
  if (!key.press && event.key() == Qt::Key_Shift)
    key.shift_down = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
  // The text lives in this local array, so the sink may use the pointer only during the call.
  QByteArray text = event.text().toUtf8();
  key.text = text.constData();
  key.text_length = static_cast<int32_t>(text.size());
  return g_sink->key(key);
}

MouseInputButton button_of(Qt::MouseButton button) {
  switch (button) {
    case Qt::NoButton:
      return MouseInputButton::none;
    case Qt::LeftButton:
      return MouseInputButton::left;
    case Qt::RightButton:
      return MouseInputButton::right;
    default:
      return MouseInputButton::other;
  }
}

void hand_mouse(int32_t number, MouseInputKind kind, const QMouseEvent& event) {
  MouseInput mouse;
  mouse.window = number;
  mouse.kind = kind;
  mouse.button = button_of(event.button());
  // Qt gives the buttons as they are after the event: a press of the left button already counts it
  // as held, its release no longer does.
  mouse.left_held = event.buttons() & Qt::LeftButton;
  mouse.right_held = event.buttons() & Qt::RightButton;
  // The same conversion as in window_screen_to_client, so that both give coordinates of one kind;
  // the screen position stays as Qt reports it.
  const QPoint local = window_picture_point(widget_by_number(number), event.position().toPoint());
  const QPoint global = event.globalPosition().toPoint();
  mouse.x = local.x();
  mouse.y = local.y();
  mouse.screen_x = global.x();
  mouse.screen_y = global.y();
  g_sink->mouse(mouse);
}

// Sees every event of the application. The window system hands keys and
// the mouse first to the window as a whole, then to the widget inside that
// is to get them; taking them at the window sees each once.
class InputFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Besides picking the window level, the type check is what makes the cast to QWindow below
    // valid.
    if (!g_sink || !watched->isWindowType()) return false;
    // Sorting by type first spares all other events the search through the top-level widgets.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      // Listed only so that a disabled window swallows it; for an enabled one the second switch
      // lets it pass without telling the sink.
      case QEvent::Wheel:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        break;
      default:
        return false;
    }
    const QWidget* widget = widget_of(static_cast<QWindow*>(watched));
    const int32_t number = number_of(widget);
    if (number < 0) return false;
    // A disabled window (the owner of a window of the program) takes no
    // keys and no mouse at all.
    const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    // Focus changes are exempt, so the sink still learns of them while the window is disabled.
    if (!focus && widget->property(kWindowDisabledProperty).toBool()) return true;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return hand_key(number, *static_cast<QKeyEvent*>(event));
      case QEvent::MouseMove:
        hand_mouse(number, MouseInputKind::move, *static_cast<QMouseEvent*>(event));
        // Mouse events go on to Qt after the sink has seen them, so the widgets inside the window
        // still get them.
        return false;
      case QEvent::MouseButtonPress:
        hand_mouse(number, MouseInputKind::press, *static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::MouseButtonRelease:
        hand_mouse(number, MouseInputKind::release, *static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::MouseButtonDblClick:
        hand_mouse(number, MouseInputKind::double_click, *static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        g_sink->focus(number, event->type() == QEvent::FocusIn);
        return false;
      default:
        return false;
    }
  }
};

// Like the application, it lives until the process ends.
InputFilter* g_filter = nullptr;

// Qt stacks override cursors, so this flag keeps at most one of ours on the stack: hide, hide,
// show makes one push and one pop.
bool g_cursor_hidden = false;

}  // namespace

bool input_events_set_sink(const InputSink* sink) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  g_sink = sink;
  // The filter is installed once, with the first sink that is not null; later calls only exchange
  // the pointer, and null leaves the filter in place but idle.
  if (sink && !g_filter) {
    g_filter = new InputFilter;
    application->installEventFilter(g_filter);
  }
  return true;
}

bool cursor_position(int32_t& screen_x, int32_t& screen_y) {
  if (!QCoreApplication::instance()) return false;
  const QPoint position = QCursor::pos();
  screen_x = position.x();
  screen_y = position.y();
  return true;
}

// x and y are both input and output, and stay unchanged when no window has the number.
bool window_screen_to_client(int32_t window, int32_t& x, int32_t& y) {
  QWidget* widget = widget_by_number(window);
  if (!widget) return false;
  const QPoint client = window_picture_point(widget, widget->mapFromGlobal(QPoint(x, y)));
  x = client.x();
  y = client.y();
  return true;
}

// Both bitmaps must hold 128 bytes: 32 rows of 4 bytes, the highest bit leftmost. The caller owns
// the result and frees it with cursor_destroy.
void* cursor_create(const uint8_t* mask, const uint8_t* colour, int32_t hot_x, int32_t hot_y) {
  if (!QCoreApplication::instance()) return nullptr;
  constexpr int kSize = 32;
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  for (int row = 0; row < kSize; ++row) {
    for (int x = 0; x < kSize; ++x) {
      // For row 1 and x 10 this is byte 1 * 4 + 1 = 5 and bit 0x80 >> 2 = 0x20.
      const int byte = row * 4 + x / 8;
      const int bit = 0x80 >> (x % 8);
      const bool m = mask[byte] & bit, c = colour[byte] & bit;
      // Mask alone is transparent and colour alone white; neither or both give black.
      QRgb pixel = m && !c ? qRgba(0, 0, 0, 0) : !m && c ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      image.setPixel(x, row, pixel);
    }
  }
  return new QCursor(QPixmap::fromImage(image), hot_x, hot_y);
}

void cursor_destroy(void* cursor) { delete static_cast<QCursor*>(cursor); }

// The widget keeps its own copy of the cursor, so the caller's may be destroyed afterwards; null
// removes the window's cursor.
void window_set_cursor(int32_t window, void* cursor) {
  QWidget* widget = widget_by_number(window);
  if (!widget) return;
  if (cursor)
    widget->setCursor(*static_cast<QCursor*>(cursor));
  else
    widget->unsetCursor();
}

void cursor_set_hidden(bool hidden) {
  if (!QCoreApplication::instance() || hidden == g_cursor_hidden) return;
  g_cursor_hidden = hidden;
  if (hidden)
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
