// Map: a grid of cells, each an icon and a 32-bit parameter word. Map 0 of
// the map buffer is the board. A Map value is a handle to a reference-counted
// block that holds its cells after the header.
#pragma once

#include <cstdint>

#include "board/icon.h"
#include "values/value_buffer.h"

struct MapCell {
  Icon icon;
  uint32_t param;  // value 1, 2, 3 and five flags
};

struct MapBlock {
  int32_t refs;
  int32_t width;     // cells, at least 1
  int32_t height;    // cells, at least 1
  MapCell cells[1];  // width x height, row by row from the bottom row

  MapCell& cell(int32_t x, int32_t y) { return cells[x + y * width]; }

  static MapBlock* empty_block();
  static void free_block(MapBlock* block);
};

using Map = MapBlock*;

template <>
struct ValueTraits<Map> : HandleTraits<MapBlock> {};

// A new map (count 1) whose cells all show icon (taking one reference per
// cell) with parameter 0. Width and height below 1 are taken as 1.
Map map_new(int32_t width, int32_t height, Icon icon);
