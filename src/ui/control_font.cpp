/*
 * Turns the font attributes of a control's entry into a font from the font service and puts it on
 * the control, the entry keeping the reference.
 */
#include "ui/control_font.h"

#include "fonts/fonts.h"

namespace ui {

void control_refont(WindowItem& item) {
  if (!item.control || item.kind == kIconBox || item.kind == kPictureBox) return;
  fonts::FontAttributes attributes;
  attributes.bold = item.bold;
  attributes.italic = item.italic;
  attributes.underline = item.underline;
  attributes.strikeout = item.strikeout;
  attributes.serif = item.serif;
  attributes.fixed = item.fixed;
  attributes.height = item.font_height;
  attributes.width_factor = item.font_width;
  attributes.angle = item.font_angle;
  platform::Font* font = fonts::font_get(attributes);
  platform::control_set_font(item.control, font);
  // Released last: by now the control uses the new font, so it is never left with one already
  // given back.
  fonts::font_release(item.font);
  item.font = font;
}

}  // namespace ui
