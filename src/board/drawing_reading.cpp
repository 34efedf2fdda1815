// Icons, pictures and colours read from the canvas, and pictures of the
// screen written to it.
#include <algorithm>
#include <cstring>

#include "board/drawing.h"
#include "board/palette.h"

using namespace values;

namespace board {

namespace {

// The part [start, end) of an axis of the block [position, position + size)
// that lies on the canvas's [0, length).
void on_canvas(int64_t position, int64_t size, int64_t length, int64_t& start, int64_t& end) {
  // Sums in 64 bits, so a position near the 32-bit limit cannot overflow. A block wholly off the
  // canvas gives start >= end, which callers must test.
  start = std::max<int64_t>(position, 0);
  end = std::min<int64_t>(position + size, length);
}

// A width or height that asks for the whole canvas, and the largest one
// made otherwise.
constexpr int32_t kWholeCanvas = 99999;

int32_t block_size(int32_t size, int32_t canvas_size) {
  // Exactly 99999 still counts as an ordinary size and is capped; zero and negative sizes pass
  // through for the caller to reject.
  if (size > kWholeCanvas) return canvas_size;
  return std::min(size, kPictureMaxSize);
}

}  // namespace

Icon icon_from_canvas(const Canvas& canvas, int32_t x, int32_t y) {
  int64_t x0, x1, y0, y1;
  on_canvas(x, kIconSize, canvas.width, x0, x1);
  on_canvas(y, kIconSize, canvas.height, y0, y1);
  const Icon empty = IconBlock::empty_block();
  if (x0 >= x1 || y0 >= y1) {
    // The shared empty block is retained because the caller receives a reference to it.
    ValueTraits<Icon>::retain(empty);
    return empty;
  }
  Icon icon = icon_new();  // all transparent
  const int64_t columns = x1 - x0, rows = y1 - y0;
  // What remains of an icon cut by the canvas edge is centred, not kept at its offset: with 5
  // columns missing, 2 stay transparent before it and 3 after.
  const int64_t left = (kIconSize - columns) / 2, bottom = (kIconSize - rows) / 2;
  for (int64_t r = 0; r < rows; ++r)
    std::memcpy(icon->pixels + (bottom + r) * kIconSize + left, canvas.row(y0 + r) + x0,
                static_cast<size_t>(columns));
  return icon;
}

Picture picture_from_canvas(const Canvas& canvas, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
  width = block_size(width, canvas.width);
  height = block_size(height, canvas.height);
  if (width < 1 || height < 1) {
    Picture empty = PictureBlock::empty_block();
    ValueTraits<Picture>::retain(empty);
    return empty;
  }
  Picture picture = picture_create(width, height);
  // Parts of the block off the canvas stay black.
  std::memset(picture->pixels, kPaletteBlack, static_cast<size_t>(picture->pixel_count()));
  int64_t x0, x1, y0, y1;
  on_canvas(x, width, canvas.width, x0, x1);
  on_canvas(y, height, canvas.height, y0, y1);
  // Without the x0 < x1 test a negative width would become a huge size_t. With x = -10 and width
  // 50, canvas columns 0 to 39 land in picture columns 10 to 49.
  for (int64_t py = y0; py < y1 && x0 < x1; ++py)
    std::memcpy(picture->row(static_cast<int32_t>(py - y)) + (x0 - x), canvas.row(py) + x0,
                static_cast<size_t>(x1 - x0));
  return picture;
}

void draw_screen_picture(const Canvas& canvas, const uint32_t* colours, int32_t width,
                         int32_t height) {
  const int32_t columns = std::min(width, canvas.width), rows = std::min(height, canvas.height);
  const uint8_t* table = colour_table();
  for (int32_t r = 0; r < rows; ++r) {
    const uint32_t* from = colours + std::ptrdiff_t{r} * width;
    // The source's first row goes to the canvas's top row, which has the highest index; surplus
    // source rows are dropped from its end.
    uint8_t* to = canvas.row(canvas.height - 1 - r);
    for (int32_t c = 0; c < columns; ++c)
      to[c] = nearest_index_in(table, static_cast<uint8_t>(from[c] >> 16),
                               static_cast<uint8_t>(from[c] >> 8), static_cast<uint8_t>(from[c]));
  }
  mark_box(canvas, 0, 0, canvas.width - 1, canvas.height - 1);
}

int32_t canvas_colour(const Canvas& canvas, int32_t x, int32_t y) {
  // Points off the canvas give 0 before any pixel is read.
  if (!canvas.contains(x, y)) return 0;
  return index_to_colour_number(canvas.row(y)[x]);
}

}  // namespace board
