// The fonts of controls, from the font attributes of their entries.
#pragma once

#include "ui/window_table.h"

namespace ui {

// Gives the control the font its attributes ask for; icon and picture boxes
// show no text and get none.
void control_refont(const WindowItem& item);

}  // namespace ui
