// Map: a grid of cells, each an icon and a 32-bit parameter word. Map 0 of
// the map buffer is the board. A Map value is a handle to a reference-counted
// block that holds its cells after the header, shared by copying and written
// only when unique.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/icon.h"

namespace board {

// ---- Parameter words -------------------------------------------------------

// A field of the parameter word: three numbers and five one-bit flags.
struct MapField {
  int32_t shift;
  uint32_t mask;
};

constexpr MapField kMapValue1 = {0, 0x3FF};
constexpr MapField kMapValue2 = {10, 0xFFC00};
constexpr MapField kMapValue3 = {20, 0x7F00000};
constexpr MapField kMapFlags[5] = {
    {27, 0x8000000}, {28, 0x10000000}, {29, 0x20000000}, {30, 0x40000000}, {31, 0x80000000}};

constexpr uint32_t map_field(uint32_t word, MapField field) {
  return (word & field.mask) >> field.shift;
}

// The word with the field replaced by the bits of n that fit it (1024 in
// value 1 stores 0, -1 stores 1023).
constexpr uint32_t map_with_field(uint32_t word, MapField field, int32_t n) {
  return (word & ~field.mask) | ((static_cast<uint32_t>(n) << field.shift) & field.mask);
}

// ---- Blocks ------------------------------------------------------------------

// A new map (count 1) whose cells all show icon (taking one reference per
// cell) with parameter 0. Width and height below 1 are taken as 1.
values::Map map_new(int32_t width, int32_t height, values::Icon icon);

// A new map of the empty icon.
values::Map map_create(int32_t width, int32_t height);

// Every cell gets icon 0 of the icon buffer and parameter 0; the block is
// written in place.
void map_fill_with_first_icon(values::Map map);

// Releases the handle's block and gives it a new one of the empty icon.
void map_recreate(values::Map& map, int32_t width, int32_t height);

// The board map's size stands in for a width or height below 1; every cell
// then shows icon 0 with parameter 0.
void map_new_board_sized(values::Map& map, int32_t width, int32_t height);

// Cells; coordinates compare unsigned, so negative ones are outside. Outside
// the map reads give the empty icon (no new reference) and 0.
values::Icon map_cell_icon(values::Map map, int32_t x, int32_t y);
uint32_t map_cell_word(values::Map map, int32_t x, int32_t y);

// Writes into the block in place (the caller makes it unique when it must);
// outside the map nothing happens.
void map_set_cell_icon(values::Map map, int32_t x, int32_t y, values::Icon icon);
void map_set_cell_word(values::Map map, int32_t x, int32_t y, uint32_t word);

// Copies a rectangle of w x h cells from source at (sx, sy) into result
// at (x, y), where result starts as the destination map; clipped to both
// maps, and result made unique before it is written. Source may be the
// destination block itself.
constexpr int32_t kMapWholeSize = 2000000;
void map_copy_block(values::Map& result, int32_t x, int32_t y, values::Map source, int32_t sx,
                    int32_t sy, int32_t w, int32_t h);

// ---- Walker cells ---------------------------------------------------------

struct MapPosition {
  int32_t x, y;
};

// The board cell a walker stands on: its target position rounded to the
// nearest integers (ties to even). False when that is off the board map.
bool map_walker_cell(const values::Sprite& walker, MapPosition& cell);

// The cell in front of a walker: its own cell moved one step in the
// direction of its sector of 22.5 degrees. False when either is off the
// board map.
bool map_walker_front_cell(const values::Sprite& walker, MapPosition& cell);

// The step for a direction of `direction` out of `directions`, counted
// counter-clockwise from east; (0, 0) for a direction outside the sixteen
// sectors.
MapPosition map_direction_step(int32_t direction, int32_t directions);

}  // namespace board
