// Where the drawing commands meet the board display: its background layer.
#include "board/drawing_functions.h"
#include "board/sprite_clip.h"

namespace board {

SpriteClip g_sprite_clip;

// The board display does not keep a background layer yet: every drawing
// command clips to nothing.
Canvas background_canvas() { return {}; }

}  // namespace board
