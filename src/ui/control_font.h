// The fonts of controls, from the font attributes of their entries, through
// the font service.
#pragma once

#include "ui/window_table.h"

namespace ui {

// Gives the control the font its attributes ask for and holds a reference
// to it, the one it held before released; icon and picture boxes show no
// text and get none.
void control_refont(WindowItem& item);

}  // namespace ui
