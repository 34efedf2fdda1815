// Drawing on an 8-bit layer of palette indices: the shapes of the board's
// drawing commands. Every shape clips at the layer's edges and marks the
// cells it touched for redrawing through the canvas's marking call.
//
// Coordinates are layer pixels as the board keeps them: x to the right from
// the left column, y upwards from the bottom row, which is row 0 of the
// pixels. They arrive as 32-bit integers (cells times 32, rounded) and are
// worked in 64 bits, so that no coordinate, width or radius overflows;
// whatever lies off the layer is skipped without being visited, so the work
// of a shape is bounded by the layer's size whatever its numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/picture.h"
#include "fonts/fonts.h"

namespace board {

// Marks the cells under the box from (x0, y0) to (x1, y1), inclusive
// corners, for redrawing. The corners lie on the layer and x0 <= x1, y0 <= y1.
using MarkDirty = void (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

struct Canvas {
  uint8_t* pixels = nullptr;  // row 0 is the bottom row
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes from one row to the next
  MarkDirty mark_dirty = nullptr;
  // Working room of width x height bytes for the text's glyph masks.
  uint8_t* scratch = nullptr;

  uint8_t* row(int64_t y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
  bool contains(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Marks the part of a box (inclusive corners, in any order) that lies on the
// canvas; the cells of a box off the canvas at one side are the edge cells of
// that side, as if the box were clamped to the canvas first.
void mark_box(const Canvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// Sets the pixels of the box (inclusive corners, x0 <= x1, y0 <= y1) that lie
// on the canvas; marks nothing.
void fill_box(const Canvas& canvas, uint8_t colour, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// The widest pen dot, disc and ball.
constexpr int32_t kMaxPenWidth = 20000;

// A pen dot of width w centred on (x, y): fixed patterns for widths 1 to 9,
// a round dot for 10 and more (at most kMaxPenWidth); nothing below 1.
void draw_pen_dot(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x, int32_t y);

// A line of width w as side-by-side strands, then a pen dot at each end;
// nothing at all below width 1.
void draw_line(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x1, int32_t y1, int32_t x2,
               int32_t y2);

// A rectangle outline: bands of w rows and columns along the four edges and
// pen dots at the corners.
void draw_rectangle(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2);

// A filled rectangle; the right and top edges are exclusive.
void draw_filled_rectangle(const Canvas& canvas, uint8_t colour, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2);

// Gives the colour to every pixel connected to (x, y) through horizontal and
// vertical neighbours of (x, y)'s index; nothing off the canvas or when that
// index is the colour already. Works on a list of runs, never recursively.
void flood_fill(const Canvas& canvas, uint8_t colour, int32_t x, int32_t y);

// A circle outline of pen width w around (x, y), radius in cells: rings of
// radius 0.7 pixels apart across the pen's thickness.
void draw_circle(const Canvas& canvas, uint8_t colour, int32_t w, int32_t x, int32_t y,
                 double radius_cells);

// A ball of diameter d pixels (at most kMaxPenWidth, nothing below 1) shaded
// from colour towards black, lit from its upper left.
void draw_ball(const Canvas& canvas, uint8_t colour, int32_t d, int32_t x, int32_t y);

// A filled triangle, row by row between its edges.
void draw_triangle(const Canvas& canvas, uint8_t colour, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2, int32_t x3, int32_t y3);

// Draws the block of the picture from (block_x, block_y), block_width x
// block_height pixels, with its bottom-left corner at (x, y): an opaque
// picture as it is, a mixed one with 0 transparent and 1 as shadow.
void draw_picture_block(const Canvas& canvas, values::Picture picture, int32_t x, int32_t y,
                        int32_t block_x, int32_t block_y, int32_t block_width,
                        int32_t block_height);

// The style of a text is its font's.
using TextStyle = fonts::FontStyle;

// Draws n UTF-16 units of text, its lines (separated by CR LF) one below the
// other, with the font of the style, a height of h pixels (0: 16; the sign
// is ignored), the width factor and the angle (radians, counter-clockwise).
// The first line's cell has its top-left corner h pixels from (x, y) in the
// direction the angle turns "up" to; each line is centred in a box of
// box_width pixels when that is above 0. Glyph pixels get the colour, the
// rest of the layer stays as it is; the whole layer is marked. The glyphs
// are drawn into masks in the canvas's scratch room. Nothing happens when
// the window system gives no font or the canvas has no scratch room.
void draw_text(const Canvas& canvas, uint8_t colour, const char16_t* text, int32_t n, int32_t x,
               int32_t y, double angle, int32_t h, double width_factor, const TextStyle& style,
               int32_t box_width);

// ---- Reading the layer ----------------------------------------------------------

// A 32 x 32 icon of the block whose bottom-left pixel is (x, y), cut to the
// canvas and centred in the icon (the rest transparent); the empty icon when
// no pixel of the block is on the canvas. The caller owns the reference.
values::Icon icon_from_canvas(const Canvas& canvas, int32_t x, int32_t y);

// A new width x height picture of the block from (x, y), black where the
// block leaves the canvas. Sizes above 99,999 pixels are the canvas's;
// sizes are at most kPictureMaxSize; below 1 the result is the empty
// picture. The caller owns the reference.
values::Picture picture_from_canvas(const Canvas& canvas, int32_t x, int32_t y, int32_t width,
                                    int32_t height);

// The colour number of a pixel, 0 off the canvas.
int32_t canvas_colour(const Canvas& canvas, int32_t x, int32_t y);

// ---- The screen ---------------------------------------------------------------

// Writes a width x height picture of 24-bit colours (0x00RRGGBB, rows from
// the top) into the canvas from its top-left corner on, each pixel as the
// palette index nearest to its colour; what does not fit is left out. Marks
// the whole canvas.
void draw_screen_picture(const Canvas& canvas, const uint32_t* colours, int32_t width,
                         int32_t height);

}  // namespace board
