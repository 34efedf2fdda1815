/*
 * Drives sprites through their global state and checks the result in two ways. The drawing tests
 * compose the board and read single pixels back, with y counted from the bottom row. The motion
 * tests give a sprite a target, call sprites_step once per tick and look at its place, phase and
 * steps left. A test makes its board before it touches a sprite, and changes written straight into
 * the globals are followed by an explicit dirty mark where the next compose has to show them.
 */
#include "board/sprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "board_fixture.h"

using namespace values;

namespace {

using namespace board;
using board_test::BoardDisplayTest;

constexpr double kPi = std::numbers::pi;

using SpriteDrawing = BoardDisplayTest;
using SpriteMotion = BoardDisplayTest;

// A look of `phases` x `directions` transparent pictures.
SpriteData* phased(int32_t phases, int32_t rest, int32_t directions = 1, int32_t delay = 55) {
  // Phases below rest are for standing and those from rest upwards for walking, so phased(5, 1)
  // stands in phase 0 and walks through 1 to 4.
  SpriteData* data = sprite_data_new(phases, directions);
  data->rest_phases = rest;
  data->delay = delay;
  return data;
}

// Gives sprite n the look, taking over the caller's reference.
void give(int32_t n, SpriteData* data) {
  sprite_set_look(n, data);
  // This bare decrement frees nothing, so it relies on the sprite holding a reference of its own
  // after sprite_set_look.
  --data->refs;
}

// Sprite a covers rows 10 to 41 and b rows 0 to 31. Row 20 lies in both and shows b, the lower
// one; rows 40 and 5 each lie in only one of them.
TEST_F(SpriteDrawing, WithinALevelTheSpriteNearerTheBottomIsInFront) {
  make_board(2, 2);
  const int32_t a = add_sprite(), b = add_sprite();
  place(a, look(32, 32, 80), 0, 10);
  place(b, look(32, 32, 134), 0, 0);
  board_compose();
  EXPECT_EQ(composite(5, 20), 134);
  EXPECT_EQ(composite(5, 40), 80);
  EXPECT_EQ(composite(5, 5), 134);

  // A higher level is in front whatever its place.
  g_sprites[a].data->level = 2000;
  // The level was written straight into the look, so the sprite is marked by hand to have its
  // cells composed again.
  sprite_mark_dirty(a);
  board_compose();
  EXPECT_EQ(composite(5, 20), 80);
}

// The queue is drawn from its end to its start, so the entry at index 0 is in front of all others.
TEST_F(SpriteDrawing, QueueRunsFromTheHighestLevelAndWithinOneFromLowY) {
  make_board(1, 1);
  const int32_t first = add_sprite();
  struct Entry {
    int32_t level, y;
  } entries[] = {{5, 10}, {7, 0}, {5, 3}, {-2, 0}, {5, 10}};
  // The entries become sprites first + 1 to first + 5. Level 7 puts first + 2 at the head, y 3
  // puts first + 3 before the two at y 10, and level -2 puts first + 4 last.
  for (const Entry& e : entries) {
    const int32_t n = add_sprite();
    g_sprites[n].data = look(1, 1, 80, e.level);
    g_sprites[n].y = e.y;
    board_queue_sprite(n);
  }
  board_queue_sprite(first + 1);  // queued already: no second entry
  const DrawQueue& q = g_board.queue;
  ASSERT_EQ(q.number.count, 5);
  // Of two with equal level and y, the one queued first is drawn last.
  const int32_t expected[] = {first + 2, first + 3, first + 1, first + 5, first + 4};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(q.number[i], expected[i]) << i;
}

TEST_F(SpriteDrawing, NegativeLevelsAreDrawnUnderTheIcons) {
  Icon half = icon_of(212);
  std::memset(half->pixels, 0, 16 * 32);  // the bottom half transparent
  make_board(1, 1, half);
  // Pixel rows are stored from the bottom up, so the cleared first 16 rows let the sprite show at
  // row 3, while the icon still covers it at row 20.
  place(0, look(32, 32, 134, -1), 0, 0);
  board_compose();
  EXPECT_EQ(composite(3, 3), 134);
  EXPECT_EQ(composite(3, 20), 212);
}

TEST_F(SpriteDrawing, ShadowPixelsDarkenWhatIsUnderThem) {
  make_board(1, 1);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) background(x, y) = 110;
  SpriteData* shadow = look(4, 4, kPaletteShadow);
  // Pixel 0 is transparent and is the lower left corner, which lands on board pixel (8, 8). Its
  // neighbour at (9, 8) stays a shadow pixel.
  shadow->pictures[0]->pixels[0] = 0;
  place(0, shadow, 8, 8);
  board_compose();
  EXPECT_EQ(composite(8, 8), 110);
  EXPECT_EQ(composite(9, 8), kShadowTable[110]);
  EXPECT_EQ(g_sprites[0].data->pictures[0]->state, kStateMixed);
}

