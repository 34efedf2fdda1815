#include "board/board.h"

#include <algorithm>
#include <cstring>

#include "board/board_parts.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/palette.h"
#include "board/sprite.h"
#include "core/memory.h"
#include "values/globals.h"

using namespace values;

namespace board {

Board g_board;

namespace {

void free_layers(Board& b) {
  core::mem_free(b.background);
  core::mem_free(b.composite);
  core::mem_free(b.scratch);
  core::mem_free(b.dirty);
  b.background = b.composite = b.scratch = b.dirty = nullptr;
  b.capacity = 0;
}

}  // namespace

void board_prepare() {
  Board& b = g_board;
  Map map = g_maps.get(0);
  const int32_t old_width = b.width, old_height = b.height;
  b.cells_across = map->width;
  b.cells_up = map->height;
  // A map of any size gets layers; sizes whose pixels do not fit 32 bits
  // are cut to the largest that do (the allocator ends the run long before
  // such layers could be filled).
  const int32_t max_cells = INT32_MAX / kCellPixels;
  b.cells_across = std::min(b.cells_across, max_cells);
  b.cells_up = std::min(b.cells_up, max_cells);
  b.width = b.cells_across * kCellPixels;
  b.height = b.cells_up * kCellPixels;
  const std::ptrdiff_t pixels = std::ptrdiff_t{b.width} * b.height;
  if (pixels > b.capacity) {
    free_layers(b);
    b.background = static_cast<uint8_t*>(core::mem_allocate(pixels));
    b.composite = static_cast<uint8_t*>(core::mem_allocate(pixels));
    b.scratch = static_cast<uint8_t*>(core::mem_allocate(pixels));
    b.dirty = static_cast<uint8_t*>(core::mem_allocate(pixels / (kCellPixels * kCellPixels)));
    // The composite is left as it comes: every cell is marked below, and
    // the redraw composes the marked cells before it sends any of them, so
    // each of its pixels is written before it is read (and a run that
    // never shows the board never touches it).
    b.capacity = pixels;
  }
  if (!b.prepared || b.width != old_width || b.height != old_height) {
    b.background_unwritten = true;
    rebuild_scaling();
  }
  b.prepared = true;
  b.offset_x = 0;
  b.offset_y = 0;
  board_clear_update();
  board_mark_all_dirty();
}

void board_release() {
  Board& b = g_board;
  free_layers(b);
  release_scaling();
  release_compose_work();
  b.queue.level.destroy();
  b.queue.y.destroy();
  b.queue.number.destroy();
  b = Board{};
}

uint8_t* board_background() {
  Board& b = g_board;
  if (b.background_unwritten) {
    std::memset(b.background, kPaletteBlack, std::ptrdiff_t{b.width} * b.height);
    b.background_unwritten = false;
  }
  return b.background;
}

void board_mark_all_dirty() {
  Board& b = g_board;
  if (!b.dirty) return;
  std::memset(b.dirty, 1, std::ptrdiff_t{b.cells_across} * b.cells_up);
  b.dirty_marked = true;
}

void board_mark_rect_dirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Board& b = g_board;
  if (!b.dirty) return;
  auto clamp = [](int32_t v, int32_t cells) { return std::clamp(v / kCellPixels, 0, cells - 1); };
  int32_t c0 = clamp(x0, b.cells_across), c1 = clamp(x1, b.cells_across);
  int32_t r0 = clamp(y0, b.cells_up), r1 = clamp(y1, b.cells_up);
  for (int32_t r = r0; r <= r1; ++r)
    std::memset(b.dirty + std::ptrdiff_t{r} * b.cells_across + c0, 1, c1 - c0 + 1);
  b.dirty_marked = true;
}

void board_mark_cell_dirty(int32_t x, int32_t y) {
  Board& b = g_board;
  if (!b.dirty || static_cast<uint32_t>(x) >= static_cast<uint32_t>(b.cells_across) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(b.cells_up))
    return;
  b.dirty[x + std::ptrdiff_t{y} * b.cells_across] = 1;
  b.dirty_marked = true;
}

void board_clear_update() {
  Board& b = g_board;
  b.update = {b.width, 0, b.height, 0};
}

void board_update_all() {
  Board& b = g_board;
  b.update = {0, b.width, 0, b.height};
}

void board_grow_update(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  UpdateRect& u = g_board.update;
  u.left = std::min(u.left, left);
  u.right = std::max(u.right, right);
  u.top = std::min(u.top, top);
  u.bottom = std::max(u.bottom, bottom);
}

int32_t board_classify(const uint8_t* pixels, std::ptrdiff_t count) {
  bool see_through = false, not_transparent = false;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const uint8_t v = pixels[i];
    see_through |= v <= kPaletteShadow;
    not_transparent |= v != kPaletteTransparent;
    if (see_through && not_transparent) return kStateMixed;
  }
  return not_transparent ? kStateOpaque : kStateTransparent;
}

void board_queue_sprite(int32_t number) {
  if (static_cast<uint32_t>(number) >= static_cast<uint32_t>(g_sprites.count)) return;
  Sprite& sprite = g_sprites[number];
  if (sprite.queued) return;
  sprite.queued = true;
  DrawQueue& q = g_board.queue;
  const int32_t level = sprite.data->level;
  // Past every entry of a lower level, or of the same level higher on the
  // board; after the first one not passed.
  int32_t at = q.number.count;
  while (at > 0 &&
         (q.level[at - 1] < level || (q.level[at - 1] == level && q.y[at - 1] > sprite.y)))
    --at;
  q.level.insert_at(at, level);
  q.y.insert_at(at, sprite.y);
  q.number.insert_at(at, number);
}

}  // namespace board
