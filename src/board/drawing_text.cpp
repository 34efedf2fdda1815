// Text on the canvas: each line is drawn by the font engine into a one-byte
// mask over the part of the canvas its turned cell can reach, and every
// glyph pixel of the mask then takes the colour.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/drawing.h"
#include "board/drawing_geometry.h"
#include "fonts/fonts.h"

namespace board {

namespace {

constexpr int32_t kDefaultHeight = 16;

// An extended value truncated into 32 bits; -2147483648 when it does not fit,
// like every integer conversion of the run-time.
int64_t truncate_to_int32(long double v) {
  const long double t = std::trunc(v);
  if (!(t >= INT32_MIN && t <= INT32_MAX)) return INT32_MIN;
  return static_cast<int64_t>(t);
}

// The default font's lines sit closer together: with height 16, no angle,
// width factor 1 and neither italic, underline, strikeout nor serif, the
// spacing and the first line's drop depend on bold and fixed.
struct LineLayout {
  int64_t spacing;
  int64_t drop;
};

LineLayout line_layout(int64_t h, double angle, double width_factor, const TextStyle& s) {
  const bool plain = h == kDefaultHeight && angle == 0 && width_factor == 1 && !s.italic &&
                     !s.underline && !s.strikeout && !s.serif;
  if (plain && s.fixed) return s.bold ? LineLayout{15, 1} : LineLayout{10, 6};
  if (plain && !s.bold) return {13, 3};
  return {h, 0};
}

// The part of the canvas that the cell of one line can cover: the line's
// width by the cell's height, turned about its top-left corner (cx, cy),
// widened for overhanging glyphs. False when none of it is on the canvas.
bool line_box(const Canvas& canvas, int64_t cx, int64_t cy, int64_t width, int64_t height,
              long double turn, int64_t box[4]) {
  const long double c = std::cos(turn), s = std::sin(turn);
  const int64_t pad = height / 2 + 4;
  long double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  for (long double u : {0.0L, static_cast<long double>(width)})
    for (long double v : {0.0L, static_cast<long double>(height)}) {
      // (u, v) along the baseline and down the cell, turned counter-clockwise.
      const long double bx = cx + u * c + v * s;
      const long double by = cy + u * s - v * c;
      left = std::min(left, bx);
      right = std::max(right, bx);
      bottom = std::min(bottom, by);
      top = std::max(top, by);
    }
  box[0] = clamp_real(std::floor(left) - pad, 0, canvas.width);
  box[1] = clamp_real(std::floor(bottom) - pad, 0, canvas.height);
  box[2] = clamp_real(std::ceil(right) + pad, -1, canvas.width - 1);
  box[3] = clamp_real(std::ceil(top) + pad, -1, canvas.height - 1);
  return box[0] <= box[2] && box[1] <= box[3];
}

void draw_line_of_text(const Canvas& canvas, uint8_t colour, const platform::Font* font,
                       const char16_t* line, int32_t n, int64_t cx, int64_t cy, int64_t width,
                       long double turn) {
  int64_t box[4];
  if (!line_box(canvas, cx, cy, width, platform::font_cell_height(font), turn, box)) return;
  // The corner in mask coordinates (rows from the box's top); a corner that
  // far away leaves the box with no glyph of the line.
  const int64_t mx = cx - box[0], my = box[3] - cy;
  if (std::abs(mx) > INT32_MAX / 2 || std::abs(my) > INT32_MAX / 2) return;
  const platform::Mask mask = {nullptr, static_cast<int32_t>(box[2] - box[0] + 1),
                               static_cast<int32_t>(box[3] - box[1] + 1), 0};
  // The box lies on the canvas, so its mask fits the scratch layer.
  uint8_t* pixels = canvas.scratch;
  std::fill(pixels, pixels + std::ptrdiff_t{mask.width} * mask.height, uint8_t{0});
  platform::font_draw(font, line, n, static_cast<int32_t>(mx), static_cast<int32_t>(my),
                      {pixels, mask.width, mask.height, mask.width});
  for (int32_t r = 0; r < mask.height; ++r) {
    const uint8_t* from = pixels + std::ptrdiff_t{r} * mask.width;
    uint8_t* to = canvas.row(box[3] - r) + box[0];
    for (int32_t c = 0; c < mask.width; ++c)
      if (from[c] != 0) to[c] = colour;
  }
}

}  // namespace

void draw_text(const Canvas& canvas, uint8_t colour, const char16_t* text, int32_t n, int32_t x,
               int32_t y, double angle, int32_t height, double width_factor, const TextStyle& style,
               int32_t box_width) {
  int64_t h = std::abs(int64_t{height});
  if (h == 0) h = kDefaultHeight;
  h = std::min<int64_t>(h, INT32_MAX);
  fonts::FontAttributes attributes;
  static_cast<fonts::FontStyle&>(attributes) = style;
  attributes.height = static_cast<int32_t>(h);
  attributes.width_factor = std::abs(width_factor);
  attributes.angle = angle;
  if (!canvas.scratch) return;
  platform::Font* font = fonts::font_get(attributes);
  if (!font) return;
  const LineLayout layout = line_layout(h, angle, attributes.width_factor, style);
  // The cell's top-left corner: h pixels "up" from (x, y), up turned by the
  // angle; the font turns its baseline by the angle in tenths of a degree.
  const long double a = angle;
  const int64_t cx = x - truncate_to_int32(h * std::sin(a));
  const int64_t cy = int64_t{y} + truncate_to_int32(h * std::cos(a)) - layout.drop;
  const long double turn =
      platform::font_escapement(font) / 1800.0L * std::numbers::pi_v<long double>;
  int64_t line = 0;
  for (int32_t start = 0; start < n;) {
    int32_t end = start;
    while (end < n && !(text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')) ++end;
    const int32_t length = end - start;
    const int64_t width = platform::font_text_width(font, text + start, length);
    int64_t shift = 0;
    if (box_width > 0) shift = std::max<int64_t>(0, (box_width - width) / 2);
    if (length > 0)
      draw_line_of_text(canvas, colour, font, text + start, length, cx + shift,
                        cy - line * layout.spacing, width, turn);
    ++line;
    start = end + 2;
  }
  fonts::font_release(font);
  mark_box(canvas, 0, 0, canvas.width - 1, canvas.height - 1);
}

}  // namespace board
