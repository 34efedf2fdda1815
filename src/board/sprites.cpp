#include "board/sprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/board.h"
#include "engine/params.h"
#include "values/globals.h"

using namespace values;
using namespace engine;

namespace board {

SpriteLists g_sprite_lists;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

Sprite* sprite_at(int32_t n) {
  return static_cast<uint32_t>(n) < static_cast<uint32_t>(g_sprites.count) ? &g_sprites[n]
                                                                           : nullptr;
}

// ---- Lists ---------------------------------------------------------------

// Joins n to a list unless an entry of it is there already (a leftover of
// an earlier sprite of that number is taken over).
void join(ValueBuffer<int32_t>& list, int32_t n) {
  for (int32_t i = list.count - 1; i >= 0; --i)
    if (list[i] == n) return;
  list.insert_at(list.count, n);
}

void leave(ValueBuffer<int32_t>& list, int32_t n) {
  for (int32_t i = list.count - 1; i >= 0; --i) {
    if (list[i] == n) {
      list.remove_at(i);
      return;
    }
  }
}

void join_moving(int32_t n, Sprite& s) {
  if (s.moving) return;
  s.moving = true;
  join(g_sprite_lists.moving, n);
}

void leave_moving(int32_t n, Sprite& s) {
  if (!s.moving) return;
  s.moving = false;
  leave(g_sprite_lists.moving, n);
}

void join_resting(int32_t n, Sprite& s) {
  if (s.resting) return;
  s.resting = true;
  join(g_sprite_lists.resting, n);
}

// Stopping rest animation: the flag cleared, out of the list.
void stop_rest_animation(int32_t n, Sprite& s) {
  s.animating = false;
  if (!s.resting) return;
  s.resting = false;
  leave(g_sprite_lists.resting, n);
}

// Starting rest animation: only for a standing sprite that is not animating
// yet and has at least two rest phases. (A moving sprite would animate its
// rest phases over its walk; the list holds standing sprites only.)
void start_rest_animation(int32_t n, Sprite& s) {
  if (s.animating || s.moving || s.data->rest_phases < 2) return;
  s.animating = true;
  join_resting(n, s);
  if (s.ticks <= 0) s.ticks = sprite_delay_ticks(s.data->delay);
}

// ---- Positions and phases --------------------------------------------------

int32_t pixel(double cells) { return to_coord(cells); }

void place_at_target(Sprite& s) {
  s.cell_x = s.target_x;
  s.cell_y = s.target_y;
  s.x = pixel(s.target_x);
  s.y = pixel(s.target_y);
}

// Ends a move at once where the sprite is going.
void end_move(int32_t n, Sprite& s) {
  place_at_target(s);
  s.steps_left = -1;
  leave_moving(n, s);
}

// The direction index nearest to angle, reduced into 0 .. directions - 1.
int32_t direction_index(double angle, int32_t directions) {
  const int64_t index = round_to_int(angle / (kTwoPi / directions));
  return static_cast<int32_t>(((index % directions) + directions) % directions);
}

double direction_angle(int32_t index, int32_t directions) { return index * (kTwoPi / directions); }

// The requested phase, when it can be applied.
bool request_pending(const Sprite& s) {
  return s.requested_phase >= 0 && s.requested_phase < s.data->phases;
}

int32_t take_request(Sprite& s) {
  int32_t phase = s.requested_phase;
  s.requested_phase = -1;
  return phase;
}

// The phase after p while walking: the next one, wrapping to the first
// walking phase (or to 0 when there are none of their own).
int32_t next_walking_phase(const SpriteData& d, int32_t p) {
  if (p + 1 < d.phases) return p + 1;
  return d.rest_phases < d.phases ? d.rest_phases : 0;
}

// Steps of a move: round(steps per cell x distance), limited to what a
// counter holds; steps per cell that are no number of steps give none.
int32_t steps_for(double steps_per_cell, double distance) {
  const double n = steps_per_cell * distance;
  if (!(n >= 0)) return 0;
  if (n >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(std::nearbyint(n));
}

}  // namespace

void sprite_lists_clear() {
  g_sprite_lists.visible.destroy();
  g_sprite_lists.moving.destroy();
  g_sprite_lists.resting.destroy();
}

int32_t sprite_delay_ticks(int32_t delay_ms) {
  // Floor division, so that a negative delay gives a counter below 1 too.
  const int64_t shifted = int64_t{delay_ms} + 22;
  int64_t ticks = shifted / 55;
  if (shifted % 55 != 0 && shifted < 0) --ticks;
  return static_cast<int32_t>(ticks);
}

void sprite_mark_dirty(int32_t n) {
  Sprite* s = sprite_at(n);
  if (!s || !s->visible) return;
  const Picture first = s->data->pictures[0];
  auto clamped = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  board_mark_rect_dirty(s->x, s->y, clamped(int64_t{s->x} + first->width),
                        clamped(int64_t{s->y} + first->height));
}

void sprite_set_target(int32_t n, double x, double y) {
  Sprite* sp = sprite_at(n);
  if (!sp) return;
  Sprite& s = *sp;
  s.target_x = x;
  s.target_y = y;
  if (!s.visible) {
    place_at_target(s);
    return;
  }
  const SpriteData& d = *s.data;
  if (pixel(x) == s.x && pixel(y) == s.y) {
    sprite_mark_dirty(n);
    s.cell_x = x;
    s.cell_y = y;
    if (s.moving) {
      s.steps_left = -1;
      leave_moving(n, s);
    }
    if (d.rest_phases == 1) s.phase = 0;
    board_queue_sprite(n);
    start_rest_animation(n, s);
    return;
  }
  stop_rest_animation(n, s);
  const double dx = x - s.cell_x, dy = y - s.cell_y;
  s.direction = direction_index(std::atan2(dy, dx), d.directions);
  s.angle = direction_angle(s.direction, d.directions);
  if (!s.moving) {
    join_moving(n, s);
    s.ticks = 1;
  }
  // The first step shows the first walking phase.
  if (s.phase < d.rest_phases && d.rest_phases < d.phases) s.phase = d.rest_phases - 1;
  s.steps_left = steps_for(d.steps_per_cell, std::sqrt(dx * dx + dy * dy));
  if (s.steps_left == 0) {
    if (d.steps_per_cell == 0) {
      sprite_mark_dirty(n);
      end_move(n, s);
      board_queue_sprite(n);
      start_rest_animation(n, s);
      return;
    }
    // The single remaining step is the arrival.
    s.step_x = dx;
    s.step_y = dy;
    return;
  }
  s.step_x = dx / s.steps_left;
  s.step_y = dy / s.steps_left;
}

void sprite_set_direction(int32_t n, double angle) {
  Sprite* s = sprite_at(n);
  if (!s) return;
  const int32_t directions = s->data->directions;
  const int32_t index = direction_index(angle, directions);
  if (index == s->direction) return;
  s->direction = index;
  s->angle = direction_angle(index, directions);
  sprite_mark_dirty(n);
}

void sprite_set_visible(int32_t n, bool visible) {
  Sprite* sp = sprite_at(n);
  if (!sp || sp->visible == visible) return;
  Sprite& s = *sp;
  if (visible) {
    s.visible = true;
    join(g_sprite_lists.visible, n);
    start_rest_animation(n, s);
    sprite_mark_dirty(n);
    return;
  }
  sprite_mark_dirty(n);
  s.visible = false;
  leave(g_sprite_lists.visible, n);
  stop_rest_animation(n, s);
  if (s.moving) end_move(n, s);
  const int32_t rest = s.data->rest_phases;
  if (s.phase >= rest) s.phase %= rest;
}

void sprite_set_look(int32_t n, SpriteData* data) {
  Sprite* sp = sprite_at(n);
  if (!sp || sp->data == data) return;
  Sprite& s = *sp;
  const SpriteData& old = *s.data;
  if (s.visible) {
    if (old.rest_phases > 1 && data->rest_phases == 1) stop_rest_animation(n, s);
    sprite_mark_dirty(n);
  }
  if (s.phase >= old.rest_phases) {
    s.phase += data->rest_phases - old.rest_phases;
    if (s.phase >= data->phases) s.phase = data->rest_phases;
  } else if (s.phase >= data->rest_phases) {
    s.phase = 0;
  }
  ++data->refs;
  SpriteData* previous = s.data;
  s.data = data;
  if (--previous->refs == 0) SpriteData::free_block(previous);
  if (s.phase >= data->phases) s.phase = 0;
  // Re-quantised for the new number of directions.
  sprite_set_direction(n, s.angle);
  if (s.visible) start_rest_animation(n, s);
}

void sprite_request_phase(int32_t n, double phase) {
  Sprite* s = sprite_at(n);
  if (!s) return;
  s->requested_phase = round_to_int(phase);
  sprite_mark_dirty(n);
}

void sprite_set_status(int32_t n, double value) {
  Sprite* s = sprite_at(n);
  if (!s || s->status == value) return;
  s->status = value;
  s->status_shown = value > -1.0;
  sprite_mark_dirty(n);
}

int32_t sprite_next_phase(int32_t n) {
  Sprite* sp = sprite_at(n);
  if (!sp) return 0;
  const Sprite& s = *sp;
  const SpriteData& d = *s.data;
  if (request_pending(s)) return s.requested_phase;
  const int32_t p = s.phase, rest = d.rest_phases;
  if (!s.moving) return rest > 1 ? (p + 1) % rest : p;
  if (s.steps_left == 0) return (p < rest ? p + 1 : p - rest + 1) % rest;
  return next_walking_phase(d, p);
}

bool sprite_moving(int32_t n) {
  Sprite* s = sprite_at(n);
  return s && s->steps_left > 0;
}

void sprites_shift(double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  for (int32_t n = 0; n < g_sprites.count; ++n) {
    Sprite& s = g_sprites[n];
    s.target_x += dx;
    s.target_y += dy;
    s.cell_x += dx;
    s.cell_y += dy;
    s.x = pixel(s.cell_x);
    s.y = pixel(s.cell_y);
  }
  board_mark_all_dirty();
}

void sprites_step() {
  ValueBuffer<int32_t>& moving = g_sprite_lists.moving;
  for (int32_t i = moving.count - 1; i >= 0; --i) {
    const int32_t n = moving[i];
    Sprite* sp = sprite_at(n);
    if (!sp || !sp->moving) {
      moving.remove_at(i);
      continue;
    }
    Sprite& s = *sp;
    if (--s.ticks >= 1) continue;
    sprite_mark_dirty(n);
    const SpriteData& d = *s.data;
    if (--s.steps_left < 0) {
      place_at_target(s);
      if (request_pending(s)) {
        s.phase = take_request(s);
      } else {
        if (s.phase >= d.rest_phases) s.phase -= d.rest_phases;
        s.phase = (s.phase + 1) % d.rest_phases;
      }
      s.moving = false;
      moving.remove_at(i);
      // Its first tick in the list only starts the counter.
      if (d.rest_phases > 1) join_resting(n, s);
    } else {
      s.cell_x += s.step_x;
      s.cell_y += s.step_y;
      s.x = pixel(s.cell_x);
      s.y = pixel(s.cell_y);
      s.ticks = sprite_delay_ticks(d.delay);
      s.phase = request_pending(s) ? take_request(s) : next_walking_phase(d, s.phase);
    }
    board_queue_sprite(n);
  }

  ValueBuffer<int32_t>& resting = g_sprite_lists.resting;
  for (int32_t i = resting.count - 1; i >= 0; --i) {
    const int32_t n = resting[i];
    Sprite* sp = sprite_at(n);
    if (!sp || !sp->resting) {
      resting.remove_at(i);
      continue;
    }
    Sprite& s = *sp;
    if (!s.animating) {
      s.animating = true;
      s.ticks = sprite_delay_ticks(s.data->delay);
      continue;
    }
    if (--s.ticks >= 1) continue;
    sprite_mark_dirty(n);
    s.phase = request_pending(s) ? take_request(s) : (s.phase + 1) % s.data->rest_phases;
    s.ticks = sprite_delay_ticks(s.data->delay);
  }
}

}  // namespace board
