// Sprites on the board: the operations that move, turn, show and animate a
// sprite of the sprite buffer, the three lists that go with the buffer, and
// the board step that every tick performs (unless the run is paused).
//
// Sprites are named by their number in the sprite buffer; sprites 0 and 1
// are the walkers. A sprite moves towards its target in steps of 1 / steps
// per cell of the distance, one step whenever its tick counter has run down
// (the delay in ticks: floor((delay + 22) / 55)), turns to face the
// direction of travel, shows its walking phases while it moves and cycles
// its rest phases while it stands. Every change marks the cells under the
// sprite dirty, so the next redraw shows it.
//
// The lists hold sprite numbers: the visible list, the moving list and the
// rest-animation list. Local sprite variables come and go with their calls,
// so an entry whose number is past the buffer's end, or whose sprite no
// longer has the list's flag, is a leftover: it is skipped and dropped.
#pragma once

#include <cstdint>

#include "board/sprite.h"
#include "values/value_buffer.h"

namespace board {

struct SpriteLists {
  values::ValueBuffer<int32_t> visible;
  values::ValueBuffer<int32_t> moving;
  values::ValueBuffer<int32_t> resting;  // standing sprites with at least two rest phases
};

extern SpriteLists g_sprite_lists;

// Empties the lists (tests, and a fresh run in tests).
void sprite_lists_clear();

// Ticks per step for a delay in milliseconds: floor((delay + 22) / 55).
int32_t sprite_delay_ticks(int32_t delay_ms);

// Operations on sprite `n` of the sprite buffer; a number outside the buffer
// does nothing (functions give 0 / false).

// Sends the sprite towards (x, y) in cells; an invisible sprite is there at
// once, a sprite whose data has 0 steps per cell jumps.
void sprite_set_target(int32_t n, double x, double y);

// Turns the sprite to the direction nearest to angle (radians,
// counter-clockwise from east).
void sprite_set_direction(int32_t n, double angle);

void sprite_set_visible(int32_t n, bool visible);

// Gives the sprite another look (a sprite assignment): the phase is carried
// over into the new phases, the direction re-quantised.
void sprite_set_look(int32_t n, values::SpriteData* data);

// A phase for the next step to show; one outside the phase count is
// ignored when it would be applied.
void sprite_request_phase(int32_t n, double phase);

// The status bar value; a value above -1 shows the bar.
void sprite_set_status(int32_t n, double value);

// The phase the next step will show.
int32_t sprite_next_phase(int32_t n);

// True while steps are left of the current move.
bool sprite_moving(int32_t n);

// Marks the cells under the sprite's first picture dirty, if it is visible.
void sprite_mark_dirty(int32_t n);

// Adds cells to x (or y) of every sprite, target and position, and marks the
// whole board dirty; 0 does nothing.
void sprites_shift(double dx, double dy);

// The board step of a tick: the moving sprites step, then the standing ones
// animate. (The run loop's tick then counts the redraw down.)
void sprites_step();

}  // namespace board
