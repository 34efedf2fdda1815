// Within the platform layer: where a point of a window of the run-time's
// class lies in the picture of its client area. In full-screen mode the
// picture is shown scaled, and window events report points of the screen.
#pragma once

#include <QPoint>

class QWidget;

namespace platform {

// The point in the picture's pixels; unchanged for any other widget and
// outside full-screen mode.
QPoint window_picture_point(const QWidget* widget, QPoint point);

}  // namespace platform
