// The statements that steer execution: if, while, repeat, case, break,
// return and wait. Loops also keep the window alive: every 50 iterations
// (counted across all loops) they let the pump handle a due timer message,
// and they pace the board's redraw.
#include "engine/control_flow.h"

#include <cstdlib>

#include "engine/compiler.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "engine/structural_ids.h"
#include "engine/value_kinds.h"

namespace engine {

namespace {

// Per-loop redraw pacing: from the second change of the redraw countdown
// that a loop sees, it redraws the board at every tick instead of every
// fourth, so a loop that never waits still animates smoothly.
struct LoopPacer {
  int32_t noted = run_loop::redraw_countdown;
  bool seen = false;

  void yield() {
    if (--exec::loop_counter <= 0) {
      exec::loop_counter = exec::kLoopIterations;
      if (run_loop::timer_due()) {
        run_loop::pump(false);
        while (run_loop::paused && exec::run_flags == 0) run_loop::wait_ticks(1);
      }
    }
    if (run_loop::redraw_countdown != noted) {
      if (seen) {
        run_loop::redraw_countdown = 0;
        run_loop::redraw();
      }
      noted = run_loop::redraw_countdown;
      seen = true;
    }
  }
};

// Layout: condition, then-slot, else-slot.
void if_handler() {
  if (exec::run_logic()) {
    exec::run_block();
    exec::skip_next();
  } else {
    exec::skip_next();
    exec::run_block();
  }
}

// Layout: condition, body slot.
void while_handler() {
  ExecItem* condition = exec::ep;
  if (!exec::run_logic()) {
    exec::skip_next();
    return;
  }
  const exec::Block body(exec::ep);
  LoopPacer pacer;
  for (;;) {
    body.run();
    if (exec::run_flags != 0) {
      exec::run_flags &= ~exec::stop_break;
      return;
    }
    pacer.yield();
    exec::ep = condition;
    if (!exec::run_logic()) {
      exec::skip_next();
      return;
    }
  }
}

// Layout: count, body slot. A negative count runs the body as often as its
// absolute value.
void repeat_handler() {
  int64_t count = std::llabs(static_cast<int64_t>(int_param()));
  ExecItem* body = exec::ep;
  if (count == 0) {
    exec::skip_next();
    return;
  }
  const exec::Block block(body);
  LoopPacer pacer;
  for (;;) {
    block.run();
    if (exec::run_flags != 0) {
      exec::run_flags &= ~exec::stop_break;
      return;
    }
    pacer.yield();
    exec::ep = body;
    if (--count <= 0) {
      exec::skip_next();
      return;
    }
  }
}

void break_handler() { exec::run_flags |= exec::stop_break; }
void return_handler() { exec::run_flags |= exec::stop_return; }

// Layout: the number of seconds.
void wait_handler() {
  int32_t ticks = tick_param();
  if (ticks > 0) {
    run_loop::wait_ticks(ticks);
    return;
  }
  run_loop::pump(false);
  run_loop::redraw();
  while (run_loop::paused && exec::run_flags == 0) run_loop::pump(true);
}

void wait_one_tick() { run_loop::wait_ticks(1); }

bool wait_rule(int32_t index) {
  if (compiler::first_child_param(ResultKind::kNumber, exec::any(wait_handler), 0, 0, index)) {
    return true;
  }
  compiler::append(wait_one_tick);
  return true;
}

// Runs a parameter of a kind and drops its value.
template <ResultKind K>
void run_and_drop() {
  typename Kind<K>::T value = Kind<K>::take();
  Kind<K>::release(value);
}

// ---- case --------------------------------------------------------------------

// Layout: selector, n values (data1 = n), default slot, branches. Each
// value's skip leads to its branch; the default's and each branch's skip
// lead to the end of the case.
template <typename Match>
inline void run_case_branch(int32_t n, Match&& matches) {
  ExecItem* branch = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    ExecItem* value = exec::ep;
    if (matches()) {
      branch = value + value->skip;
      break;
    }
  }
  if (branch == nullptr) branch = exec::ep;
  exec::run_block_at(branch);
  exec::ep = branch + branch->skip;
}

void case_number() {
  int32_t n = exec::self().data1;
  double selector = exec::double_param();
  run_case_branch(n, [&] {
    // A stored value is a double, for which comparing as doubles is the same
    // as comparing at extended precision.
    ExecItem* q = exec::ep++;
    double stored;
    if (exec::stored_number(q, stored)) return stored == selector;
    return exec::handler_as<NumberHandler>(q)() == static_cast<long double>(selector);
  });
}

// The same for a number case whose values are all constants, one item
// each: they are compared straight from their items.
void case_number_constants() {
  int32_t n = exec::self().data1;
  double selector = exec::double_param();
  ExecItem* values = exec::ep;
  ExecItem* branch = values + n;  // the default slot
  for (int32_t i = 0; i < n; ++i) {
    if (exec::constant_value(values + i) == selector) {
      branch = values + i + values[i].skip;
      break;
    }
  }
  exec::run_block_at(branch);
  exec::ep = branch + branch->skip;
}

void case_logic() {
  int32_t n = exec::self().data1;
  uint8_t selector = exec::run_logic();
  run_case_branch(n, [&] { return exec::run_logic() == selector; });
}

template <ResultKind K>
bool same_value(const typename Kind<K>::T& a, const typename Kind<K>::T& b) {
  if constexpr (K == ResultKind::kText) {
    return text_equal(a, b);
  } else if constexpr (K == ResultKind::kSprite) {
    return a.data == b.data;
  } else {
    return a == b;
  }
}

template <ResultKind K>
void case_value() {
  int32_t n = exec::self().data1;
  typename Kind<K>::T selector = Kind<K>::take();
  run_case_branch(n, [&] {
    typename Kind<K>::T value = Kind<K>::take();
    bool match = same_value<K>(selector, value);
    Kind<K>::release(value);
    return match;
  });
  Kind<K>::release(selector);
}

struct SelectorKind {
  ResultKind kind;
  AnyHandler handler;
};

const SelectorKind* selector_kinds() {
  static const SelectorKind kinds[] = {
      {ResultKind::kNumber, exec::any(case_number)},
      {ResultKind::kLogic, exec::any(case_logic)},
      {ResultKind::kIcon, exec::any(case_value<ResultKind::kIcon>)},
      {ResultKind::kMap, exec::any(case_value<ResultKind::kMap>)},
      {ResultKind::kSprite, exec::any(case_value<ResultKind::kSprite>)},
      {ResultKind::kMusic, exec::any(case_value<ResultKind::kMusic>)},
      {ResultKind::kPicture, exec::any(case_value<ResultKind::kPicture>)},
      {ResultKind::kSound, exec::any(case_value<ResultKind::kSound>)},
      {ResultKind::kText, exec::any(case_value<ResultKind::kText>)},
  };
  return kinds;
}
constexpr int kSelectorKindCount = 9;

// True when every item from start to end is a number constant (so each
// value of a case there is one constant item).
bool constants_only(int32_t start, int32_t end) {
  for (int32_t p = start; p < end; ++p) {
    if (compiler::code_at(p).handler != exec::any(exec::number_constant)) return false;
  }
  return true;
}

bool case_rule(int32_t index) {
  using compiler::code_at;
  int32_t header = compiler::append(exec::no_operation, 0);

  ResultKind kind = ResultKind::kCommand;
  for (int32_t c = compiler::first_child(index); c >= 0 && kind == ResultKind::kCommand;
       c = compiler::next_sibling(c)) {
    if (compiler::item(c).function_id != ids::kCaseExpr || !compiler::has_children(c)) continue;
    for (int k = 0; k < kSelectorKindCount; ++k) {
      if (compiler::compile(selector_kinds()[k].kind, compiler::first_child(c))) {
        kind = selector_kinds()[k].kind;
        code_at(header).handler = selector_kinds()[k].handler;
        break;
      }
    }
  }
  if (kind == ResultKind::kCommand) {
    compiler::truncate(header);
    return false;
  }

  // Values, each marked with its branch number (skip = -k) until the
  // branches are placed.
  int32_t values_start = compiler::code_size();
  int32_t branch = 0;
  for (int32_t on = compiler::first_child(index); on >= 0; on = compiler::next_sibling(on)) {
    if (compiler::item(on).function_id != ids::kCaseOn || !compiler::has_children(on)) continue;
    ++branch;
    for (int32_t e = compiler::first_child(on); e >= 0; e = compiler::next_sibling(e)) {
      if (compiler::item(e).function_id != ids::kCaseEqu || !compiler::has_children(e)) continue;
      int32_t start = compiler::code_size();
      if (compiler::compile(kind, compiler::first_child(e))) {
        ++code_at(header).data1;
        code_at(start).skip = -branch;
      }
    }
  }
  int32_t values_end = compiler::code_size();
  if (kind == ResultKind::kNumber && constants_only(values_start, values_end)) {
    code_at(header).handler = exec::any(case_number_constants);
  }

  int32_t default_start = compiler::code_size();
  compiler::command_slot(index, ids::kDefault);

  // Branches. A value's first item is the only item of the value area with
  // a negative skip, so the marks find the values of each branch. Each
  // branch's first item holds the branch's length until all are placed.
  int32_t branches_start = compiler::code_size();
  branch = 0;
  for (int32_t on = compiler::first_child(index); on >= 0; on = compiler::next_sibling(on)) {
    if (compiler::item(on).function_id != ids::kCaseOn || !compiler::has_children(on)) continue;
    ++branch;
    int32_t branch_start = compiler::code_size();
    compiler::command_sequence(on);
    code_at(branch_start).skip = compiler::code_size() - branch_start;
    for (int32_t p = values_start; p < values_end; ++p) {
      if (code_at(p).skip == -branch) code_at(p).skip = branch_start - p;
    }
  }

  int32_t end = compiler::code_size();
  code_at(default_start).skip = end - default_start;
  for (int32_t p = branches_start; p < end;) {
    int32_t next = p + code_at(p).skip;
    code_at(p).skip = end - p;
    p = next;
  }
  return true;
}

}  // namespace

