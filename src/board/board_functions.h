// The board's steps of the run (preparing the board, showing the first
// walker, the sprites' step of each tick), what a sprite assignment does,
// and the board settings of programs: the
// sprite clip rectangle (sprite_clip_left ... sprite_clip_top) and shifting
// all sprites (sprites_shift_x, sprites_shift_y).
#pragma once

namespace board {

void register_board_translations();

}  // namespace board
