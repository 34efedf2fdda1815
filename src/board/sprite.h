// Sprites: the look of a sprite (SpriteData, shared and reference-counted)
// and its state on the board (Sprite, one record per sprite variable slot).
// Sprites 0 and 1 of the sprite buffer are the walkers.
#pragma once

#include <cstdint>

#include "board/picture.h"
#include "values/value_buffer.h"

struct SpriteData {
  int32_t refs;
  int32_t phases;  // pictures per direction
  int32_t directions;
  int32_t rest_phases;  // 1 to phases: phases shown while standing
  int32_t delay;        // milliseconds per step
  int32_t level;        // drawing level; negative is under the icons
  double steps_per_cell;
  Picture* pictures;  // phases x directions; (phase, dir) is phase + phases * dir

  // The shared default look: 1 phase, 1 direction, delay 55, level 1000,
  // 8 steps per cell, the empty picture.
  static SpriteData* empty_block();
  static void free_block(SpriteData* block);
};

// A new data block (count 1) with phases x directions empty pictures;
// phases and directions below 1 are taken as 1.
SpriteData* sprite_data_new(int32_t phases, int32_t directions);

struct Sprite {
  SpriteData* data;
  bool visible;
  bool moving;
  bool queued;
  bool animating;      // standing, in the rest-animation list
  int32_t x, y;        // pixels: bottom-left corner of the drawn picture
  int32_t ticks;       // ticks until the next step
  int32_t steps_left;  // -1 when not moving
  int32_t phase;
  int32_t direction;
  double target_x, target_y;  // cells
  double cell_x, cell_y;      // current position in cells
  double step_x, step_y;
  double angle;             // radians
  int32_t requested_phase;  // -1 none
  bool status_shown;
  double status;  // -1.0 initially
};

// A new instance over the given data (no reference is taken).
Sprite sprite_new(SpriteData* data);

// Sprite records own one reference to their data.
template <>
struct ValueTraits<Sprite> {
  static constexpr bool plain = false;
  static constexpr int32_t first_capacity = 1024;
  static Sprite empty() { return sprite_new(SpriteData::empty_block()); }
  static void retain(const Sprite& s) { ++s.data->refs; }
  static void release(Sprite& s) {
    if (--s.data->refs == 0) SpriteData::free_block(s.data);
  }
};
