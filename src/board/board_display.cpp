// The board on the screen: the zoom and its scaling tables, sending the
// update rectangle, the bands around the board, the size snapping.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/board.h"
#include "board/board_parts.h"
#include "core/memory.h"

namespace board {

namespace {

// Null until board_set_screen() is called. Only the pointer is kept, so the sink must stay alive
// while it is set. Without a sink nothing is drawn, but updates are still cleared and marked.
const ScreenSink* g_screen = nullptr;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t round_int(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The old entries are not carried over, so the caller has to fill all n of them.
template <typename T>
void replace_table(T*& table, int32_t n) {
  core::mem_free(table);
  table = core::mem_allocate_array<T>(n);
}

// Display x (or y) of the widened update rectangle's start and end.
int32_t display_start(int32_t start, const int32_t* to_display) {
  return start == 0 ? 0 : to_display[start - 1];
}
int32_t display_end(int32_t end, int32_t board_size, int32_t display_size,
                    const int32_t* to_display) {
  // The end is exclusive, so entry end + 1 is where the display of the one extra board pixel
  // stops. With a board size of 100, end 98 reads the last entry, 99; end 99 would read past the
  // table and gives the display size instead.
  return end >= board_size - 1 ? display_size : to_display[end + 1];
}

// Room for the row starts of a rectangle of n rows.
const uint8_t** send_rows(int32_t n) {
  Board& b = g_board;
  // The array only grows, and growing drops its contents. The pointer returned holds until a
  // larger request or release_scaling().
  if (n > b.send_rows_capacity) {
    core::mem_free(b.send_rows);
    b.send_rows = core::mem_allocate_array<const uint8_t*>(n);
    b.send_rows_capacity = n;
  }
  return b.send_rows;
}

}  // namespace

void rebuild_scaling() {
  Board& b = g_board;
  b.scaling = b.display_width != b.width || b.display_height != b.height;
  // Tables from an earlier zoom stay allocated here; they are not read while scaling is off.
  if (!b.scaling) return;
  const double zoom = b.zoom;
  replace_table(b.board_to_display_x, b.width);
  replace_table(b.board_to_display_y, b.height);
  replace_table(b.display_to_board_x, b.display_width);
  replace_table(b.display_row, b.display_height);
  // Rounding can reach the display size, hence the clamp: at zoom 0.5 a board of 640 is 320 wide
  // on the display, and x = 639 gives 319.5, rounded to 320 and cut to 319.
  for (int32_t x = 0; x < b.width; ++x)
    b.board_to_display_x[x] = std::min(round_int(x * zoom), b.display_width - 1);
  for (int32_t y = 0; y < b.height; ++y)
    b.board_to_display_y[y] = std::min(round_int(y * zoom), b.display_height - 1);
  for (int32_t x = 0; x < b.display_width; ++x)
    b.display_to_board_x[x] = std::min(round_int(x / zoom), b.width - 1);
  // Display rows count from the top, layer rows from the bottom, so the row is flipped and kept as
  // an offset into the layer. With height 320 and zoom 0.5, display row 0 gives layer row 319, and
  // display row 159 gives 320 - 318 - 1 = 1.
  for (int32_t y = 0; y < b.display_height; ++y)
    b.display_row[y] =
        std::ptrdiff_t{b.height - std::min(round_int(y / zoom), b.height - 1) - 1} * b.width;
}

void release_scaling() {
  Board& b = g_board;
  core::mem_free(b.board_to_display_x);
  core::mem_free(b.board_to_display_y);
  core::mem_free(b.display_to_board_x);
  core::mem_free(b.display_row);
  core::mem_free(b.send_rows);
  // The capacity goes to 0 together with the pointer; otherwise send_rows() would hand out the
  // null pointer as if it had room.
  b.send_rows = nullptr;
  b.send_rows_capacity = 0;
  b.board_to_display_x = b.board_to_display_y = b.display_to_board_x = nullptr;
  b.display_row = nullptr;
}

void board_set_screen(const ScreenSink* sink) { g_screen = sink; }

void board_send_update() {
  Board& b = g_board;
  const UpdateRect u = b.update;
  // Cleared before the checks, so an update that meets no sink or no prepared board is dropped,
  // not kept for later.
  board_clear_update();
  if (u.empty() || !g_screen || !b.prepared) return;
  if (!b.scaling) {
    const int32_t rows = u.bottom - u.top;
    const uint8_t** row = send_rows(rows);
    // The rectangle counts rows from the top: with height 320 and top 32 the first row sent is
    // layer row 287. Here the pointers already include the left edge.
    for (int32_t r = 0; r < rows; ++r)
      row[r] = b.composite + std::ptrdiff_t{b.height - 1 - u.top - r} * b.width + u.left;
    g_screen->draw(b.offset_x + u.left, b.offset_y + u.top, u.right - u.left, rows, row, nullptr);
    return;
  }
  // One board pixel more at each side, so that rounding at the edges of
  // the scaled rectangle leaves no stale display pixel.
  const int32_t left = display_start(u.left, b.board_to_display_x);
  const int32_t right = display_end(u.right, b.width, b.display_width, b.board_to_display_x);
  const int32_t top = display_start(u.top, b.board_to_display_y);
  const int32_t bottom = display_end(u.bottom, b.height, b.display_height, b.board_to_display_y);
  // Display rows that show the same board row are the same pointer.
  const uint8_t** row = send_rows(bottom - top);
  for (int32_t y = top; y < bottom; ++y) row[y - top] = b.composite + b.display_row[y];
  // The rows start at board column 0, because the column table holds whole-board columns. The
  // table is advanced by left so that its first entry belongs to the first column drawn.
  g_screen->draw(b.offset_x + left, b.offset_y + top, right - left, bottom - top, row,
                 b.display_to_board_x + left);
}

void board_fit_area(int32_t area_width, int32_t area_height, bool full_screen) {
  Board& b = g_board;
  if (!b.prepared) return;
  // The 4 pixels of slack let a board slightly larger than the area keep its zoom: 640 in an area
  // of 637 gives 641 / 640, which the next step rounds down to 1. The offset is then negative,
  // (637 - 640) / 2 = -1.
  double zoom = std::min((area_width + 4.0) / b.width, (area_height + 4.0) / b.height);
  const double steps = full_screen ? 4.0 : 32.0;
  // Rounds down to a quarter or a 32nd. The lower limit, at which a cell is one display pixel,
  // also keeps the zoom above zero for the divisions in rebuild_scaling().
  zoom = std::max(std::floor(zoom * steps) / steps, 1.0 / 32.0);
  const int32_t display_width = round_int(b.width * zoom);
  const int32_t display_height = round_int(b.height * zoom);
  // Stored before rebuild_scaling(), which reads it. The offsets change even when the display
  // size, and with it the tables, stays the same.
  b.zoom = zoom;
  b.offset_x = (area_width - display_width) / 2;
  b.offset_y = (area_height - display_height) / 2;
  if (display_width != b.display_width || display_height != b.display_height) {
    b.display_width = display_width;
    b.display_height = display_height;
    rebuild_scaling();
  }
}

void board_paint(int32_t client_width, int32_t area_height, uint32_t colour, bool whole_client) {
  const Board& b = g_board;
  if (g_screen) {
    if (whole_client) {
      g_screen->fill(0, 0, client_width, area_height, colour);
    } else {
      // The side bands start at row 0 and overlap the top band, which has the same colour. A board
      // larger than the area has no positive offset and gets no band on that side.
      const int32_t board_bottom = b.offset_y + b.display_height;
      const int32_t board_right = b.offset_x + b.display_width;
      if (b.offset_y > 0) g_screen->fill(0, 0, client_width, b.offset_y, colour);
      if (area_height > board_bottom)
        g_screen->fill(0, board_bottom, client_width, area_height - board_bottom, colour);
      if (b.offset_x > 0) g_screen->fill(0, 0, b.offset_x, board_bottom, colour);
      if (client_width > board_right)
        g_screen->fill(board_right, 0, client_width - board_right, board_bottom, colour);
    }
  }
  board_update_all();
}

OuterRect board_snap_sizing(OuterRect proposed, int32_t edge, int32_t frame_width,
                            int32_t frame_height, int32_t status_height, bool full_screen) {
  const Board& b = g_board;
  if (!b.prepared) return proposed;
  const int32_t width = proposed.right - proposed.left - frame_width;
  const int32_t height = proposed.bottom - proposed.top - frame_height - status_height;
  const double steps = full_screen ? 4.0 : 32.0;
  double zoom = (static_cast<double>(height) / b.height + static_cast<double>(width) / b.width) / 2;
  // Rounds the mean of both ratios to the nearest step, where board_fit_area() rounds down. A 640
  // x 480 board in a 650 x 490 client gives about 1.018, so 33 / 32, and a target of 660 x 495.
  zoom = std::max(std::nearbyint(zoom * steps) / steps, 1.0 / 32.0);
  // The 0.01 keeps a product that lands just below a whole number from being truncated to one
  // pixel less.
  const int32_t target_width = static_cast<int32_t>(zoom * b.width + 0.01);
  const int32_t target_height = static_cast<int32_t>(zoom * b.height + 0.01);
  const int32_t grow_x = target_width - width, grow_y = target_height - height;
  // The correction goes to one side only and the opposite side stays put: right for edges 2, 5, 6
  // and 8, left for 1, 3, 4 and 7.
  if (grow_x != 0 && edge >= 1 && edge <= 8) {
    if (edge == 2 || edge == 5 || edge == 6 || edge == 8)
      proposed.right += grow_x;
    else
      proposed.left -= grow_x;
  }
  if (grow_y != 0) {
    if (edge == 2 || edge == 6 || edge == 7 || edge == 8)
      proposed.bottom += grow_y;
    else
      proposed.top -= grow_y;
  }
  return proposed;
}

BoardPoint board_client_to_cells(int32_t client_x, int32_t client_y) {
  const Board& b = g_board;
  // The result is in fractions of a cell, with y turned upwards; the - 1 makes the board's lowest
  // display row 0. Points outside the board are not clamped. With offset 10 and zoom 0.5, client x
  // 26 gives 16 / 0.5 / 32 = 1.
  return {(client_x - b.offset_x) / b.zoom / kCellPixels,
          (b.offset_y + b.display_height - client_y - 1) / b.zoom / kCellPixels};
}

}  // namespace board
