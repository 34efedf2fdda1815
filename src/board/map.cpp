/*
 * Creates, fills, reads and copies maps, and turns a walker's position and direction into board
 * cells. Each cell holds one reference to its icon, so icon writes go through fill_cells or
 * put_cell, which keep the counts balanced. The single-cell setters write straight into the block
 * they are given, while map_copy_block makes its result unique first. The walker functions share
 * the board, map 0 of g_maps, and build on each other: position, then direction step, then a
 * second bounds check.
 */
#include "board/map.h"

#include <algorithm>

#include "board/sprite.h"
#include "core/memory.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "values/globals.h"

using namespace values;
using namespace engine;

namespace board {

namespace {

// Every cell of the block shows icon with parameter 0; the cells' previous
// icons are released when `release_old`.
void fill_cells(Map map, Icon icon, bool release_old) {
  for (std::ptrdiff_t i = 0; i < map->cell_count(); ++i) {
    // Retained before the old icon is released: if both are the same icon, releasing first could
    // drop its last reference.
    ValueTraits<Icon>::retain(icon);
    if (release_old) ValueTraits<Icon>::release(map->cells[i].icon);
    map->cells[i] = {icon, 0};
  }
}

void put_cell(MapCell& cell, const MapCell& from) {
  ValueTraits<Icon>::retain(from.icon);
  ValueTraits<Icon>::release(cell.icon);
  cell = from;
}

// Moves a start position that lies before 0 to 0, moving the other
// rectangle's start and shortening the length by as much.
void clip_start(int64_t& start, int64_t& other_start, int64_t& length) {
  if (start >= 0) return;
  // With start -2, other_start 5 and length 10, this gives 7, 8 and 0: the two cells before the
  // edge are skipped on both sides.
  other_start -= start;
  length += start;
  start = 0;
}

}  // namespace

Map map_new(int32_t width, int32_t height, Icon icon) {
  Map map = map_allocate(width, height);
  fill_cells(map, icon, false);
  return map;
}

Map map_create(int32_t width, int32_t height) {
  return map_new(width, height, IconBlock::empty_block());
}

void map_fill_with_first_icon(Map map) { fill_cells(map, g_icons.get(0), true); }

void map_recreate(Map& map, int32_t width, int32_t height) {
  ValueTraits<Map>::release(map);
  map = map_create(width, height);
}

void map_new_board_sized(Map& map, int32_t width, int32_t height) {
  const Map board = g_maps.get(0);
  // Both sizes are read before map_recreate releases the old block, so map may share the board's
  // block.
  map_recreate(map, width < 1 ? board->width : width, height < 1 ? board->height : height);
  map_fill_with_first_icon(map);
}

Icon map_cell_icon(Map map, int32_t x, int32_t y) {
  return map->contains(x, y) ? map->cell(x, y).icon : IconBlock::empty_block();
}

uint32_t map_cell_word(Map map, int32_t x, int32_t y) {
  return map->contains(x, y) ? map->cell(x, y).param : 0;
}

void map_set_cell_icon(Map map, int32_t x, int32_t y, Icon icon) {
  if (!map->contains(x, y)) return;
  MapCell& cell = map->cell(x, y);
  put_cell(cell, {icon, cell.param});
}

void map_set_cell_word(Map map, int32_t x, int32_t y, uint32_t word) {
  if (map->contains(x, y)) map->cell(x, y).param = word;
}

void map_copy_block(Map& result, int32_t x_, int32_t y_, Map source, int32_t sx_, int32_t sy_,
                    int32_t w_, int32_t h_) {
  // 64 bits, so that moving a start never overflows.
  int64_t x = x_, y = y_, sx = sx_, sy = sy_, w = w_, h = h_;
  const int64_t width = result->width, height = result->height;
  if (x >= width || y >= height) return;
  clip_start(x, sx, w);
  w = std::min(w, width - x);
  clip_start(y, sy, h);
  h = std::min(h, height - y);
  if (sx >= source->width || sy >= source->height) return;
  // Moving sx up to 0 keeps x + w unchanged, so the earlier clip to the result still holds. In a
  // result 10 wide, x 8, sx -1 and w 2 become 9, 0 and 1.
  clip_start(sx, x, w);
  w = std::min(w, source->width - sx);
  clip_start(sy, y, h);
  h = std::min(h, source->height - sy);
  if (w <= 0 || h <= 0 || x >= width || y >= height) return;
  // The source keeps its own reference while it is read, so a copy within
  // one block first makes result a block of its own.
  ValueTraits<Map>::retain(source);
  // Placed after the early returns, so a copy clipped to nothing leaves result's block shared and
  // unwritten.
  map_make_unique(result);
  for (int64_t row = 0; row < h; ++row) {
    for (int64_t col = 0; col < w; ++col) {
      put_cell(result->cell(static_cast<int32_t>(x + col), static_cast<int32_t>(y + row)),
               source->cell(static_cast<int32_t>(sx + col), static_cast<int32_t>(sy + row)));
    }
  }
  ValueTraits<Map>::release(source);
}

MapPosition map_direction_step(int32_t direction, int32_t directions) {
  if (directions < 1) return {0, 0};
  const int64_t scaled = int64_t{direction} * 16;
  // Floor division, so that a negative direction falls outside the sectors.
  int64_t d = scaled / directions;
  // Direction -1 of 32 gives -16 / 32, which truncates to 0 and would count as east; the decrement
  // makes it -1, which yields no step.
  if (scaled % directions != 0 && scaled < 0) --d;
  constexpr MapPosition kSteps[16] = {{1, 0},  {1, 1},  {1, 1},  {1, 1},   {0, 1},   {-1, 1},
                                      {-1, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {-1, -1}, {-1, -1},
                                      {0, -1}, {1, -1}, {1, -1}, {1, -1}};
  if (d < 0 || d > 15) return {0, 0};
  return kSteps[d];
}

bool map_walker_cell(const Sprite& walker, MapPosition& cell) {
  cell = {round_to_int(walker.target_x), round_to_int(walker.target_y)};
  return g_maps.get(0)->contains(cell.x, cell.y);
}

bool map_walker_front_cell(const Sprite& walker, MapPosition& cell) {
  // On failure cell still holds a position off the board, so callers must test the result before
  // using it.
  if (!map_walker_cell(walker, cell)) return false;
  const MapPosition step = map_direction_step(walker.direction, walker.data->directions);
  cell.x += step.x;
  cell.y += step.y;
  return g_maps.get(0)->contains(cell.x, cell.y);
}

}  // namespace board
