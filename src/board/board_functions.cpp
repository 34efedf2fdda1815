// The board's part of the run and of sprite assignments, and the board
// settings of programs: the sprite clip rectangle and shifting all sprites.
#include "board/board_functions.h"

#include <algorithm>

#include "board/board.h"
#include "board/sprites.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "engine/variables.h"
#include "expressions/domain_entries.h"
#include "values/globals.h"

using namespace engine;
using namespace expressions;

namespace board {

namespace {

constexpr int32_t kSpritesShiftXId = 570;
constexpr int32_t kSpritesShiftYId = 571;
constexpr int32_t kSpriteClipLeftId = 572;
constexpr int32_t kSpriteClipBottomId = 573;
constexpr int32_t kSpriteClipRightId = 574;
constexpr int32_t kSpriteClipTopId = 575;

// The sides of the clip rectangle by identifier.
int32_t ClipRect::*const kClipSides[] = {&ClipRect::left, &ClipRect::bottom, &ClipRect::right,
                                         &ClipRect::top};

// Side indexes kClipSides, so the command and function tables below must use the same numbers.
// Opposite sides are not compared here; drawing a sprite swaps them when they are reversed.
template <int Side>
void set_clip_side() {
  const int32_t value = std::clamp(coord_param(), -kClipLimit, kClipLimit);
  int32_t& side = g_board.clip.*kClipSides[Side];
  // An unchanged side skips the full redraw. A changed one needs it, since sprite parts anywhere
  // may appear or vanish.
  if (value == side) return;
  side = value;
  board_mark_all_dirty();
}

template <int Side>
long double clip_side() {
  // Turns the stored pixels back into cells; the long double division keeps the fraction, so 48
  // pixels read as 1.5.
  return g_board.clip.*kClipSides[Side] / static_cast<long double>(kCellPixels);
}

void shift_x() { sprites_shift(engine::double_param(), 0); }
void shift_y() { sprites_shift(0, engine::double_param()); }

constexpr auto kNumber = engine::one_child<ResultKind::kNumber>;

// The clip identifiers appear here to set a side and again in kFunctions to read it.
const engine::Translation kCommands[] = {
    engine::params(kSpritesShiftXId, ResultKind::kCommand, shift_x, kNumber()),
    engine::params(kSpritesShiftYId, ResultKind::kCommand, shift_y, kNumber()),
    engine::params(kSpriteClipLeftId, ResultKind::kCommand, set_clip_side<0>, kNumber()),
    engine::params(kSpriteClipBottomId, ResultKind::kCommand, set_clip_side<1>, kNumber()),
    engine::params(kSpriteClipRightId, ResultKind::kCommand, set_clip_side<2>, kNumber()),
    engine::params(kSpriteClipTopId, ResultKind::kCommand, set_clip_side<3>, kNumber()),
};

// Gives sprite 0 to a hook that passes no arguments.
void show_first_walker() { sprite_set_visible(0, true); }

const engine::Translation kFunctions[] = {
    entry_leaf(kSpriteClipLeftId, ResultKind::kNumber, engine::any(clip_side<0>)),
    entry_leaf(kSpriteClipBottomId, ResultKind::kNumber, engine::any(clip_side<1>)),
    entry_leaf(kSpriteClipRightId, ResultKind::kNumber, engine::any(clip_side<2>)),
    entry_leaf(kSpriteClipTopId, ResultKind::kNumber, engine::any(clip_side<3>)),
};

}  // namespace

// Until this has run, neither the commands nor the functions are known to the engine, and the run
// loop has no board steps to call: preparing, showing sprite 0, marking dirty and moving sprites
// all reach the board through these hooks.
void register_board_translations() {
  engine::add_translations(kCommands);
  entries_register(kFunctions);
  engine::set_sprite_look_hook(sprite_set_look);
  engine::run_loop_set_hook(engine::RunLoopHook::kPrepareBoard, board_prepare);
  engine::run_loop_set_hook(engine::RunLoopHook::kShowFirstWalker, show_first_walker);
  engine::run_loop_set_hook(engine::RunLoopHook::kMarkBoardDirty, board_mark_all_dirty);
  engine::run_loop_set_hook(engine::RunLoopHook::kMoveSprites, sprites_step);
}

}  // namespace board