TEST_F(SpriteDrawing, ClipRectangleCutsTheSpriteAndNothingElseChanges) {
  make_board(2, 2);
  place(0, look(32, 32, 80), 0, 0);
  // The corners are (16, 0) and (48, 24). The lower bounds belong to the rectangle and the upper
  // ones do not: row 23 shows the sprite, row 24 does not.
  g_board.clip = {16, 0, 48, 24};
  board_compose();
  EXPECT_EQ(composite(15, 5), kPaletteBlack);
  EXPECT_EQ(composite(16, 5), 80);
  EXPECT_EQ(composite(31, 23), 80);
  EXPECT_EQ(composite(31, 24), kPaletteBlack);
  // The composed cells and the drawn part, rows counted from the top.
  EXPECT_EQ(g_board.update, (UpdateRect{0, 64, 0, 64}));

  // A clip rectangle given reversed is the same rectangle; an empty one
  // shows no sprite at all.
  g_board.clip = {48, 24, 16, 0};
  // Assigning the clip rectangle is a plain write, so the sprite is marked again before each
  // compose that should use the new one.
  sprite_mark_dirty(0);
  board_compose();
  EXPECT_EQ(composite(16, 5), 80);
  EXPECT_EQ(composite(15, 5), kPaletteBlack);
  g_board.clip = {16, 0, 16, 24};
  sprite_mark_dirty(0);
  board_compose();
  EXPECT_EQ(composite(16, 5), kPaletteBlack);
}

// On a sprite 10 wide and 8 high the bar takes the top three rows, 5 to 7, and a white frame runs
// around the rest. With the value -1 the bar is shown but empty.
TEST_F(SpriteDrawing, StatusBarFramesTheSpriteAndFillsByItsValue) {
  make_board(1, 1);
  place(0, look(10, 8, 134), 0, 0);
  Sprite& s = g_sprites[0];
  s.status_shown = true;  // with the initial value -1
  board_compose();
  for (int32_t x = 0; x < 10; ++x) {
    EXPECT_EQ(composite(x, 0), kPaletteWhite) << x;  // bottom row
    for (int32_t y = 5; y < 8; ++y) EXPECT_EQ(composite(x, y), kPaletteBlack) << x;
  }
  for (int32_t y = 1; y <= 4; ++y) {
    EXPECT_EQ(composite(0, y), kPaletteWhite);
    EXPECT_EQ(composite(9, y), kPaletteWhite);
    EXPECT_EQ(composite(5, y), 134);
  }

  struct Case {
    double value;
    int32_t filled;
    uint8_t colour;
  } cases[] = {{0.66, 7, kPaletteGreen},
               {0.3, 3, kPaletteYellow},
               {0.1, 1, kPaletteRed},
               {1.5, 10, kPaletteGreen}};
  // The filled length is the value times the width of 10: 0.66 gives 6.6 and fills 7 pixels, and
  // 1.5 is cut to the full 10. No dirty mark is set here, so sprite_set_status itself has to bring
  // about the redraw.
  for (const Case& c : cases) {
    sprite_set_status(0, c.value);
    EXPECT_TRUE(s.status_shown);
    board_compose();
    for (int32_t x = 0; x < 10; ++x)
      EXPECT_EQ(composite(x, 7), x < c.filled ? c.colour : kPaletteBlack) << c.value << " " << x;
  }
  sprite_set_status(0, -1);
  EXPECT_FALSE(s.status_shown);
}

