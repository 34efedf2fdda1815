// Sprite files: the look of a sprite (its phases, directions, timing,
// level and pictures) in a file of its own, read from the read file and
// written to the write file of the file commands, little-endian:
//
//   0   "VSPR"
//   4   phases (1 to 2,048)        8  directions (1 to 1,024)
//   12  rest phases (1 to 1,024, at most the phases, at most 1,024 fewer)
//   16  picture width, 18 height (16 bits each, 1 to 32,768)
//   20  delay in milliseconds (0 to 3,600,000)
//   24  level                      28  steps per cell (double, 0 to 1,000,000)
//   36  colour count C (16 bits, 10 to 256)
//   38  compression (16 bits): 1 = the image codec, 0 = raw
//   40  C colour entries of blue, green, red, 0
//   then, compressed: the data's length L (32 bits) and L bytes; raw: the
//   pixels as they stand. The pixels are all pictures in picture order,
//   each width x height bytes from the bottom row up.
//
// Files this system writes have 224 colours (the standard palette) and are
// compressed, so their data's length is at 936 and the data at 940.
#pragma once

#include "board/sprite.h"

namespace board {

// Reads a look at the read file's position: a new data block (count 1).
// A file that fails the header's checks, or whose data cannot be all there,
// gives the default look (with a reference taken), with the read position
// back where it was and the file error flag set.
values::SpriteData* sprite_file_load();

// Writes the look with one write of the whole file.
void sprite_file_save(const values::SpriteData& data);

// The identifier sprite_file: the command writes the sprite parameter's
// look, the sprite function reads one.
void register_sprite_file_translations();

}  // namespace board
