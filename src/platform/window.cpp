#include "platform/window.h"

#include <sys/mman.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/application.h"
#include "platform/event_loop.h"
#include "platform/input_events.h"
#include "platform/png_qt.h"
#include "platform/window_picture.h"
#include "platform/window_qt.h"

namespace platform {
namespace {

// A drag has settled when no resize of it came for this long; the snapped
// size is applied then, so that the window does not fight the user's hand.
constexpr int kDragSettleMs = 200;

// A window's first picture left unfilled in more pieces than this is filled
// at once, so that each drawing into it costs little.
constexpr int kUnfilledPieces = 16;

// The status bar's text has a size in pixels, so that it looks the same
// whatever resolution the screen reports.
constexpr int kStatusFontPixels = 12;

// A procedure that handled the event keeps it from its default course.
bool call_procedure(int32_t number, WindowEvent event) {
  WindowProcedure procedure = window_procedure();
  return procedure && procedure(number, event);
}

uint32_t colour_reference(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

QRgb rgb_of_reference(uint32_t colour) {
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A picture this large lies on transparent huge pages: its first fill then
// costs one page fault per 2 MB instead of one per 4 kB (300 for a window
// of 640 x 480), and one zeroing by the kernel. A smaller one, or one the
// kernel gives no huge pages, is allocated as any image.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePictureBytes = std::size_t{1} << 20;

struct PictureMapping {
  void* start;
  std::size_t length;
};

void release_picture_mapping(void* info) {
  auto* mapping = static_cast<PictureMapping*>(info);
  munmap(mapping->start, mapping->length);
  delete mapping;
}

// An image of the size, in the format of the window's pictures; its
// contents are undefined.
QImage new_picture(const QSize& size) {
  const std::size_t line = std::size_t(size.width()) * 4;
  const std::size_t bytes = line * std::size_t(size.height());
  if (bytes < kHugePictureBytes) return QImage(size, QImage::Format_RGB32);
  const std::size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  // Mapped one huge page larger, so that an aligned run of the length fits.
  void* area =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return QImage(size, QImage::Format_RGB32);
  const auto base = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t start = (base + kHugePage - 1) & ~(kHugePage - 1);
  if (start > base) munmap(area, start - base);
  munmap(reinterpret_cast<void*>(start + length), base + kHugePage - start);
  void* pixels = reinterpret_cast<void*>(start);
  madvise(pixels, length, MADV_HUGEPAGE);
  return QImage(static_cast<uchar*>(pixels), size.width(), size.height(), qsizetype(line),
                QImage::Format_RGB32, release_picture_mapping, new PictureMapping{pixels, length});
}

Rect rect_of(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

bool same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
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
  // The picture of the client area, one pixel per pixel.
  QImage picture;
  // The normal rectangle to take when the window is restored.
  bool restore_pending = false;
  platform::Rect restore_rect;
  // Size snapping: the client size the run-time asked for last (a resize to
  // it is not the user's), the outer rectangle before the latest resize,
  // and the rectangle a drag should settle at.
  QSize requested_client;
  platform::Rect last_outer;
  platform::Rect snap_target;
  bool snap_applied = false;
  platform::Rect last_snap;
  QTimer settle;
  // Emulated full-screen mode: the picture has the display mode's size and
  // is shown as large as the window allows, its aspect kept, black around it.
  bool full_screen = false;
  // A disabled window takes nothing from the user.
  bool enabled_for_user = true;
  // The picture's colour where nothing was drawn.
  QRgb fill = qRgb(0, 0, 0);
  // A window's first picture is filled where nothing was drawn into it only
  // when it is first read (painted, rendered, read back or replaced), in
  // the colour of its making: the main window, whose run-time paints all of
  // it at once, writes its picture once instead of twice. A region of many
  // pieces is filled at once.
  QRegion unfilled;
  QRgb unfilled_colour = 0;
  // Whether the window may be sized, by the user or the run-time.
  bool resizable = true;
  // Set while the window procedure handles a close request: the window
  // cannot be deleted under its own event.
  bool in_close = false;

 private:
  QStatusBar* status_bar = nullptr;
  QLabel* status_text = nullptr;

 public:
  VorlinProgClass() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    settle.setSingleShot(true);
    settle.setInterval(platform::kDragSettleMs);
    connect(&settle, &QTimer::timeout, this, [this] { apply_snap(); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
      connect(screen, &QScreen::geometryChanged, this,
              [this] { platform::call_procedure(number, platform::WindowEvent::display_changed); });
  }

  void request_client_size(int width, int height) {
    requested_client = QSize(width, height);
    if (resizable)
      resize(width, height);
    else
      setFixedSize(width, height);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    in_close = true;
    const bool handled =
        !enabled_for_user || platform::call_procedure(number, platform::WindowEvent::close);
    in_close = false;
    if (handled)
      event->ignore();
    else
      event->accept();
  }
  void moveEvent(QMoveEvent*) override {
    last_outer = platform::rect_of(frameGeometry());
    platform::call_procedure(number, platform::WindowEvent::moved);
  }
  void resizeEvent(QResizeEvent*) override {
    if (!full_screen) keep_picture(size());
    if (status_shown()) place_status();
    const platform::Rect outer = platform::rect_of(frameGeometry());
    const platform::Rect before = last_outer;
    last_outer = outer;
    const bool ours = size() == requested_client;
    platform::call_procedure(number, platform::WindowEvent::resized);
    if (!ours) user_resized(before, outer);
  }
  void paintEvent(QPaintEvent* event) override {
    complete_picture();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (full_screen) {
      painter.fillRect(rect(), Qt::black);
      painter.drawImage(shown(), picture);
      return;
    }
    painter.drawImage(event->rect(), picture, event->rect());
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && restore_pending &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
      restore_pending = false;
      set_outer(restore_rect);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
      platform::call_procedure(number, platform::WindowEvent::activated);
    }
    QWidget::changeEvent(event);
  }

 private:
  void user_resized(const platform::Rect& before, const platform::Rect& after) {
    const int32_t edge = platform::window_dragged_edge(before, after);
    platform::SizingProcedure sizing = platform::window_sizing_procedure();
    if (!sizing || edge == 0 || !isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
      return;
    platform::Rect target = after;
    sizing(number, target, edge);
    // A window system that keeps refusing the snapped size is left alone.
    if (platform::same(target, after) || (snap_applied && platform::same(target, last_snap)))
      return;
    snap_target = target;
    settle.start();
  }

  void apply_snap() {
    snap_applied = true;
    last_snap = snap_target;
    set_outer(snap_target);
  }

 public:
  // The status bar, made when it is first needed: laying it out measures
  // its font, which opens the font database, and most windows never show
  // one. It lies under the controls, as if it had been made first.
  QStatusBar* status() {
    if (status_bar) return status_bar;
    status_bar = new QStatusBar(this);
    // The bar paints its own background, as a control does; the window's
    // picture under it is the board's.
    status_bar->setAutoFillBackground(true);
    QFont font = status_bar->font();
    font.setPixelSize(platform::kStatusFontPixels);
    status_bar->setFont(font);
    status_text = new QLabel(status_bar);
    status_bar->addWidget(status_text, 1);
    status_bar->setSizeGripEnabled(true);
    status_bar->hide();
    status_bar->lower();
    return status_bar;
  }
  QLabel* status_label() {
    status();
    return status_text;
  }
  bool status_shown() const { return status_bar && !status_bar->isHidden(); }
  void hide_status() {
    if (status_bar) status_bar->hide();
  }

  // The status bar along the bottom edge, its height the one its font needs.
  void place_status() {
    const int bar = status()->sizeHint().height();
    status_bar->setGeometry(0, height() - bar, width(), bar);
  }

  // A picture of the new size that keeps what the old one showed.
  void keep_picture(const QSize& new_size) {
    complete_picture();
    QImage kept = picture;
    picture = platform::new_picture(new_size);
    if (kept.isNull()) {
      unfilled = QRegion(picture.rect());
      unfilled_colour = fill;
      return;
    }
    picture.fill(fill);
    QPainter painter(&picture);
    painter.drawImage(0, 0, kept);
  }

  // The area was drawn into the picture.
  void picture_drawn(const QRect& area) {
    if (unfilled.isEmpty()) return;
    unfilled -= area;
    if (unfilled.rectCount() > platform::kUnfilledPieces) complete_picture();
  }

  // Fills what is left unfilled of the picture, before it is read.
  void complete_picture() {
    for (const QRect& area : unfilled)
      for (int row = area.top(); row <= area.bottom(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        std::fill(line + area.left(), line + area.right() + 1, unfilled_colour);
      }
    unfilled = QRegion();
  }

  // Where the full-screen picture is shown: scaled by the largest factor
  // that fits the window, centred. The window system decides the window's
  // size (the whole screen, or less where nothing manages the windows).
  QRect shown() const {
    const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
  }

  // A point of the widget in the picture's pixels.
  QPoint picture_point(QPoint point) const {
    const QRect r = full_screen ? shown() : QRect();
    if (r.isEmpty()) return point;
    return {
        static_cast<int>(std::floor((point.x() - r.x()) * double(picture.width()) / r.width())),
        static_cast<int>(std::floor((point.y() - r.y()) * double(picture.height()) / r.height()))};
  }

  void set_outer(const platform::Rect& outer) {
    platform::FrameMargins frame{};
    if (windowHandle()) {
      const QRect f = frameGeometry(), g = geometry();
      frame = {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
               f.bottom() - g.bottom()};
    }
    const int width = outer.width - frame.left - frame.right;
    const int height = outer.height - frame.top - frame.bottom;
    // A top-level widget's position is that of its frame.
    move(outer.left, outer.top);
    request_client_size(width > 0 ? width : 1, height > 0 ? height : 1);
  }
};

namespace platform {

struct Window {
  VorlinProgClass widget;
};

QWidget* window_widget(Window* window) { return window ? &window->widget : nullptr; }

int32_t window_dragged_edge(const Rect& before, const Rect& after) {
  const bool left = after.left != before.left;
  const bool right = after.left + after.width != before.left + before.width;
  const bool top = after.top != before.top;
  const bool bottom = after.top + after.height != before.top + before.height;
  if ((left && right) || (top && bottom)) return 0;
  // Codes by (horizontal side: none, left, right) and (vertical: none, top,
  // bottom).
  constexpr int32_t kEdges[3][3] = {{0, 3, 6}, {1, 4, 7}, {2, 5, 8}};
  return kEdges[left ? 1 : right ? 2 : 0][top ? 1 : bottom ? 2 : 0];
}

Window* window_create(const char* title_utf8, const Rect& outer) {
  if (!application_started()) return nullptr;
  Window* window = new Window;
  window->widget.setWindowTitle(QString::fromUtf8(title_utf8));
  window_set_outer_rect(window, outer);
  return window;
}

void window_destroy(Window* window) {
  if (!window) return;
  events_window_changed();
  if (!window->widget.in_close) {
    delete window;
    return;
  }
  // Closed by the user: deleted once its close event is over.
  window->widget.hide();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [window] { delete window; }, Qt::QueuedConnection);
}

void window_set_number(Window* window, int32_t number) {
  window->widget.number = number;
  window->widget.setProperty(kWindowNumberProperty, number);
}

int32_t window_number(const Window* window) { return window->widget.number; }

const char* window_class_name(const Window* window) {
  return window->widget.metaObject()->className();
}

void window_set_title(Window* window, const char* title_utf8) {
  if (!window) return;
  window->widget.setWindowTitle(QString::fromUtf8(title_utf8));
}

void window_set_visible(Window* window, bool visible) {
  if (!window) return;
  window->widget.setVisible(visible);
  events_window_changed();
}

bool window_visible(const Window* window) { return window->widget.isVisible(); }

void window_focus(Window* window) {
  if (!window) return;
  window->widget.activateWindow();
  window->widget.setFocus();
  events_window_changed();
}

Rect window_outer_rect(const Window* window) { return rect_of(window->widget.frameGeometry()); }

Rect window_client_rect(const Window* window) {
  const VorlinProgClass& widget = window->widget;
  if (widget.full_screen) return {0, 0, widget.picture.width(), widget.picture.height()};
  return {0, 0, widget.width(), widget.height()};
}

void window_set_outer_rect(Window* window, const Rect& outer) {
  if (!window) return;
  window->widget.set_outer(outer);
  events_window_changed();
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
  events_posted();
}

void window_set_owner(Window* window, Window* owner) {
  if (!window || !owner) return;
  QWidget& widget = window->widget;
  widget.setParent(&owner->widget, widget.windowFlags() | Qt::Window);
  events_window_changed();
}

void window_set_enabled(Window* window, bool enabled) {
  if (!window) return;
  window->widget.enabled_for_user = enabled;
  window->widget.setProperty(kWindowDisabledProperty, !enabled);
}

bool window_enabled(const Window* window) { return window && window->widget.enabled_for_user; }

void window_set_frame(Window* window, const WindowFrame& frame) {
  if (!window) return;
  VorlinProgClass& widget = window->widget;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (frame.caption_bar) flags |= Qt::WindowTitleHint;
  if (frame.close_box) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (frame.resizable) flags |= Qt::WindowMinMaxButtonsHint;
  if (!frame.caption_bar && !frame.border) flags |= Qt::FramelessWindowHint;
  if (frame.topmost) flags |= Qt::WindowStaysOnTopHint;
  widget.resizable = frame.resizable;
  if (frame.resizable) {
    widget.setMinimumSize(0, 0);
    widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    widget.setFixedSize(widget.size());
  }
  if (flags == widget.windowFlags()) return;
  // New flags hide the window.
  const bool visible = widget.isVisible();
  widget.setWindowFlags(flags);
  if (visible) widget.show();
  events_window_changed();
}

void window_set_icon(Window* window, const uint32_t* pixels, int32_t width, int32_t height) {
  if (!window || !pixels || width <= 0 || height <= 0) return;
  const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, width * 4,
                     QImage::Format_ARGB32);
  window->widget.setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
}

void window_set_background(Window* window, uint32_t colour) {
  if (!window) return;
  VorlinProgClass& widget = window->widget;
  widget.fill = rgb_of_reference(colour);
  widget.picture.fill(widget.fill);
  widget.unfilled = QRegion();
  widget.update();
  events_posted();
}

ShowState window_show_state(const Window* window) {
  const Qt::WindowStates state = window->widget.windowState();
  if (state & Qt::WindowMinimized) return ShowState::minimized;
  if (state & Qt::WindowMaximized) return ShowState::maximized;
  return ShowState::normal;
}

void window_set_show_state(Window* window, ShowState state) {
  if (!window) return;
  QWidget& widget = window->widget;
  switch (state) {
    case ShowState::normal:
      widget.setWindowState(widget.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
      break;
    case ShowState::maximized:
      widget.setWindowState((widget.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
      break;
    case ShowState::minimized:
      widget.setWindowState(widget.windowState() | Qt::WindowMinimized);
      break;
  }
  events_window_changed();
}

Rect window_normal_rect(const Window* window) {
  const VorlinProgClass& widget = window->widget;
  if (widget.restore_pending) return widget.restore_rect;
  if (window_show_state(window) == ShowState::normal) return window_outer_rect(window);
  // Qt keeps the client part of the normal geometry; the frame is the one
  // the window has now.
  const QRect normal = widget.normalGeometry();
  const FrameMargins frame = window_frame_margins(window);
  return {normal.x() - frame.left, normal.y() - frame.top,
          normal.width() + frame.left + frame.right, normal.height() + frame.top + frame.bottom};
}

void window_set_normal_rect(Window* window, const Rect& outer) {
  VorlinProgClass& widget = window->widget;
  if (window_show_state(window) != ShowState::normal) {
    widget.restore_pending = true;
    widget.restore_rect = outer;
    return;
  }
  widget.set_outer(outer);
  events_window_changed();
}

void window_draw_indices(Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint8_t* const* rows, const int32_t* columns,
                         const uint32_t* colours) {
  QImage& picture = window->widget.picture;
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + width, picture.width());
  const int32_t y1 = std::min(y + height, picture.height());
  if (x0 >= x1 || y0 >= y1) return;
  const int32_t n = x1 - x0;
  for (int32_t row = y0; row < y1; ++row) {
    QRgb* to = reinterpret_cast<QRgb*>(picture.scanLine(row)) + x0;
    if (row > y0 && rows[row - y] == rows[row - y - 1]) {
      std::memcpy(to, reinterpret_cast<const QRgb*>(picture.constScanLine(row - 1)) + x0,
                  n * sizeof(QRgb));
      continue;
    }
    const uint8_t* from = rows[row - y];
    if (columns) {
      const int32_t* column = columns + (x0 - x);
      for (int32_t i = 0; i < n; ++i) to[i] = colours[from[column[i]]];
    } else {
      from += x0 - x;
      for (int32_t i = 0; i < n; ++i) to[i] = colours[from[i]];
    }
  }
  window->widget.picture_drawn(QRect(x0, y0, x1 - x0, y1 - y0));
  window->widget.update(x0, y0, x1 - x0, y1 - y0);
  events_posted();
}

void window_fill(Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t colour) {
  QImage& picture = window->widget.picture;
  const QRect area = QRect(x, y, width, height).intersected(picture.rect());
  if (area.isEmpty()) return;
  const QRgb value = rgb_of_reference(colour);
  for (int row = area.top(); row <= area.bottom(); ++row) {
    QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
    std::fill(line + area.left(), line + area.right() + 1, value);
  }
  window->widget.picture_drawn(area);
  window->widget.update(area);
  events_posted();
}

namespace {

QImage render(const Window* window, double device_pixel_ratio) {
  VorlinProgClass& widget = const_cast<VorlinProgClass&>(window->widget);
  QImage shot(widget.size() * device_pixel_ratio, QImage::Format_RGB32);
  shot.setDevicePixelRatio(device_pixel_ratio);
  shot.fill(Qt::black);
  widget.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  return shot;
}

}  // namespace

bool window_render(const Window* window, double device_pixel_ratio, RgbaImage& image) {
  if (!(device_pixel_ratio >= 1)) return false;
  png_rgba_of(render(window, device_pixel_ratio), image);
  return true;
}

bool window_save_client_png(const Window* window, const char* path) {
  // In full-screen mode the client area is the display mode's picture.
  if (window->widget.full_screen) {
    VorlinProgClass& widget = const_cast<VorlinProgClass&>(window->widget);
    widget.complete_picture();
    return widget.picture.save(QString::fromLocal8Bit(path), "PNG");
  }
  return render(window, 1).save(QString::fromLocal8Bit(path), "PNG");
}

void window_enter_full_screen(Window* window, int32_t mode_width, int32_t mode_height) {
  VorlinProgClass& widget = window->widget;
  widget.full_screen = true;
  widget.keep_picture(QSize(std::max(mode_width, 1), std::max(mode_height, 1)));
  widget.hide_status();
  // The window system's full-screen state: no frame, the whole screen, above
  // the other windows. Changing the window's flags instead would make the
  // window anew, and its old geometry would come back late.
  widget.showFullScreen();
  widget.update();
  events_window_changed();
}

void window_leave_full_screen(Window* window, bool maximized) {
  VorlinProgClass& widget = window->widget;
  if (!widget.full_screen) return;
  widget.full_screen = false;
  // Qt gives the window the normal rectangle it had before either way;
  // placing it here would count the frame of the full-screen state, which
  // has none.
  if (maximized)
    widget.setWindowState((widget.windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
  else
    widget.showNormal();
  widget.keep_picture(widget.size());
  widget.update();
  events_window_changed();
}

bool window_full_screen(const Window* window) { return window->widget.full_screen; }

Rect window_screen_rect(const Window* window) {
  const QScreen* screen = window->widget.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? rect_of(screen->geometry()) : Rect{};
}

void window_client_origin(const Window* window, int32_t& x, int32_t& y) {
  const QPoint origin = window->widget.mapToGlobal(QPoint(0, 0));
  x = origin.x();
  y = origin.y();
}

void window_read_client(const Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t* pixels) {
  const_cast<VorlinProgClass&>(window->widget).complete_picture();
  const QImage& picture = window->widget.picture;
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      const QPoint p(x + c, y + r);
      pixels[std::ptrdiff_t{r} * width + c] = picture.valid(p) ? picture.pixel(p) & 0xFFFFFFu : 0;
    }
}

QPoint window_picture_point(const QWidget* widget, QPoint point) {
  const auto* window = dynamic_cast<const VorlinProgClass*>(widget);
  return window ? window->picture_point(point) : point;
}

// Both have the bar post a request to lay the window out again.
void window_status_set_visible(Window* window, bool visible) {
  if (visible) window->widget.place_status();
  if (visible || window->widget.status_shown()) window->widget.status()->setVisible(visible);
  events_posted();
}

bool window_status_visible(const Window* window) { return window->widget.status_shown(); }

void window_status_set_text(Window* window, const char* text_utf8) {
  window->widget.status_label()->setText(QString::fromUtf8(text_utf8));
  events_posted();
}

int32_t window_status_height(const Window* window) {
  // The bar is made on first need, even by this question.
  return const_cast<Window*>(window)->widget.status()->sizeHint().height();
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
