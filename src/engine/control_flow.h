// Control-flow statements: if, while, repeat, case, break, return, wait.
#pragma once

#include <cstdint>

#include "engine/exec.h"
#include "engine/run_loop.h"

namespace engine {

void register_control_flow_translations();

// ---- Conditions performed in place -------------------------------------------
//
// if and while run their condition with run_logic(). A condition of a form
// that a higher floor knows (a comparison of two numbers of known shapes)
// may instead be performed inside the statement's own handler: the
// statement's handler is then if_on<Condition> or while_on<Condition>,
// where Condition() does what run_logic() does on the condition's items and
// gives exactly its result. The compiler asks the installed fuser for that
// handler once the statement is compiled, and keeps the general one when
// there is none.

enum class Conditional { kIf, kWhile };
// The handler of statement with its condition performed in place, for a
// condition whose first item has the handler condition; nullptr for none.
using ConditionFuser = AnyHandler (*)(Conditional statement, AnyHandler condition);
void set_condition_fuser(ConditionFuser fuser);

// Per-loop redraw pacing: from the second change of the redraw countdown
// that a loop sees, it redraws the board at every tick instead of every
// fourth, so a loop that never waits still animates smoothly.
//
// Almost every round of a loop only counts towards the periodic check: no
// run flag is set, no check is due and the countdown has not changed.
// repeat makes that one combined test, quiet_round() (no branch for each
// condition), which counts the round; any other round takes the full path
// of end_round_in_full(). (while keeps its separate tests: there the
// combined one measured some 3% slower on while_mod.)
struct LoopPacer {
  int32_t noted = engine::run_loop_redraw_countdown;
  bool seen = false;

  // True, having counted the round, when the round's end has nothing else
  // to do and `other` (a caller's own rare condition) is false.
  bool quiet_round(bool other) {
    const int32_t counter = engine::loop_counter - 1;
    const uint32_t rare = engine::run_flags |
                          static_cast<uint32_t>(engine::run_loop_redraw_countdown ^ noted) |
                          static_cast<uint32_t>(counter <= 0) | static_cast<uint32_t>(other);
    if (__builtin_expect(rare != 0, 0)) return false;
    engine::loop_counter = counter;
    return true;
  }

  // Ends a round in full: true when the loop stops because a run flag is
  // set (stop_break, the loop's own, is cleared); else the periodic check
  // and the redraw pacing have had their turn.
  bool end_round_in_full() {
    if (engine::run_flags != 0) {
      engine::run_flags &= ~engine::stop_break;
      return true;
    }
    yield();
    return false;
  }

  void yield() {
    if (--engine::loop_counter <= 0) {
      engine::loop_counter = engine::kLoopIterations;
      engine::run_loop_poll();
    }
    if (engine::run_loop_redraw_countdown != noted) {
      if (seen) {
        engine::run_loop_redraw_countdown = 0;
        engine::run_loop_redraw();
      }
      noted = engine::run_loop_redraw_countdown;
      seen = true;
    }
  }
};

// Layout: condition, then-slot, else-slot.
template <uint8_t (*Condition)()>
void if_on() {
  if (Condition()) {
    engine::run_block();
    engine::skip_next();
  } else {
    engine::skip_next();
    engine::run_block();
  }
}

// Layout: condition, body slot. Flattened: it is instantiated in the file of
// its condition, where the compiler's unit growth limit would otherwise leave
// the body's runner and the loop pacer out of line, at a call each round.
template <uint8_t (*Condition)()>
[[gnu::flatten]] void while_on() {
  ExecItem* condition = engine::ep;
  if (!Condition()) {
    engine::skip_next();
    return;
  }
  const engine::Block body(engine::ep);
  LoopPacer pacer;
  for (;;) {
    body.run();
    if (engine::run_flags != 0) {
      engine::run_flags &= ~engine::stop_break;
      return;
    }
    pacer.yield();
    engine::ep = condition;
    if (!Condition()) {
      engine::skip_next();
      return;
    }
  }
}

}  // namespace engine