// Eight steps of 4 pixels make one cell of 32. In the eighth tick the sprite is already at its
// target and sprite_moving says false, yet the moving field stays true until one more step handles
// the arrival.
TEST_F(SpriteMotion, AWalkerTakesEightStepsAndAnArrivalForOneCell) {
  make_board(4, 4);
  sprite_set_visible(0, true);
  Sprite& w = g_sprites[0];
  sprite_set_target(0, 1, 0);
  EXPECT_TRUE(w.moving);
  EXPECT_EQ(w.steps_left, 8);
  for (int32_t tick = 1; tick <= 8; ++tick) {
    sprites_step();
    EXPECT_DOUBLE_EQ(w.cell_x, tick / 8.0);
    EXPECT_EQ(w.x, 4 * tick);
    EXPECT_TRUE(w.moving);
    EXPECT_EQ(sprite_moving(0), tick < 8) << tick;  // false in the last tick of the move
  }
  sprites_step();
  EXPECT_FALSE(w.moving);
  EXPECT_EQ(w.steps_left, -1);
  EXPECT_EQ(w.x, 32);
  EXPECT_EQ(w.phase, 0);
  EXPECT_EQ(g_sprite_lists.moving.count, 0);
}

// The move of 16 steps is two steps old, so the sprite stands at 0.25 cells. Sending it to that
// very place drops the remaining 14 steps.
TEST_F(SpriteMotion, TargetAtTheCurrentPlaceEndsAMoveThere) {
  make_board(4, 4);
  sprite_set_visible(0, true);
  sprite_set_target(0, 2, 0);
  sprites_step();
  sprites_step();
  const double x = g_sprites[0].cell_x;
  sprite_set_target(0, x, 0);
  EXPECT_FALSE(g_sprites[0].moving);
  EXPECT_EQ(g_sprites[0].steps_left, -1);
  EXPECT_TRUE(g_sprites[0].queued);
  sprites_step();
  EXPECT_EQ(g_sprites[0].cell_x, x);
}

TEST_F(SpriteMotion, InvisibleSpritesAreWhereTheyAreSentAtOnce) {
  make_board(4, 4);
  const int32_t n = add_sprite();
  sprite_set_target(n, 3, 2.5);
  EXPECT_FALSE(g_sprites[n].moving);
  EXPECT_EQ(g_sprites[n].x, 96);
  EXPECT_EQ(g_sprites[n].y, 80);
  // Clears one byte for each of the 4 x 4 cells, so that the mark found below can only come from
  // making the sprite visible. Its y of 80 lies in cell row 2.
  std::memset(g_board.dirty, 0, 16);
  sprite_set_visible(n, true);
  EXPECT_TRUE(board_cell_dirty(3, 2));

  // Hiding a moving sprite ends its move at the target, in a rest phase.
  give(n, phased(5, 2));
  sprite_set_target(n, 0, 0);
  sprites_step();
  EXPECT_GE(g_sprites[n].phase, 2);
  sprite_set_visible(n, false);
  EXPECT_FALSE(g_sprites[n].moving);
  EXPECT_EQ(g_sprites[n].x, 0);
  EXPECT_LT(g_sprites[n].phase, 2);
}

TEST_F(SpriteMotion, WalkingShowsTheWalkingPhasesAndStandingTheRestPhase) {
  make_board(4, 4);
  give(0, phased(5, 1));
  sprite_set_visible(0, true);
  sprite_set_target(0, 2, 0);  // 16 steps
  std::vector<int32_t> phases;
  for (int32_t tick = 0; tick < 6; ++tick) {
    // Asked before the step, sprite_next_phase must name the phase that the step then shows. The
    // four walking phases repeat, so tick 4 is back at phase 1.
    EXPECT_EQ(sprite_next_phase(0), tick % 4 + 1);
    sprites_step();
    phases.push_back(g_sprites[0].phase);
  }
  EXPECT_EQ(phases, (std::vector<int32_t>{1, 2, 3, 4, 1, 2}));
  // Six steps are done; eleven more make 17, the 16 of the way and the arrival that puts the
  // sprite back in its rest phase.
  for (int32_t tick = 0; tick < 11; ++tick) sprites_step();
  EXPECT_FALSE(g_sprites[0].moving);
  EXPECT_EQ(g_sprites[0].phase, 0);
}

