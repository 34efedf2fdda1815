// The board display: the board map's icons over the background layer, with
// the sprites composited over or under them, all in 8-bit palette indices,
// and the bookkeeping that keeps each redraw proportional to what changed.
//
// Board pixels have x from the left and y from the bottom: row 0 of every
// layer is the bottom row, as in pictures and maps. The update rectangle and
// everything on the screen side count rows from the top.
//
// Layers (board width x board height bytes each):
// - background: what the drawing commands paint. Black (223) whenever the
//   board's size in pixels changes, written at its first use
//   (board_background), so that a board nothing is drawn on costs no pass
//   over it and no page of memory. Drawing code writes here and then marks
//   the cells it touched with board_mark_rect_dirty().
// - composite: background, icons and sprites together; the source of every
//   screen update. Never cleared: only dirty cells are composed again, and
//   every cell is composed before it is first sent.
// - scratch: working buffer of the text command.
//
// A redraw composes the dirty cells, then sends the update rectangle to the
// screen through the screen sink (below), scaled to the zoom; the main
// window's part of it (ui/board_window.h) decides when.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/value_buffer.h"

namespace values {
struct Sprite;
}  // namespace values

namespace board {

constexpr int32_t kCellPixels = 32;

// The sprite clip rectangle's sides reach at most this far from 0.
constexpr int32_t kClipLimit = 32000000;

// The part of the composite layer to send: board pixels, rows from the top,
// right and bottom exclusive.
struct UpdateRect {
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;

  bool empty() const { return left >= right || top >= bottom; }
  friend bool operator==(const UpdateRect&, const UpdateRect&) = default;
};

// Where sprites may be drawn: board pixels, y from the bottom, right and top
// exclusive once clamped to the board.
struct ClipRect {
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = kClipLimit;
  int32_t top = kClipLimit;
};

// Where the display's pixels go: the main window's client area, or a test.
// Coordinates are client pixels, rows from the top.
struct ScreenSink {
  // width x height palette indices, row r from the top at rows[r]: column
  // i of the row is rows[r][columns[i]], or rows[r][i] when columns is null
  // (the board at zoom 1), so that a zoomed board is scaled as the screen
  // converts it, through no bitmap of its own. A row that repeats the one
  // before it (a zoom above 1) is the same pointer, so the screen may copy
  // what it made of that row.
  void (*draw)(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* const* rows,
               const int32_t* columns);
  // A rectangle of the window's background colour (a colour reference
  // 0x00BBGGRR).
  void (*fill)(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
};

// The sprites to draw in the current redraw, highest level first and, within
// a level, from low y to high y; drawn from the end.
struct DrawQueue {
  values::ValueBuffer<int32_t> level;
  values::ValueBuffer<int32_t> y;
  values::ValueBuffer<int32_t> number;
};

struct Board {
  // Geometry of the board map.
  int32_t cells_across = 0;
  int32_t cells_up = 0;
  int32_t width = 0;  // pixels; also the row stride of the layers
  int32_t height = 0;

  // Layers and one dirty flag per cell (1 = compose again), allocated for
  // `capacity` pixels and grown only when the board needs more.
  uint8_t* background = nullptr;
  uint8_t* composite = nullptr;
  uint8_t* scratch = nullptr;
  uint8_t* dirty = nullptr;
  std::ptrdiff_t capacity = 0;
  // The background is all black but not written yet (board_background).
  bool background_unwritten = false;
  // Some cell may be dirty: set by every marking, cleared by the composition
  // that handled them all, so that a redraw with nothing to do scans nothing.
  bool dirty_marked = false;

  UpdateRect update = {0, 0, 0, 0};
  ClipRect clip;
  DrawQueue queue;

  // Display. zoom is a multiple of 1/32 in a window, of 1/4 in full-screen
  // mode, at least 1/32. The offset is the displayed board's top-left corner
  // in the board area, negative by up to 2 pixels when the board is cut.
  double zoom = 1.0;
  int32_t display_width = 1;
  int32_t display_height = 1;
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  bool scaling = false;  // display size differs from the board size

  // Scaling tables (display rows from the top).
  int32_t* board_to_display_x = nullptr;  // board x -> display x
  int32_t* board_to_display_y = nullptr;  // board row from the top -> display y
  int32_t* display_to_board_x = nullptr;  // display x -> board x
  std::ptrdiff_t* display_row = nullptr;  // display row -> offset of its composite row
  // Where each row of the rectangle being sent starts.
  const uint8_t** send_rows = nullptr;
  int32_t send_rows_capacity = 0;
  int32_t table_board_width = 0;  // sizes the tables were allocated for
  int32_t table_board_height = 0;
  int32_t table_display_width = 0;
  int32_t table_display_height = 0;

