#include "ui/control_font.h"

#include <cstdlib>

namespace ui {

namespace {

// The height of fonts made for attributes that give none. The stock fonts
// (no attribute, fixed, bold, bold and fixed) keep the window system's.
constexpr int32_t kDefaultHeight = 16;

}  // namespace

void control_refont(const WindowItem& item) {
  if (!item.control || item.kind == kIconBox || item.kind == kPictureBox) return;
  platform::ControlFont font;
  font.bold = item.bold;
  font.italic = item.italic;
  font.underline = item.underline;
  font.strikeout = item.strikeout;
  font.serif = item.serif;
  font.fixed = item.fixed;
  font.height = std::abs(item.font_height);
  const bool stock = !item.italic && !item.underline && !item.strikeout && !item.serif &&
                     item.font_width == 0 && item.font_angle == 0;
  if (font.height == 0 && !stock) font.height = kDefaultHeight;
  platform::control_set_font(item.control, font);
}

}  // namespace ui