void register_control_flow_translations() {
  static constexpr exec::Param kIfParams[] = {
      exec::slot(ResultKind::kLogic, ids::kIfCond, 1.0),
      exec::command_slot(ids::kThen),
      exec::command_slot(ids::kElse),
  };
  static constexpr exec::Param kWhileParams[] = {
      exec::slot(ResultKind::kLogic, ids::kWhileCond, 0.0),
      exec::command_slot(ids::kWhileBody),
  };
  static constexpr exec::Param kRepeatParams[] = {
      exec::slot(ResultKind::kNumber, ids::kRepeatNum, 0.0),
      exec::command_slot(ids::kWhileBody),
  };
  static const exec::Translation kTable[] = {
      exec::params(ids::kIf, ResultKind::kCommand, if_handler, kIfParams),
      exec::params(ids::kWhile, ResultKind::kCommand, while_handler, kWhileParams),
      exec::params(ids::kRepeat, ResultKind::kCommand, repeat_handler, kRepeatParams),
      exec::leaf(ids::kBreak, ResultKind::kCommand, break_handler),
      exec::leaf(ids::kReturn, ResultKind::kCommand, return_handler),
      exec::custom(ids::kWait, ResultKind::kCommand, wait_rule),
      exec::custom(ids::kCase, ResultKind::kCommand, case_rule),
      exec::params(477, ResultKind::kCommand, run_and_drop<ResultKind::kIcon>,
                   exec::one_child<ResultKind::kIcon>()),
      exec::params(478, ResultKind::kCommand, run_and_drop<ResultKind::kPicture>,
                   exec::one_child<ResultKind::kPicture>()),
      exec::params(479, ResultKind::kCommand, run_and_drop<ResultKind::kSound>,
                   exec::one_child<ResultKind::kSound>()),
      exec::params(480, ResultKind::kCommand, run_and_drop<ResultKind::kMusic>,
                   exec::one_child<ResultKind::kMusic>()),
  };
  exec::add_translations(kTable);
}

}  // namespace engine
