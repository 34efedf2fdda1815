// Where the drawing commands meet the board display: its background layer,
// its dirty cells and the scratch layer of the text command.
#include "board/board.h"
#include "board/drawing_functions.h"

namespace board {

Canvas background_canvas() {
  const Board& b = g_board;
  if (!b.prepared) return {};
  return {board_background(), b.width, b.height, b.width, board_mark_rect_dirty, b.scratch};
}

}  // namespace board
