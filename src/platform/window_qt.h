// The widgets of the run-time's windows and controls, for the platform
// layer's own files and tests (controls are child widgets of their window's
// client area).
#pragma once

#include "platform/controls.h"
#include "platform/window.h"

class QWidget;

namespace platform {

QWidget* window_widget(Window* window);

// The control's outer widget; null when it has none.
QWidget* control_widget(const Control* control);

}  // namespace platform
