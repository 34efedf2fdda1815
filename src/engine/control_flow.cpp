// The statements that steer execution: if, while, repeat, case, break,
// return and wait. Loops also keep the window alive: every 50 iterations
// (counted across all loops) they let the pump handle a due timer message,
// and they pace the board's redraw (LoopPacer, control_flow.h).
#include "engine/control_flow.h"

#include <cstdlib>

#include "engine/compiler.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "engine/structural_ids.h"
#include "engine/value_kinds.h"

using namespace values;

namespace engine {

namespace {

ConditionFuser g_fuser = nullptr;

// if and while: the statement's item, its condition (default: true for if,
// false for while) and its command slots; then the handler that performs the
// condition in place, if the fuser has one for it.
template <Conditional S>
bool conditional_rule(int32_t index) {
  constexpr bool kIf = S == Conditional::kIf;
  int32_t header = engine::code_append(kIf ? if_on<run_logic> : while_on<run_logic>);
  engine::compile_slot_param(ResultKind::kLogic, index, kIf ? kIfCondId : kWhileCondId,
                             kIf ? 1.0 : 0.0);
  if (g_fuser != nullptr) {
    if (AnyHandler fused = g_fuser(S, engine::code_at(header + 1).handler)) {
      engine::code_at(header).handler = fused;
    }
  }
  if (kIf) {
    engine::compile_command_slot(index, kThenId);
    engine::compile_command_slot(index, kElseId);
  } else {
    engine::compile_command_slot(index, kWhileBodyId);
  }
  return true;
}

// The rounds of a repeat whose body has N commands (0: any body, see
// Block::run_checked). A quiet round (LoopPacer::quiet_round, with the last
// round as one more rare condition) leaves the run flags clear, so the next
// round's first command needs no check of its own; every other round's end
// is performed in full, in the order: run flags, periodic check and pacing,
// count.
template <int N>
void repeat_rounds(ExecItem* body, int64_t count) {
  const engine::Block block(body);
  LoopPacer pacer;
  block.run();
  for (;;) {
    if (__builtin_expect(pacer.quiet_round(count <= 1), 1)) {
      --count;
      block.run_checked<N>();
      continue;
    }
    if (pacer.end_round_in_full()) return;
    engine::ep = body;
    if (--count <= 0) {
      engine::skip_next();
      return;
    }
    block.run();
  }
}

// Layout: count, body slot. A negative count runs the body as often as its
// absolute value.
void repeat_handler() {
  int64_t count = std::llabs(static_cast<int64_t>(int_param()));
  ExecItem* body = engine::ep;
  if (count == 0) {
    engine::skip_next();
    return;
  }
  switch (engine::Block(body).commands()) {
    case 1:
      return repeat_rounds<1>(body, count);
    case 2:
      return repeat_rounds<2>(body, count);
    case 3:
      return repeat_rounds<3>(body, count);
    default:
      return repeat_rounds<0>(body, count);
  }
}

void break_handler() { engine::run_flags |= engine::stop_break; }
void return_handler() { engine::run_flags |= engine::stop_return; }

// Layout: the number of seconds.
void wait_handler() {
  int32_t ticks = tick_param();
  if (ticks > 0) {
    engine::run_loop_wait_ticks(ticks);
    return;
  }
  engine::run_loop_pump(false);
  engine::run_loop_redraw();
  while (engine::run_loop_paused && engine::run_flags == 0) engine::run_loop_pump(true);
}

void wait_one_tick() { engine::run_loop_wait_ticks(1); }

bool wait_rule(int32_t index) {
  if (engine::compile_first_child_param(ResultKind::kNumber, engine::any(wait_handler), 0, 0,
                                        index)) {
    return true;
  }
  engine::code_append(wait_one_tick);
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
    ExecItem* value = engine::ep;
    if (matches()) {
      branch = value + value->skip;
      break;
    }
  }
  if (branch == nullptr) branch = engine::ep;
  engine::run_block_at(branch);
  engine::ep = branch + branch->skip;
}

void case_number() {
  int32_t n = engine::self().data1;
  double selector = engine::double_param();
  run_case_branch(n, [&] {
    // A stored value is a double, for which comparing as doubles is the same
    // as comparing at extended precision.
    ExecItem* q = engine::ep++;
    double stored;
    if (engine::stored_number(q, stored)) return stored == selector;
    return engine::handler_as<NumberHandler>(q)() == static_cast<long double>(selector);
  });
}

// The same for a number case whose values are all constants, one item
// each: they are compared straight from their items.
void case_number_constants() {
  int32_t n = engine::self().data1;
  double selector = engine::double_param();
  ExecItem* values = engine::ep;
  ExecItem* branch = values + n;  // the default slot
  for (int32_t i = 0; i < n; ++i) {
    if (engine::constant_value(values + i) == selector) {
      branch = values + i + values[i].skip;
      break;
    }
  }
  engine::run_block_at(branch);
  engine::ep = branch + branch->skip;
}

void case_logic() {
  int32_t n = engine::self().data1;
  uint8_t selector = engine::run_logic();
  run_case_branch(n, [&] { return engine::run_logic() == selector; });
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
  int32_t n = engine::self().data1;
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
      {ResultKind::kNumber, engine::any(case_number)},
      {ResultKind::kLogic, engine::any(case_logic)},
      {ResultKind::kIcon, engine::any(case_value<ResultKind::kIcon>)},
      {ResultKind::kMap, engine::any(case_value<ResultKind::kMap>)},
      {ResultKind::kSprite, engine::any(case_value<ResultKind::kSprite>)},
      {ResultKind::kMusic, engine::any(case_value<ResultKind::kMusic>)},
      {ResultKind::kPicture, engine::any(case_value<ResultKind::kPicture>)},
      {ResultKind::kSound, engine::any(case_value<ResultKind::kSound>)},
      {ResultKind::kText, engine::any(case_value<ResultKind::kText>)},
  };
  return kinds;
}
constexpr int kSelectorKindCount = 9;

