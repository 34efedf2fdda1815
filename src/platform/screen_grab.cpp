#include "platform/screen_grab.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

namespace platform {

bool screen_readable() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
         QGuiApplication::platformName() == QLatin1String("xcb");
}

bool screen_read(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* pixels) {
  if (!screen_readable() || width <= 0 || height <= 0) return false;
  QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  // The desktop (window 0), in the screen's own coordinates; the grab is cut
  // to the screen and comes in device pixels, so it is placed into a black
  // picture of the size asked for at one pixel per pixel.
  const QRect geometry = screen->geometry();
  const QPixmap grab = screen->grabWindow(0, x - geometry.x(), y - geometry.y(), width, height);
  if (grab.isNull()) return false;
  QImage part = grab.toImage().convertToFormat(QImage::Format_RGB32);
  const qreal ratio = grab.devicePixelRatio();
  if (ratio != 1)
    part = part.scaled(qRound(part.width() / ratio), qRound(part.height() / ratio),
                       Qt::IgnoreAspectRatio, Qt::FastTransformation);
  std::fill(pixels, pixels + std::ptrdiff_t{width} * height, 0u);
  // Where the rectangle starts before the screen's edge the grab starts at it.
  const int32_t left = std::max(0, geometry.x() - x), top = std::max(0, geometry.y() - y);
  for (int32_t r = 0; r < part.height() && top + r < height; ++r) {
    const QRgb* from = reinterpret_cast<const QRgb*>(part.constScanLine(r));
    uint32_t* to = pixels + std::ptrdiff_t{top + r} * width + left;
    for (int32_t c = 0; c < part.width() && left + c < width; ++c) to[c] = from[c] & 0xFFFFFFu;
  }
  return true;
}

}  // namespace platform
