#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include "platform/application.h"
#include "platform/input_events.h"

namespace platform {
namespace {

WindowProcedure g_procedure = nullptr;

// A procedure that handled the event keeps it from its default course.
bool call_procedure(int32_t number, WindowEvent event) {
  return g_procedure && g_procedure(number, event);
}

uint32_t colour_reference(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

}  // namespace
}  // namespace platform

// The run-time's window class. It only reports what happens to it; the
// window procedure decides. Outside the namespace, so that the window system
// knows it by its plain name.
class VorlinProgClass : public QWidget {
  Q_OBJECT

 public:
  int32_t number = -1;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (platform::call_procedure(number, platform::WindowEvent::close))
      event->ignore();
    else
      event->accept();
  }
  void moveEvent(QMoveEvent*) override {
    platform::call_procedure(number, platform::WindowEvent::moved);
  }
  void resizeEvent(QResizeEvent*) override {
    platform::call_procedure(number, platform::WindowEvent::resized);
  }
};

namespace platform {

struct Window {
  VorlinProgClass widget;
};

void window_set_procedure(WindowProcedure procedure) { g_procedure = procedure; }

Window* window_create(const char* title_utf8, const Rect& outer) {
  if (!application_started()) return nullptr;
  Window* window = new Window;
  window->widget.setWindowTitle(QString::fromUtf8(title_utf8));
  window_set_outer_rect(window, outer);
  return window;
}

void window_destroy(Window* window) { delete window; }

void window_set_number(Window* window, int32_t number) {
  window->widget.number = number;
  window->widget.setProperty(kWindowNumberProperty, number);
}

int32_t window_number(const Window* window) { return window->widget.number; }

const char* window_class_name(const Window* window) {
  return window->widget.metaObject()->className();
}

void window_set_title(Window* window, const char* title_utf8) {
  window->widget.setWindowTitle(QString::fromUtf8(title_utf8));
}

void window_set_visible(Window* window, bool visible) { window->widget.setVisible(visible); }

bool window_visible(const Window* window) { return window->widget.isVisible(); }

void window_focus(Window* window) {
  window->widget.activateWindow();
  window->widget.setFocus();
}

Rect window_outer_rect(const Window* window) {
  QRect frame = window->widget.frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}

Rect window_client_rect(const Window* window) {
  return {0, 0, window->widget.width(), window->widget.height()};
}

void window_set_outer_rect(Window* window, const Rect& outer) {
  FrameMargins frame = window_frame_margins(window);
  int32_t width = outer.width - frame.left - frame.right;
  int32_t height = outer.height - frame.top - frame.bottom;
  // A top-level widget's position is that of its frame.
  window->widget.move(outer.left, outer.top);
  window->widget.resize(width > 0 ? width : 1, height > 0 ? height : 1);
}

FrameMargins window_frame_margins(const Window* window) {
  if (!window) return {};
  QRect frame = window->widget.frameGeometry();
  QRect client = window->widget.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

void window_request_close(Window* window) {
  QMetaObject::invokeMethod(&window->widget, &QWidget::close, Qt::QueuedConnection);
}

ScreenMetrics screen_metrics() {
  if (!application_started()) return {};
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  QRect work = screen->availableGeometry();
  QRect whole = screen->geometry();
  return {work.width(), work.height(), whole.width(), whole.height()};
}

SystemColours system_colours() {
  if (!application_started()) return {};
  QPalette palette = QApplication::palette();
  return {colour_reference(palette.color(QPalette::ButtonText)),
          colour_reference(palette.color(QPalette::Button)),
          colour_reference(palette.color(QPalette::Text)),
          colour_reference(palette.color(QPalette::Base))};
}

}  // namespace platform

#include "window.moc"