// With all twelve phases at rest there is none kept for walking, so the same cycle runs in both
// states. The move is 24 steps long, so the second loop ends while the sprite still walks.
TEST_F(SpriteMotion, TwelveRestPhasesCycleStandingAndWalking) {
  make_board(4, 4);
  give(0, phased(12, 12));
  sprite_set_visible(0, true);
  for (int32_t tick = 1; tick <= 12; ++tick) {
    sprites_step();
    EXPECT_EQ(g_sprites[0].phase, tick % 12);
  }
  sprite_set_target(0, 3, 0);
  for (int32_t tick = 1; tick <= 12; ++tick) {
    sprites_step();
    EXPECT_EQ(g_sprites[0].phase, tick % 12);
  }
}

TEST_F(SpriteMotion, DelaysBecomeTicks) {
  // A delay of 55 is one tick. The change from 0 to 1 lies between 32 and 33, not at half of 55,
  // and 3600000 / 55 = 65454.5 still gives 65454.
  struct Case {
    int32_t delay, ticks;
  } cases[] = {{0, 0}, {32, 0}, {33, 1}, {55, 1}, {110, 2}, {-100, -2}, {3600000, 65454}};
  for (const Case& c : cases) EXPECT_EQ(sprite_delay_ticks(c.delay), c.ticks) << c.delay;

  // Delay 110 steps every second tick.
  make_board(4, 4);
  give(0, phased(1, 1, 1, 110));
  sprite_set_visible(0, true);
  sprite_set_target(0, 1, 0);
  sprites_step();  // the first step comes at once
  sprites_step();
  EXPECT_DOUBLE_EQ(g_sprites[0].cell_x, 1 / 8.0);
  sprites_step();
  EXPECT_DOUBLE_EQ(g_sprites[0].cell_x, 2 / 8.0);
}

// The jump happens inside sprite_set_target even for a visible sprite: no sprites_step is called
// before the new place is checked.
TEST_F(SpriteMotion, ZeroStepsPerCellJumps) {
  make_board(4, 4);
  SpriteData* jumper = phased(1, 1);
  jumper->steps_per_cell = 0;
  give(0, jumper);
  sprite_set_visible(0, true);
  sprite_set_target(0, 3, 3);
  EXPECT_FALSE(g_sprites[0].moving);
  EXPECT_EQ(g_sprites[0].x, 96);
  EXPECT_TRUE(g_sprites[0].queued);
}

TEST_F(SpriteMotion, DirectionsComeFromTheWayToTheTarget) {
  make_board(4, 4);
  give(0, phased(1, 1, 8));
  sprite_set_visible(0, true);
  sprite_set_target(0, 0, 2);  // north
  EXPECT_EQ(g_sprites[0].direction, 2);
  EXPECT_DOUBLE_EQ(g_sprites[0].angle, kPi / 2);
  // Eight directions are pi / 4 apart, counted from east towards north. This angle is about -1.13
  // of them, which rounds to -1 and wraps to 7.
  sprite_set_direction(0, -kPi / 4 - 0.1);
  EXPECT_EQ(g_sprites[0].direction, 7);

  // Re-quantised: direction 1 of 4 faces direction 2 of 8.
  give(0, phased(1, 1, 4));
  sprite_set_direction(0, kPi / 2);
  EXPECT_EQ(g_sprites[0].direction, 1);
  give(0, phased(1, 1, 8));
  EXPECT_EQ(g_sprites[0].direction, 2);
}

TEST_F(SpriteMotion, RequestedPhasesOutsideThePhasesAreIgnored) {
  make_board(1, 1);
  give(0, phased(4, 4));
  sprite_set_visible(0, true);
  sprite_request_phase(0, 2.5);  // rounded to even: 2
  EXPECT_EQ(sprite_next_phase(0), 2);
  // The request for 2 made before no longer counts after this one, so the answer is the phase that
  // follows the current 0.
  sprite_request_phase(0, 9);
  EXPECT_EQ(sprite_next_phase(0), 1);  // the animation's next phase
  sprite_request_phase(0, -3);
  EXPECT_EQ(sprite_next_phase(0), 1);
  sprites_step();
  sprites_step();
  board_compose();
  EXPECT_GE(g_sprites[0].phase, 0);
  EXPECT_LT(g_sprites[0].phase, 4);
}

