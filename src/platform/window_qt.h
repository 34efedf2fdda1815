// The widgets of the run-time's windows, for the platform layer's own files
// (controls are child widgets of their window's client area).
#pragma once

#include "platform/window.h"

class QWidget;

namespace platform {

QWidget* window_widget(Window* window);

}  // namespace platform