  bool prepared = false;  // the layers exist
};

extern Board g_board;

// ---- Preparing and marking ------------------------------------------------

// Reads the board map's size; grows the layers when it needs more pixels;
// when the size in pixels changed, makes the background black and
// rebuilds the scaling tables; sets the offset to (0, 0) and marks every
// cell dirty. At the start of the run and whenever the board map is
// replaced.
void board_prepare();

// Releases the layers and tables and returns to the state before the first
// preparation (tests, and the end of a run in tests).
void board_release();

// The background layer, written black first when the board's preparation
// left it unwritten; null before the first preparation.
uint8_t* board_background();

void board_mark_all_dirty();

// Board pixels, inclusive corners, y from the bottom: each coordinate is
// divided by 32 (towards zero) and clamped to the board.
void board_mark_rect_dirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// One cell; outside the board nothing happens.
void board_mark_cell_dirty(int32_t x, int32_t y);

inline bool board_cell_dirty(int32_t x, int32_t y) {
  const Board& b = g_board;
  return static_cast<uint32_t>(x) < static_cast<uint32_t>(b.cells_across) &&
         static_cast<uint32_t>(y) < static_cast<uint32_t>(b.cells_up) &&
         b.dirty[x + std::ptrdiff_t{y} * b.cells_across] != 0;
}

// The empty update rectangle of the current board: left = width, top =
// height, right = bottom = 0.
void board_clear_update();
// Makes the whole board the update rectangle.
void board_update_all();
// Grows the update rectangle by a block (rows from the top).
void board_grow_update(int32_t left, int32_t right, int32_t top, int32_t bottom);

// ---- Opacity ------------------------------------------------------------------

// The opacity state of pixels: 2 when every pixel is 0 (transparent), 1 when
// some pixel is 0 or 1 (shadow) and some is not 0, otherwise 0 (opaque).
int32_t board_classify(const uint8_t* pixels, std::ptrdiff_t count);

// ---- The draw queue --------------------------------------------------------------

// Inserts sprite `number` unless it is queued already, and sets its flag.
void board_queue_sprite(int32_t number);

// ---- Redraw -------------------------------------------------------------------------------

// Composes the dirty cells and the queued sprites into the composite layer,
// growing the update rectangle.
void board_compose();

// Sends the update rectangle to the screen sink at the zoom and empties it.
void board_send_update();

// ---- Display --------------------------------------------------------------------------------

// The screen sink the board sends to; null sends nothing.
void board_set_screen(const ScreenSink* sink);

// Fits the board into a board area of the given size: the zoom (floored to
// 1/32, or to 1/4 in full-screen mode, at least 1/32), the display size, the
// offset, the scaling tables. The 4 extra pixels let a board area up to 4
// pixels smaller than the board keep zoom 1 (cutting up to 2 pixels at each
// side).
void board_fit_area(int32_t area_width, int32_t area_height, bool full_screen);

// Paints the bands of the client area around the displayed board in the
// colour given (whole_client: the whole client area instead, in dialog
// mode), then makes the whole board the update rectangle; the caller
// redraws.
void board_paint(int32_t client_width, int32_t area_height, uint32_t colour, bool whole_client);

// Size snapping while the user drags an edge. The proposed client size of a
// proposed outer rectangle gives a zoom on steps of 1/32 (1/4 in full-screen
// mode) and the client size that zoom shows; the dragged edge (1 left, 2
// right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left, 8 bottom
// right) says which sides move to reach it.
struct OuterRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  friend bool operator==(const OuterRect&, const OuterRect&) = default;
};
// frame_width, frame_height: outer size less client size; status_height:
// the status bar's height when it is visible, else 0.
OuterRect board_snap_sizing(OuterRect proposed, int32_t edge, int32_t frame_width,
                            int32_t frame_height, int32_t status_height, bool full_screen);

// Converts a client-area position in pixels (x from the left, y from the
// top) into board units: cells from the board's left and bottom edges, as
// the zoom and the board offset place the board. For the input handling.
struct BoardPoint {
  double x;
  double y;
};
BoardPoint board_client_to_cells(int32_t client_x, int32_t client_y);

}  // namespace board