// What carries over is the distance from the first walking phase, not the phase number itself, as
// looks differ in how many rest phases they have.
TEST_F(SpriteMotion, NewLookCarriesTheWalkingPhaseOver) {
  make_board(4, 4);
  give(0, phased(6, 2));
  sprite_set_visible(0, true);
  sprite_set_target(0, 3, 0);
  sprites_step();
  sprites_step();
  // The two steps showed phases 2 and 3. The sums below all start from this 3, so the test stops
  // here if it is wrong.
  ASSERT_EQ(g_sprites[0].phase, 3);
  give(0, phased(5, 3));  // 3 - 2 + 3
  EXPECT_EQ(g_sprites[0].phase, 4);
  give(0, phased(4, 2));  // 4 - 3 + 2 = 3
  EXPECT_EQ(g_sprites[0].phase, 3);
  give(0, phased(3, 3));  // 3 + 1 reaches the count: the rest phases' count, then 0
  EXPECT_EQ(g_sprites[0].phase, 0);
}

// Local sprite variables leave the buffer with their calls; what the lists
// still hold of them is passed over, and a new sprite of the same number
// starts afresh.
TEST_F(SpriteMotion, SpritesThatLeftTheBufferAreForgotten) {
  make_board(4, 4);
  const int32_t local = add_sprite();
  place(local, look(32, 32, 80), 32, 32);
  sprite_set_target(local, 3, 3);
  board_queue_sprite(local);
  // The sprite goes while its move, its visible entry and its place in the draw queue are still
  // listed, and the next add_sprite reuses its number.
  g_sprites.drop_last(1);
  const int32_t again = add_sprite();
  ASSERT_EQ(again, local);
  sprites_step();  // the old move is not the new sprite's
  EXPECT_EQ(g_sprites[again].x, 0);
  EXPECT_EQ(g_sprite_lists.moving.count, 0);
  sprite_set_visible(again, true);
  EXPECT_EQ(g_sprite_lists.visible.count, 1);
  board_compose();
  EXPECT_EQ(composite(40, 40), kPaletteBlack);  // nothing of the old sprite
  EXPECT_EQ(g_board.queue.number.count, 0);

  // This time no new sprite takes the number, so the listed entry points past the end of the
  // buffer when the step and the compose meet it.
  g_sprites.drop_last(1);
  sprites_step();
  board_compose();
  EXPECT_EQ(g_sprite_lists.visible.count, 0);
}

TEST_F(SpriteMotion, ABoardReplacedWhileSpritesMoveKeepsThemGoing) {
  make_board(6, 6);
  place(0, look(32, 32, 80), 160, 160);
  sprite_set_target(0, 2, 2);
  sprites_step();
  make_board(1, 1);  // the sprite is far off the new board
  EXPECT_TRUE(board_cell_dirty(0, 0));
  // The way is three cells in both axes, about 4.24 cells diagonally. At eight steps per cell that
  // is about 34 steps, so 40 ticks include the arrival.
  for (int32_t i = 0; i < 40; ++i) {
    sprites_step();
    board_compose();
  }
  EXPECT_FALSE(g_sprites[0].moving);
  EXPECT_EQ(g_sprites[0].x, 64);
  EXPECT_EQ(composite(0, 0), kPaletteBlack);
}

TEST_F(SpriteMotion, NumbersBeyondAnyBoardLeaveEverythingDefined) {
  make_board(2, 2);
  place(0, look(32, 32, 80), 0, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  sprite_set_target(0, nan, 1e300);
  for (int32_t i = 0; i < 3; ++i) sprites_step();
  EXPECT_FALSE(g_sprites[0].moving);
  board_compose();
  sprite_set_direction(0, 1e300);
  EXPECT_GE(g_sprites[0].direction, 0);

  SpriteData* slow = look(32, 32, 80);
  slow->steps_per_cell = 1e12;
  give(1, slow);
  sprite_set_visible(1, true);
  sprite_set_target(1, 1e6, 0);
  // The product 1e12 x 1e6 = 1e18 does not fit an int32_t, so the step count has to stop at the
  // largest value instead of wrapping.
  EXPECT_EQ(g_sprites[1].steps_left, INT32_MAX);
  sprites_step();
  board_compose();
}

}  // namespace
