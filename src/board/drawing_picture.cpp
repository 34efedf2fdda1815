// Drawing a block of a picture onto the canvas.
#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "board/drawing.h"
#include "board/palette.h"

using namespace values;

namespace board {

namespace {

// The picture's opacity state, classified on the first use after a change of
// its pixels as the board classifies icons and sprites.
int32_t picture_opacity(Picture picture) {
  picture_ensure_plain(picture);
  if (picture->state > kStateTransparent)
    picture->state = board_classify(picture->pixels, picture->pixel_count());
  return picture->state;
}

// Cuts a block [start, start + size) of an axis to the picture's length.
void clamp_block(int64_t& start, int64_t& size, int64_t length) {
  start = std::clamp<int64_t>(start, 0, length);
  size = std::min(size, length - start);
}

// Cuts the destination [position, position + size) to the canvas's length; the
// part cut off before 0 skips as much of the block.
void clip_destination(int64_t& position, int64_t& start, int64_t& size, int64_t length) {
  if (position < 0) {
    start -= position;
    size += position;
    position = 0;
  }
  size = std::min(size, length - position);
}

}  // namespace

void draw_picture_block(const Canvas& canvas, Picture picture, int32_t x, int32_t y,
                        int32_t block_x, int32_t block_y, int32_t block_width,
                        int32_t block_height) {
  int64_t bx = block_x, by = block_y, bw = block_width, bh = block_height;
  clamp_block(bx, bw, picture->width);
  clamp_block(by, bh, picture->height);
  if (bw <= 0 || bh <= 0) return;
  int64_t dx = x, dy = y;
  clip_destination(dx, bx, bw, canvas.width);
  clip_destination(dy, by, bh, canvas.height);
  if (bw <= 0 || bh <= 0) return;
  const int32_t state = picture_opacity(picture);
  for (int64_t r = 0; r < bh && state != kStateTransparent; ++r) {
    const uint8_t* from = picture->row(static_cast<int32_t>(by + r)) + bx;
    uint8_t* to = canvas.row(dy + r) + dx;
    if (state == kStateOpaque) {
      std::memcpy(to, from, static_cast<size_t>(bw));
      continue;
    }
    for (int64_t c = 0; c < bw; ++c) {
      if (from[c] == kPaletteTransparent) continue;
      to[c] = from[c] == kPaletteShadow ? kShadowTable[to[c]] : from[c];
    }
  }
  mark_box(canvas, dx, dy, dx + bw - 1, dy + bh - 1);
}

}  // namespace board
