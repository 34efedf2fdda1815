// Where the drawing commands meet the board display: its background layer.
#include "board/drawing_functions.h"

namespace board {

// The board display does not keep a background layer yet: every drawing
// command clips to nothing.
Canvas background_canvas() { return {}; }

}  // namespace board