// True when every item from start to end is a number constant (so each
// value of a case there is one constant item).
bool constants_only(int32_t start, int32_t end) {
  for (int32_t p = start; p < end; ++p) {
    if (engine::code_at(p).handler != engine::any(engine::number_constant)) return false;
  }
  return true;
}

bool case_rule(int32_t index) {
  using engine::code_at;
  int32_t header = engine::code_append(engine::no_operation, 0);

  ResultKind kind = ResultKind::kCommand;
  for (int32_t c = engine::tree_first_child(index); c >= 0 && kind == ResultKind::kCommand;
       c = engine::tree_next_sibling(c)) {
    if (engine::tree_item(c).function_id != engine::kCaseExprId || !engine::tree_has_children(c))
      continue;
    for (int k = 0; k < kSelectorKindCount; ++k) {
      if (engine::compile(selector_kinds()[k].kind, engine::tree_first_child(c))) {
        kind = selector_kinds()[k].kind;
        code_at(header).handler = selector_kinds()[k].handler;
        break;
      }
    }
  }
  if (kind == ResultKind::kCommand) {
    engine::code_truncate(header);
    return false;
  }

  // Values, each marked with its branch number (skip = -k) until the
  // branches are placed.
  int32_t values_start = engine::code_size();
  int32_t branch = 0;
  for (int32_t on = engine::tree_first_child(index); on >= 0; on = engine::tree_next_sibling(on)) {
    if (engine::tree_item(on).function_id != engine::kCaseOnId || !engine::tree_has_children(on))
      continue;
    ++branch;
    for (int32_t e = engine::tree_first_child(on); e >= 0; e = engine::tree_next_sibling(e)) {
      if (engine::tree_item(e).function_id != engine::kCaseEquId || !engine::tree_has_children(e))
        continue;
      int32_t start = engine::code_size();
      if (engine::compile(kind, engine::tree_first_child(e))) {
        ++code_at(header).data1;
        code_at(start).skip = -branch;
      }
    }
  }
  int32_t values_end = engine::code_size();
  if (kind == ResultKind::kNumber && constants_only(values_start, values_end)) {
    code_at(header).handler = engine::any(case_number_constants);
  }

  int32_t default_start = engine::code_size();
  engine::compile_command_slot(index, engine::kDefaultId);

  // Branches. A value's first item is the only item of the value area with
  // a negative skip, so the marks find the values of each branch. Each
  // branch's first item holds the branch's length until all are placed.
  int32_t branches_start = engine::code_size();
  branch = 0;
  for (int32_t on = engine::tree_first_child(index); on >= 0; on = engine::tree_next_sibling(on)) {
    if (engine::tree_item(on).function_id != engine::kCaseOnId || !engine::tree_has_children(on))
      continue;
    ++branch;
    int32_t branch_start = engine::code_size();
    engine::compile_command_sequence(on);
    code_at(branch_start).skip = engine::code_size() - branch_start;
    for (int32_t p = values_start; p < values_end; ++p) {
      if (code_at(p).skip == -branch) code_at(p).skip = branch_start - p;
    }
  }

  int32_t end = engine::code_size();
  code_at(default_start).skip = end - default_start;
  for (int32_t p = branches_start; p < end;) {
    int32_t next = p + code_at(p).skip;
    code_at(p).skip = end - p;
    p = next;
  }
  return true;
}

}  // namespace

void set_condition_fuser(ConditionFuser fuser) { g_fuser = fuser; }

void register_control_flow_translations() {
  static constexpr engine::Param kRepeatParams[] = {
      engine::slot(ResultKind::kNumber, engine::kRepeatNumId, 0.0),
      engine::command_slot(engine::kWhileBodyId),
  };
  static const engine::Translation kTable[] = {
      engine::custom(engine::kIfId, ResultKind::kCommand, conditional_rule<Conditional::kIf>),
      engine::custom(engine::kWhileId, ResultKind::kCommand, conditional_rule<Conditional::kWhile>),
      engine::params(engine::kRepeatId, ResultKind::kCommand, repeat_handler, kRepeatParams),
      engine::leaf(engine::kBreakId, ResultKind::kCommand, break_handler),
      engine::leaf(engine::kReturnId, ResultKind::kCommand, return_handler),
      engine::custom(engine::kWaitId, ResultKind::kCommand, wait_rule),
      engine::custom(engine::kCaseId, ResultKind::kCommand, case_rule),
      engine::params(477, ResultKind::kCommand, run_and_drop<ResultKind::kIcon>,
                     engine::one_child<ResultKind::kIcon>()),
      engine::params(478, ResultKind::kCommand, run_and_drop<ResultKind::kPicture>,
                     engine::one_child<ResultKind::kPicture>()),
      engine::params(479, ResultKind::kCommand, run_and_drop<ResultKind::kSound>,
                     engine::one_child<ResultKind::kSound>()),
      engine::params(480, ResultKind::kCommand, run_and_drop<ResultKind::kMusic>,
                     engine::one_child<ResultKind::kMusic>()),
  };
  engine::add_translations(kTable);
}

}  // namespace engine
