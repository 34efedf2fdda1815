// The board's drawing commands: what programs paint on the background
// layer, the drawing state kept between commands, and the functions that
// read the layer.
#pragma once

#include <cstdint>

#include "board/drawing.h"
#include "board/palette.h"

namespace board {

struct DrawingState {
  // The pen of the last command that had one.
  uint8_t pen_colour = kPaletteWhite;
  int32_t pen_width = 1;
  // Text lines are centred in a box this wide (pixels); 0: not centred.
  int32_t text_box_width = 0;
};

extern DrawingState g_drawing;

// The board's background layer as a canvas, marking the board's dirty
// cells; empty (0 x 0) while the board display has no layer.
Canvas background_canvas();

// Registers the drawing commands and background_icon, board_picture and
// board_colour.
void register_drawing_translations();

}  // namespace board
