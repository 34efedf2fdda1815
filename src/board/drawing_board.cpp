// Where the drawing commands meet the board display: its background layer
// and its dirty cells.
#include "board/board.h"
#include "board/drawing_functions.h"

namespace board {

Canvas background_canvas() {
  const Board& b = g_board;
  if (!b.prepared) return {};
  return {b.background, b.width, b.height, b.width, board_mark_rect_dirty};
}

}  // namespace board
