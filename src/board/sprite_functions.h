// The sprite properties of programs (sprite_x, sprite_y, sprite_dir,
// sprite_move, sprite_vis, sprite_phase, sprite_status: reads and commands
// on any sprite variable, in its four access forms) and the commands and
// functions of the two walkers: stepping and turning, showing, direction
// and position, the icon of the walker's cell and of the cell in front of
// it, and the values and flags of the walker's cell.
#pragma once

namespace board {

void register_sprite_translations();

}  // namespace board
