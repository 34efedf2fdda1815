// Calls of user functions. A call is compiled as
//
//   call handler {data1 = body, data2 = result local offset}
//   prologue: run_frame {data1 = items - 1}, one push item per local
//   epilogue: run_frame {data1 = items - 1}, one pop item per kind used
//
// The locals of a frame live at the ends of the value buffers, so a call
// creates them by appending and destroys them by dropping; all addressing is
// relative to the buffer tops and fixed at compile time. Prologue and
// epilogue run all their items whatever the run flags are, so the stacks
// stay balanced when a flag is set inside an argument or the body.
#include "engine/calls.h"

#include "core/stack_limit.h"
#include "engine/compiler.h"
#include "engine/run_loop.h"
#include "engine/structural_ids.h"
#include "engine/value_kinds.h"
#include "engine/variables.h"
#include "platform/event_loop.h"

using namespace values;

namespace engine {

namespace {

using engine::ItemSection;

// Runs data1 + 1 items, ignoring the run flags.
void run_frame() {
  for (int32_t remaining = engine::self().data1; remaining >= 0; --remaining) engine::run_command();
}

// ---- Prologue and epilogue items -------------------------------------------

// Appends a number computed before the buffer is looked at. Where there is
// room (nearly always) it is rounded straight into its element: an x87
// result is stored there at once, instead of passing through a copy that
// ValueBuffer::add keeps across its possible growth.
template <typename V>
inline void push_number(V value) {
  if (g_numbers.count < g_numbers.capacity) [[likely]] {
    g_numbers.data[g_numbers.count++] = static_cast<double>(value);
  } else {
    g_numbers.add(static_cast<double>(value));
  }
}

// Number arguments take one of three push items, chosen when the call is
// compiled:
//   push_argument<kNumber>  the value expression follows (any item);
//   push_computed_number    the value expression follows and is known not
//                           to be a stored number, so it is called at once;
//   push_stored_number<R>   a constant or a global or local number variable
//                           as argument: the push item itself holds the
//                           variable's data (as its read item would) and
//                           reads it with R, with no item of its own.
// The prologue performs the commonest of them in place.

[[gnu::always_inline]] inline void push_computed_number_at_ep() {
  ExecItem* q = engine::ep++;
  push_number(engine::handler_as<engine::NumberHandler>(q)());
}

void push_computed_number() { push_computed_number_at_ep(); }

template <double (*Read)(const ExecItem*)>
void push_stored_number() {
  push_number(Read(&engine::self()));
}

// Pushes the value of the argument expression that follows.
template <ResultKind K>
void push_argument() {
  if constexpr (K == ResultKind::kNumber) {
    ExecItem* q = engine::ep++;
    double stored;
    if (engine::stored_number(q, stored)) {
      push_number(stored);
    } else {
      push_number(engine::handler_as<engine::NumberHandler>(q)());
    }
  } else {
    typename Kind<K>::T value = Kind<K>::take();
    Kind<K>::buffer().add(value);
    Kind<K>::release(value);
  }
}

// The push for the number argument compiled at code index start + 1 (its
// push_argument item at start): a stored number is folded into the push
// item, anything else is marked as computed and runs its unrounded twin,
// since the push rounds the value into its element itself.
void specialise_number_push(int32_t start) {
  ExecItem& push = engine::code_at(start);
  ExecItem& value = engine::code_at(start + 1);
  AnyHandler stored = nullptr;
  if (value.handler == engine::any(engine::number_constant)) {
    stored = engine::any(push_stored_number<engine::constant_value>);
  } else if (value.handler == engine::any(engine::global_number)) {
    stored = engine::any(push_stored_number<engine::global_value>);
  } else if (value.handler == engine::any(engine::local_number)) {
    stored = engine::any(push_stored_number<engine::local_value>);
  }
  if (stored != nullptr && engine::code_size() == start + 2) {
    push = ExecItem{stored, value.data1, value.data2, 0};
    engine::code_truncate(start + 1);
    return;
  }
  push.handler = engine::any(push_computed_number);
  if (AnyHandler twin = engine::unrounded_form(value.handler)) value.handler = twin;
}

// Pushes a copy of the local's initial value (data1).
template <ResultKind K>
void push_initial() {
  Kind<K>::buffer().add_copy_of(engine::self().data1);
}

// Pushes data2 copies of the initial value of a list member (data1).
template <ResultKind K>
void push_initial_copies() {
  const ExecItem& item = engine::self();
  Kind<K>::buffer().add_copies_of(item.data1, item.data2);
}

// Pushes a copy of a list's descriptor (data1).
void push_descriptor() { g_lists.add_copy_of(engine::self().data1); }

template <ResultKind K>
void pop_locals() {
  Kind<K>::buffer().drop_last(engine::self().data1);
}

void pop_descriptors() { g_lists.drop_last(engine::self().data1); }

// ---- Call handlers -----------------------------------------------------------

// For a push of a stored number or of a local's initial value: sets value
// to what the push item would push while the number stack holds top
// elements, and returns true; false for any other item. The caller's
// locals are read as local_value reads them.
[[gnu::always_inline]] inline bool stored_push_value(const ExecItem* q, int32_t top,
                                                     double& value) {
  if (q->handler == engine::any(push_stored_number<engine::local_value>)) {
    int32_t position = top - q->data1;
    value = static_cast<uint32_t>(position) < static_cast<uint32_t>(top) ? g_numbers.data[position]
                                                                         : 0.0;
    return true;
  }
  if (q->handler == engine::any(push_initial<ResultKind::kNumber>)) {
    int32_t source = q->data1;
    value =
        static_cast<uint32_t>(source) < static_cast<uint32_t>(top) ? g_numbers.data[source] : 0.0;
    return true;
  }
  if (q->handler == engine::any(push_stored_number<engine::constant_value>)) {
    value = engine::constant_value(q);
    return true;
  }
  if (q->handler == engine::any(push_stored_number<engine::global_value>)) {
    value = engine::global_value(q);
    return true;
  }
  return false;
}

// The prologue and the epilogue at ep, each a run_frame header and its
// items, run in place: the call handlers always find them there. The
// commonest items, number arguments that are computed or the caller's
// locals, number locals' initial values and number pops, are performed in
// place (a saved call each); the prologue is forced inline, so that a call
// handler runs its whole frame without a call of its own.
[[gnu::always_inline]] inline void run_prologue_at_ep() {
  ExecItem* header = engine::ep++;
  // The count of the number stack is kept here while pushes run in place
  // and is written back before anything else runs: each push would
  // otherwise load what the one before stored.
  int32_t top = g_numbers.count;
  for (int32_t remaining = header->data1; remaining >= 0; --remaining) {
    ExecItem* q = engine::ep;
    engine::ep = q + 1;
    double value;
    if (q->handler == engine::any(push_computed_number)) {
      g_numbers.count = top;
      push_computed_number_at_ep();
      top = g_numbers.count;
    } else if (top < g_numbers.capacity && stored_push_value(q, top, value)) {
      g_numbers.data[top++] = value;
    } else {
      g_numbers.count = top;
      engine::handler_as<engine::CommandHandler>(q)();
      top = g_numbers.count;
    }
  }
  g_numbers.count = top;
}

inline void run_epilogue_at_ep() {
  ExecItem* header = engine::ep++;
  for (int32_t remaining = header->data1; remaining >= 0; --remaining) {
    ExecItem* q = engine::ep;
    if (q->handler == engine::any(pop_locals<ResultKind::kNumber>)) {
      engine::ep = q + 1;
      g_numbers.drop_last(q->data1);
    } else {
      engine::run_command();
    }
  }
}

// A recursion without a base case never reaches a loop or a wait: at the
// budget's limit its call tree still holds about 2^200 bodies, each skipped
// at once. The skipped bodies are counted, and every kSkippedBodies of them
// (kSkippedBodiesRealTime in real time) the calls do the loops' periodic
// check, so that the tick limit, closing the window and quit end such a
// run. A program that ends normally skips a body rarely, so its course and
// its tick count stay as they were; the check lies only on the skipping
// path, off the path of calls that run.
[[gnu::noinline]] void body_skipped() {
  if (--engine::skip_counter > 0) return;
  engine::skip_counter =
      platform::timer_virtual() ? engine::kSkippedBodies : engine::kSkippedBodiesRealTime;
  engine::run_loop_poll();
}

// A return or break inside a body ends only the body. The flags are rarely
// set, so they are written only when they are: an unconditional write
// after every body would chain every call to the one before through
// memory.
inline void clear_return_and_break() {
  constexpr uint32_t kEndsBody = engine::stop_return | engine::stop_break;
  if (engine::run_flags & kEndsBody) [[unlikely]]
    engine::run_flags &= ~kEndsBody;
}

// Runs the body at code index body while the budget lasts and the stack
// has room: recursion of a deeply nested body could otherwise overflow the
// stack before the budget of 200 runs out, so a nearly full stack counts
// as an exhausted budget. Every call gives the budget back as it found it,
// so the value to restore after the body is the one read before it.
inline void run_body(int32_t body) {
  int32_t budget = engine::call_budget;
  engine::call_budget = budget - 1;
  if (budget > 0 && !core::stack_limit_nearly_full()) {
    engine::run_block_at(engine::code + body);
  } else {
    body_skipped();
  }
  engine::call_budget = budget;
  clear_return_and_break();
}

// Runs the prologue (the next item) and, budget permitting, the body at
// code index body; leaves ep at the epilogue header and returns it.
[[gnu::always_inline]] inline ExecItem* enter_and_run(int32_t body) {
  run_prologue_at_ep();
  ExecItem* epilogue = engine::ep;
  run_body(body);
  return epilogue;
}

inline void leave(ExecItem* epilogue) {
  engine::ep = epilogue;
  run_epilogue_at_ep();
}

void call_command() {
  ExecItem* epilogue = enter_and_run(engine::self().data1);
  leave(epilogue);
}

// The result local, offset data2 from the top of its kind's buffer, is
// read while the callee's locals are still on the stacks. The result of a
// number call whose item is call, with ep just after that item:
[[gnu::always_inline]] inline long double run_number_call(const ExecItem& call) {
  int32_t offset = call.data2;
  ExecItem* epilogue = enter_and_run(call.data1);
  // A function whose locals are all numbers has an epilogue of one pop,
  // done here so that the result goes from its element to the caller
  // without being held across a call.
  const ExecItem* pop = epilogue + 1;
  if (epilogue->data1 == 0 && pop->handler == engine::any(pop_locals<ResultKind::kNumber>)) {
    int32_t position = g_numbers.count - offset;
    long double result = static_cast<uint32_t>(position) < static_cast<uint32_t>(g_numbers.count)
                             ? g_numbers.data[position]
                             : 0.0;
    g_numbers.drop_last(pop->data1);
    engine::ep = epilogue + 2;
    return result;
  }
  double result = g_numbers.get(g_numbers.count - offset);
  leave(epilogue);
  return result;
}

long double call_number() { return run_number_call(engine::self()); }

// The assignment form of a number call (engine::mark_assignment_form): the
// assignment of a call's result to a global or local number variable, in
// one handler instead of the assignment's and the call's, so that a
// recursion through such assignments nests one native frame less per
// level. The item holds the target's data as the assignment's does; the
// call's items follow unchanged.
template <engine::Form F>
void assign_number_call() {
  const ExecItem& target = engine::self();
  int32_t noted_count = g_numbers.count;
  const ExecItem& call = *engine::ep++;
  long double value = run_number_call(call);
  engine::store_assigned_number<F>(target, noted_count, static_cast<double>(value));
}

uint8_t call_logic() {
  const ExecItem& item = engine::self();
  int32_t offset = item.data2;
  ExecItem* epilogue = enter_and_run(item.data1);
  uint8_t result = g_logic.get(g_logic.count - offset);
  leave(epilogue);
  return result;
}

template <ResultKind K>
void call_value(typename Kind<K>::T& result) {
  const ExecItem& item = engine::self();
  int32_t offset = item.data2;
  ExecItem* epilogue = enter_and_run(item.data1);
  ValueBuffer<typename Kind<K>::T>& b = Kind<K>::buffer();
  assign_value(result, b.get(b.count - offset));
  leave(epilogue);
}

// A call of the function's own definition: the body runs on the frame that
// is on top of the stacks.
void self_call() {
  int32_t body = engine::self().data1;
  ExecItem* after = engine::ep;
  run_body(body);
  engine::ep = after;
}

// Calls f.operator()<K>() for the kind of local stack `stack`.
template <typename F>
auto with_stack_kind(int32_t stack, F&& f) {
  switch (stack) {
    case engine::kNumberStack:
      return f.template operator()<ResultKind::kNumber>();
    case engine::kLogicStack:
      return f.template operator()<ResultKind::kLogic>();
    case engine::kTextStack:
      return f.template operator()<ResultKind::kText>();
    case engine::kIconStack:
      return f.template operator()<ResultKind::kIcon>();
    case engine::kMapStack:
      return f.template operator()<ResultKind::kMap>();
    case engine::kPictureStack:
      return f.template operator()<ResultKind::kPicture>();
    case engine::kSpriteStack:
      return f.template operator()<ResultKind::kSprite>();
    case engine::kSoundStack:
      return f.template operator()<ResultKind::kSound>();
    default:
      return f.template operator()<ResultKind::kMusic>();
  }
}

AnyHandler call_handler(ResultKind kind) {
  switch (kind) {
    case ResultKind::kCommand:
      return engine::any(call_command);
    case ResultKind::kNumber:
      return engine::any(call_number);
    case ResultKind::kLogic:
      return engine::any(call_logic);
    default:
      return with_stack_kind(engine::stack_of(kind),
                             []<ResultKind K>() { return engine::any(call_value<K>); });
  }
}

// ---- Call rule ---------------------------------------------------------------

int32_t section_first_child(const ItemSection& s, int32_t index) {
  if (!(s.items[index].flags & core::kItemHasChildren) || index + 1 >= s.count) return -1;
  return index + 1;
}

int32_t section_next_sibling(const ItemSection& s, int32_t child) {
  if (!(s.items[child].flags & core::kItemHasNext)) return -1;
  int32_t next = child + s.info[child].size;
  return next < s.count ? next : -1;
}

// The PROGRAM body of a definition root in LOCAL, or -1. Bodies must be
// top-level items of PROGRAM, the only ones with a code start.
int32_t body_of_definition(int32_t definition) {
  const ItemSection& local = engine::local_section();
  const ItemSection& program = engine::program_section();
  if (definition < 0 || definition >= local.count) return -1;
  const core::ProgramItem& root = local.items[definition];
  if (root.data_section != core::kSectionProgram) return -1;
  int32_t body = root.data_index;
  if (body < 0 || body >= program.count || program.info[body].parent != -1) return -1;
  return body;
}

// The local_offset of the definition's result local of a kind, or -1.
int32_t result_local_offset(int32_t definition, ResultKind kind) {
  const ItemSection& local = engine::local_section();
  int32_t variable = engine::variable_id_of(kind);
  for (int32_t c = section_first_child(local, definition); c >= 0;
       c = section_next_sibling(local, c)) {
    if (local.items[c].function_id != engine::kOparamId) continue;
    int32_t end = c + local.info[c].size;
    for (int32_t j = c; j < end && j < local.count; ++j) {
      if (local.items[j].function_id == variable) return local.info[j].local_offset;
    }
    return -1;
  }
  return -1;
}

// The argument expression given at the call site for local `local_index`:
// the first child of the call's direct child that refers to it, or -1.
int32_t argument_for(int32_t call, int32_t local_index) {
  if (call < 0) return -1;
  for (int32_t c = engine::tree_first_child(call); c >= 0; c = engine::tree_next_sibling(c)) {
    const core::ProgramItem& arg = engine::tree_item(c);
    if (arg.ref_section == core::kSectionLocal && arg.ref_index == local_index &&
        engine::tree_has_children(c)) {
      return engine::tree_first_child(c);
    }
  }
  return -1;
}

// Emits the prologue: one item per local of the definition, in order.
// Adds the number of elements pushed to each stack to pushed.
void emit_prologue(int32_t definition, int32_t call, int32_t pushed[engine::kLocalStackCount]) {
  const ItemSection& local = engine::local_section();
  int32_t header = engine::code_append(run_frame, -1);
  int32_t end = definition + local.info[definition].size;
  if (end > local.count) end = local.count;
  for (int32_t j = definition; j < end; ++j) {
    const core::ProgramItem& it = local.items[j];
    const engine::ItemInfo& inf = local.info[j];
    int32_t stack = engine::variable_stack(it.function_id);
    int32_t elements;
    if (stack >= 0) {
      if (inf.local_offset < 0) continue;
      elements = inf.list >= 0 ? g_lists.get(inf.list).size : 1;
      if (elements == 1) {
        int32_t start = engine::code_size();
        int32_t arg = argument_for(call, j);
        bool given = false;
        if (arg >= 0) {
          AnyHandler push =
              with_stack_kind(stack, []<ResultKind K>() { return engine::any(push_argument<K>); });
          engine::code_append(push);
          given = engine::compile(static_cast<ResultKind>(stack + 1), arg);
          if (!given) {
            engine::code_truncate(start);
          } else if (stack == engine::kNumberStack) {
            specialise_number_push(start);
          }
        }
        if (!given) {
          engine::code_append(
              with_stack_kind(stack, []<ResultKind K>() { return engine::any(push_initial<K>); }),
              inf.data_index);
        }
      } else {
        engine::code_append(
            with_stack_kind(stack,
                            []<ResultKind K>() { return engine::any(push_initial_copies<K>); }),
            inf.data_index, elements);
      }
    } else if (it.function_id == engine::kListId && inf.list >= 0) {
      stack = engine::kListStack;
      elements = 1;
      engine::code_append(push_descriptor, inf.list);
    } else {
      continue;
    }
    ++engine::code_at(header).data1;
    pushed[stack] += elements;
    engine::local_depth[stack] += elements;
  }
}

void emit_epilogue(const int32_t pushed[engine::kLocalStackCount]) {
  static constexpr int32_t kPopOrder[] = {
      engine::kNumberStack, engine::kTextStack,    engine::kLogicStack,  engine::kIconStack,
      engine::kMapStack,    engine::kPictureStack, engine::kSpriteStack, engine::kSoundStack,
      engine::kMusicStack,  engine::kListStack};
  int32_t header = engine::code_append(run_frame, -1);
  for (int32_t stack : kPopOrder) {
    if (pushed[stack] == 0) continue;
    AnyHandler pop =
        stack == engine::kListStack
            ? engine::any(pop_descriptors)
            : with_stack_kind(stack, []<ResultKind K>() { return engine::any(pop_locals<K>); });
    engine::code_append(pop, pushed[stack]);
    ++engine::code_at(header).data1;
  }
}

// A call of a definition, with call-site arguments from call (-1: none).
bool emit_call(ResultKind kind, int32_t definition, int32_t body, int32_t call) {
  int32_t result_offset = 0;
  if (kind != ResultKind::kCommand) {
    result_offset = result_local_offset(definition, kind);
    if (result_offset < 0) return false;
  }
  engine::code_append_call(call_handler(kind), body, result_offset);
  int32_t saved_depth[engine::kLocalStackCount];
  for (int32_t s = 0; s < engine::kLocalStackCount; ++s) saved_depth[s] = engine::local_depth[s];
  int32_t pushed[engine::kLocalStackCount] = {};
  emit_prologue(definition, call, pushed);
  emit_epilogue(pushed);
  for (int32_t s = 0; s < engine::kLocalStackCount; ++s) engine::local_depth[s] = saved_depth[s];
  return true;
}

template <ResultKind K>
bool call_rule(int32_t index) {
  const core::ProgramItem& it = engine::tree_item(index);
  if (it.ref_section == core::kSectionGlobal) {
    const ItemSection& global = engine::global_section();
    if (it.ref_index < 0 || it.ref_index >= global.count) return false;
    const core::ProgramItem& declaration = global.items[it.ref_index];
    if (declaration.function_id != engine::kFunctionId ||
        declaration.data_section != core::kSectionLocal) {
      return false;
    }
    int32_t definition = declaration.data_index;
    int32_t body = body_of_definition(definition);
    if (body < 0) return false;
    return emit_call(K, definition, body, index);
  }
  if (it.ref_section == core::kSectionLocal && K == ResultKind::kCommand) {
    int32_t body = body_of_definition(it.ref_index);
    if (body < 0) return false;
    engine::code_append_call(self_call, body);
    return true;
  }
  return false;
}

const engine::Translation kTable[] = {
    engine::custom(engine::kFunctionId, ResultKind::kCommand, call_rule<ResultKind::kCommand>),
    engine::custom(engine::kFunctionId, ResultKind::kNumber, call_rule<ResultKind::kNumber>),
    engine::custom(engine::kFunctionId, ResultKind::kLogic, call_rule<ResultKind::kLogic>),
    engine::custom(engine::kFunctionId, ResultKind::kText, call_rule<ResultKind::kText>),
    engine::custom(engine::kFunctionId, ResultKind::kIcon, call_rule<ResultKind::kIcon>),
    engine::custom(engine::kFunctionId, ResultKind::kMap, call_rule<ResultKind::kMap>),
    engine::custom(engine::kFunctionId, ResultKind::kPicture, call_rule<ResultKind::kPicture>),
    engine::custom(engine::kFunctionId, ResultKind::kSprite, call_rule<ResultKind::kSprite>),
    engine::custom(engine::kFunctionId, ResultKind::kSound, call_rule<ResultKind::kSound>),
    engine::custom(engine::kFunctionId, ResultKind::kMusic, call_rule<ResultKind::kMusic>),
};

}  // namespace

bool compile_main_call() {
  int32_t body = body_of_definition(0);
  if (body < 0) return false;
  return emit_call(ResultKind::kCommand, 0, body, -1);
}

bool is_call_handler(AnyHandler handler) {
  if (handler == engine::any(self_call)) return true;
  for (int k = 0; k < kResultKindCount; ++k) {
    if (handler == call_handler(static_cast<ResultKind>(k))) return true;
  }
  return false;
}

void register_call_translations() {
  engine::add_translations(kTable);
  // The result comes from its local's element.
  engine::mark_rounded(engine::any(call_number));
  engine::mark_assignment_form(engine::any(call_number), engine::kGlobal,
                               engine::any(assign_number_call<engine::kGlobal>));
  engine::mark_assignment_form(engine::any(call_number), engine::kLocal,
                               engine::any(assign_number_call<engine::kLocal>));
}

}  // namespace engine
