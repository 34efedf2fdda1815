// Execution items and the calling protocol that every handler follows.
//
// A compiled program is one flat array of ExecItem, the code array. Each
// function of the program tree is one item followed by the items of its
// parameters. There is no interpreter loop and no operand stack: running an
// item means calling its handler, and a handler obtains each parameter by
// running the next item itself.
//
// The protocol
// ------------
// * The execution pointer `engine::ep` always points at the next item to run.
//   Running item q: ep = q + 1, then call q->handler (one indirect call).
// * On entry a handler's own item is ep[-1]; read data1/data2 through
//   engine::self() before running any parameter.
// * A handler pulls its parameters in compiled order with the run_* helpers
//   below, or jumps over one it does not need with engine::skip_next(). When it
//   returns, ep must stand just after its last parameter item, whatever path
//   it took.
// * Results, by kind:
//     command   void h()                    run_command()
//     number    long double h()             run_number()  (extended precision;
//                                           store as double wherever kept)
//     logic     uint8_t h()  0 / non-zero   run_logic()
//     text, icon, map, picture, sprite, sound, music:
//               void h(T& result)           run_value(result)
//   Numbers are pulled with run_number() or double_param(), which perform
//   constants and number variables in place instead of calling them. A
//   parent may compile an operand to its double form, double h(), and pull
//   it with run_double() (see "Double forms" below); no other code runs it.
//   A value handler assigns its result into the caller's handle (new
//   reference, previous value released); it never returns a handle of its
//   own. The caller initialises the handle to the kind's empty value and
//   releases it after use.
// * Run flags: any non-zero value makes sequences skip their remaining
//   commands, loops end and waits return. stop_quit is never cleared;
//   stop_return and stop_break are cleared by user-function calls after the
//   body, stop_break also by the loop that ends because of it.
// * Call-depth budget: starts at 200; a user-function call decrements it
//   before its body and increments it after; the body runs only while the
//   decremented value is 0 or more. A body that is not run counts towards
//   the calls' own periodic check (engine::run_loop_poll() every kSkippedBodies
//   skips), the only one a recursion that never loops or waits reaches.
//
// Writing a family of handlers
// ----------------------------
// A module translates its identifiers by a table of engine::Translation, one
// entry per (identifier, result kind), built with the makers at the end of
// this file (static const tables: handlers are stored through a cast, so the
// tables are filled before main, not at compile time), and registers it from
// a function of its own:
//
//   namespace {
//   long double add_handler() { ... }        // data1 = operands - 1
//   long double sin_handler() { return sinl(engine::run_number()); }
//   constexpr engine::Param kLineParams[] = {
//       engine::child(ResultKind::kNumber),                 // colour
//       engine::slot(ResultKind::kNumber, 309, 1.0),        // pen width [1]
//       engine::slot(ResultKind::kNumber, 310, 0.0)};       // x1 [0] ...
//   const engine::Translation kTable[] = {
//       engine::nary(39, ResultKind::kNumber, add_handler, engine::forward_number,
//                  ResultKind::kNumber),
//       engine::params(90, ResultKind::kNumber, sin_handler,
//                    engine::one_child<ResultKind::kNumber>()),
//       engine::params(308, ResultKind::kCommand, line_handler, kLineParams),
//   };
//   }  // namespace
//   void register_numeric_translations() { engine::add_translations(kTable); }
//
// and adds one call of that function to register_builtin_translations()
// in src/app/translation_modules.cpp (the list of modules; the compiler
// itself is never edited). The compiler looks an (identifier, kind) pair up
// in the merged table; an identifier with no entry for the kind wanted
// compiles to nothing there and the caller falls back to its default.
//
// Parameter shapes and what the compiler emits for each:
//   leaf    the handler item with the entry's data1/data2, no parameters.
//   params  the handler item, then each Param in order:
//             child(K)         the next child in order (the first for the
//                              first child entry, ...) under rule K; if it is
//                              missing or fails, the whole entry fails;
//             slot(K, id, d)   the first child of the item's child with
//                              identifier id (slot code 20000 + id) that has
//                              children and compiles under K; otherwise the
//                              default: a number constant d, logic true when
//                              d != 0, the kind's empty value for texts,
//                              icons, pictures, sounds, music and sprites,
//                              the board map (map 0) for maps;
//             command_slot(id) the children of slot id as a command sequence
//                              (no_operation when absent), its first item's
//                              skip set to the slot's length.
//   nary    a header item {group handler, data1 = operands - 1}, then every
//           child that compiles under K, each operand's first item carrying
//           the distance to the end of all operands in its skip. One operand:
//           the header takes the single handler. No operand: the entry fails.
//   custom  a function bool(int32_t item) that emits the items itself with
//           the building blocks of engine/compiler.h; it must leave the code
//           array as it found it when it fails.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "engine/identifiers.h"
#include "values/globals.h"
#include "values/value_buffer.h"

// The execution pointer is read and bumped by every item, so it lives in a
// callee-saved register where the compiler can keep it there: the build
// reserves VORLIN_EP_REGISTER in every translation unit of the project (GCC on
// x86-64), which therefore never uses it for anything else, and library code
// saves and restores it like any callee-saved register. Elsewhere (clang) it
// is a plain global. While library code runs (a callback from Qt, the C
// library or a test framework), the register holds the library's value:
// such a callback must not read ep, and one that runs items saves ep first
// and restores it before it returns (engine::SavedEp).
#ifdef VORLIN_EP_REGISTER
#define VORLIN_EP_DECLARATION register ExecItem* ep asm(VORLIN_EP_REGISTER)
#else
#define VORLIN_EP_DECLARATION extern ExecItem* ep
#endif

namespace engine {

// A handler as stored; cast to the kind's signature when it is called.
using AnyHandler = void (*)();
using CommandHandler = void (*)();
using NumberHandler = long double (*)();
using LogicHandler = uint8_t (*)();
template <typename T>
using ValueHandler = void (*)(T& result);

struct ExecItem {
  AnyHandler handler;  // the routine that performs the item
  int32_t data1;       // meaning fixed by the handler
  int32_t data2;       // for number_constant: data1 and data2 hold one double
  int32_t skip;        // items from here to the end of the stretch a parent may jump
};

// Run flags.
constexpr uint32_t stop_quit = 0x01;
constexpr uint32_t stop_return = 0x02;
constexpr uint32_t stop_break = 0x04;

constexpr int32_t kCallBudget = 200;
constexpr int32_t kLoopIterations = 50;
// Bodies that calls skip (budget spent or stack nearly full) between two
// periodic checks of the calls. In virtual time each check is a tick, so
// they are enough that a program that ends normally practically never
// reaches one, and few enough that a runaway recursion of small bodies
// reaches many a second. In real time a check is one clock read, so it
// comes often, and closing the window ends a recursion of bodies of any
// cost at once.
constexpr int32_t kSkippedBodies = 1 << 16;
constexpr int32_t kSkippedBodiesRealTime = 64;

// Process-wide execution state (main thread only).
VORLIN_EP_DECLARATION;        // next item to run
extern uint32_t run_flags;    // stop_* bits, 0 while running normally
extern int32_t call_budget;   // remaining user-function nesting
extern int32_t loop_counter;  // iterations to the loops' next periodic check
extern int32_t skip_counter;  // skipped bodies to the calls' next periodic check

// The code array; items are appended only by the compiler, so addresses are
// stable while the program runs.
extern ExecItem* code;
extern int32_t code_count;

// The item of the handler that is running; valid on entry, before it runs
// any parameter.
inline const ExecItem& self() { return ep[-1]; }

template <typename F>
inline F handler_as(const ExecItem* item) {
  return reinterpret_cast<F>(item->handler);
}

// Running the next item, one per result kind.
inline void run_command() {
  ExecItem* q = ep++;
  handler_as<CommandHandler>(q)();
}
long double number_constant();
long double global_number();
long double local_number();

// The commonest number items, a constant and a global or local variable,
// are performed in place exactly as their handlers would, without the call.
// What each of them reads, shared by every place that performs them so:
inline double constant_value(const ExecItem* q) {
  double value;
  std::memcpy(&value, &q->data1, sizeof value);
  return value;
}
inline double global_value(const ExecItem* q) { return values::g_numbers.data[q->data1]; }
inline double local_value(const ExecItem* q) {
  return values::g_numbers.get(values::g_numbers.count - q->data1);
}

// stored_number sets value and returns true for those three items.
inline bool stored_number(const ExecItem* q, double& value) {
  if (q->handler == reinterpret_cast<AnyHandler>(number_constant)) {
    value = constant_value(q);
    return true;
  }
  if (q->handler == reinterpret_cast<AnyHandler>(global_number)) {
    value = global_value(q);
    return true;
  }
  if (q->handler == reinterpret_cast<AnyHandler>(local_number)) {
    value = local_value(q);
    return true;
  }
  return false;
}

inline long double run_number() {
  ExecItem* q = ep++;
  // Written out rather than through stored_number, so that a stored double
  // is loaded straight into extended precision.
  if (q->handler == reinterpret_cast<AnyHandler>(number_constant)) return constant_value(q);
  if (q->handler == reinterpret_cast<AnyHandler>(global_number)) return global_value(q);
  if (q->handler == reinterpret_cast<AnyHandler>(local_number)) return local_value(q);
  return handler_as<NumberHandler>(q)();
}

// The next item as a number stored as a double; a stored number needs no
// rounding, so it never passes through extended precision.
inline double double_param() {
  ExecItem* q = ep++;
  double value;
  if (stored_number(q, value)) return value;
  return static_cast<double>(handler_as<NumberHandler>(q)());
}
inline uint8_t run_logic() {
  ExecItem* q = ep++;
  return handler_as<LogicHandler>(q)();
}
template <typename T>
inline void run_value(T& result) {
  ExecItem* q = ep++;
  handler_as<ValueHandler<T>>(q)(result);
}

// Jumps over the next item and everything its skip covers.
inline void skip_next() { ep += ep->skip; }

// Keeps the value that ep holds when it is made and puts it back when it
// goes. Code that sets ep outside any handler (the start of a run, a test)
// holds one for the time it runs items: its caller may be library code that
// keeps a value of its own in ep's register, as a callee-saved register.
class SavedEp {
 public:
  SavedEp() : saved_(ep) {}
  ~SavedEp() { ep = saved_; }
  SavedEp(const SavedEp&) = delete;
  SavedEp& operator=(const SavedEp&) = delete;

 private:
  ExecItem* saved_;
};

// Runs the item at a code position from outside any handler (the run loop
// starts the main call so) and gives where the item left ep; ep itself is
// given back as the caller had it.
inline ExecItem* run_command_at(ExecItem* item) {
  SavedEp saved;
  ep = item + 1;
  handler_as<CommandHandler>(item)();
  return ep;
}

// The commands that follow, remaining + 1 of them, as run_sequence runs
// them: before each, a set run flag jumps over it and all the rest.
inline void run_commands(int32_t remaining) {
  for (;;) {
    if (run_flags != 0) {
      skip_next();
      return;
    }
    run_command();
    if (--remaining < 0) return;
  }
}

// The next N commands of a sequence (N >= 1) as run_commands(N - 1) runs
// them, for a caller that has just found the run flags clear: the first
// command runs without the check. Written out for a fixed N, so that a
// short loop body runs straight through, without a loop of its own.
template <int N>
inline void run_commands_checked() {
  static_assert(N >= 1);
  run_command();
  if constexpr (N > 1) {
    if (run_flags != 0) {
      skip_next();
      return;
    }
    run_commands_checked<N - 1>();
  }
}

void run_single();
void run_sequence();

// Runs the next item as run_command does; a sequence header (the compiled
// form of every command slot and function body) is performed in place,
// saving its call.
inline void run_block() {
  ExecItem* q = ep++;
  if (q->handler == reinterpret_cast<AnyHandler>(run_single)) {
    if (run_flags != 0) {
      skip_next();
      return;
    }
    run_command();
    return;
  }
  if (q->handler == reinterpret_cast<AnyHandler>(run_sequence)) {
    run_commands(q->data1);
    return;
  }
  handler_as<CommandHandler>(q)();
}

inline void run_block_at(ExecItem* item) {
  ep = item;
  run_block();
}

// A command slot that a loop runs round after round: its header is looked
// at once, and each run() then does what run_block_at(item) does.
class Block {
 public:
  explicit Block(ExecItem* item) : item_(item), remaining_(sequence_length(item)) {}

  void run() const {
    if (remaining_ >= 0) {
      ep = item_ + 1;
      run_commands(remaining_);
    } else {
      run_block_at(item_);
    }
  }

  // Does what run() does, for a caller that has just found the run flags
  // clear, with N = commands() (0: any number, or no sequence header).
  template <int N>
  void run_checked() const {
    if constexpr (N == 0) {
      run();
    } else {
      ep = item_ + 1;
      run_commands_checked<N>();
    }
  }

  // The number of commands of a sequence header, else 0.
  int32_t commands() const { return remaining_ + 1; }

 private:
  // run_commands' count for a sequence header, else -1.
  static int32_t sequence_length(const ExecItem* item) {
    if (item->handler == reinterpret_cast<AnyHandler>(run_single)) return 0;
    if (item->handler == reinterpret_cast<AnyHandler>(run_sequence)) return item->data1;
    return -1;
  }

  ExecItem* item_;
  int32_t remaining_;
};

// Seconds become nominal timer ticks at this rate (values/params.h has the
// conversions from numbers to integers, int_param and tick_param among them).
constexpr long double kTicksPerSecond = 18.20648L;

// Generic handlers of the engine.
void no_operation();
void run_single();
void run_sequence();
long double number_constant();
long double forward_number();
uint8_t forward_logic();
uint8_t logic_true();
uint8_t logic_false();
template <typename T>
void forward_value(T& result) {
  run_value(result);
}

// Number handlers whose result is always a double (a stored number, or a
// value rounded to one before it is returned). A caller that would round
// such a result to a double may take it as it is: the rounding changes
// nothing. Modules mark theirs when they register their translations.
void mark_rounded(AnyHandler handler);
bool is_rounded(AnyHandler handler);

// Some rounded handlers have a twin that returns the same value before its
// final rounding to a double. A parent that rounds the value to a double at
// once (a number assignment) may run the twin instead: rounding twice to a
// double is rounding once, and the twin saves the store and reload of the
// first rounding. unrounded_form gives the twin, or nullptr.
void mark_unrounded_form(AnyHandler handler, AnyHandler twin);
AnyHandler unrounded_form(AnyHandler handler);

// Double forms. Some rounded handlers have a twin `double h()` that gives
// the same value, to the bit, in an SSE register instead of on the x87
// stack. A parent that takes the value as a double (a number assignment, an
// operand of a two-operand operator) puts the twin into the operand's item
// when it is compiled (use_double_form) and runs the item with
// run_double(). That parent is the only code that ever runs the item, so no
// other caller meets a double form.
using DoubleHandler = double (*)();
void mark_double_form(AnyHandler handler, AnyHandler twin);
// Puts the double form of the item's handler into the item; false, leaving
// the item as it is, when the handler has none.
bool use_double_form(ExecItem& item);

inline double run_double() {
  ExecItem* q = ep++;
  return handler_as<DoubleHandler>(q)();
}

// Assignment forms. A number assignment whose value runs in its double form
// may be performed by one handler of the value's module instead of two
// calls: the assignment's item (its target's data as the assignment has
// them) takes the handler that the double form names for the target's
// variable form (engine::Form of variables.h), and the value's items follow
// unchanged. Such a handler performs the value's first item in place (ep
// steps over it; it runs the operands after it), stores exactly what the
// double form gives as the assignment would, and leaves ep after the value.
// A number handler that the assignment calls at once (one without a double
// form, such as the user-function call) may name assignment forms in the
// same way, keyed by the handler itself.
void mark_assignment_form(AnyHandler double_form, int32_t form, AnyHandler handler);
// The handler for a double form and a target form, or nullptr.
AnyHandler assignment_form(AnyHandler double_form, int32_t form);

// Splits a double into the data words of a number_constant item (low word
// in data1) and back.
void split_double(double value, int32_t& data1, int32_t& data2);
double join_double(int32_t data1, int32_t data2);

// Resets the run flags, the budget and the loop counter for a new run.
void reset_run_state();

// ---- Translation registry ------------------------------------------------

enum class Shape : uint8_t { kLeaf, kParams, kNary, kCustom };
enum class ParamForm : uint8_t { kChild, kSlot, kCommandSlot };

struct Param {
  ParamForm form;
  ResultKind kind;
  int32_t slot_id;        // slot identifier (slot code = 20000 + slot_id)
  double number_default;  // numbers: the default; logic: true when non-zero
};

constexpr Param child(ResultKind kind) { return {ParamForm::kChild, kind, -1, 0.0}; }
constexpr Param slot(ResultKind kind, int32_t slot_id, double number_default = 0.0) {
  return {ParamForm::kSlot, kind, slot_id, number_default};
}
constexpr Param command_slot(int32_t slot_id) {
  return {ParamForm::kCommandSlot, ResultKind::kCommand, slot_id, 0.0};
}

using CustomRule = bool (*)(int32_t item);

// For an n-ary entry: given the compiled header (data1 = operands - 1) and
// the first item of its last operand, a handler specialised for the shape
// of the operands, or nullptr to keep the group handler. The specialised
// handler must give exactly the group handler's result; it may run its
// operands in their double forms, which the refinement then puts in.
using Refine = AnyHandler (*)(ExecItem* header, ExecItem* last_operand);

struct Translation {
  int32_t id;
  ResultKind kind;
  Shape shape;
  AnyHandler handler;  // leaf, params: the item's handler; nary: group handler
  AnyHandler single;   // nary: handler for exactly one operand
  int32_t data1;
  int32_t data2;
  const Param* params;  // params: the parameters in compiled order
  int32_t param_count;
  ResultKind operand_kind;  // nary: kind of every operand
  CustomRule custom;        // custom: the rule itself
  Refine refine = nullptr;  // nary: operand-shape specialisation, if any
};

// Handlers of any result kind are stored as AnyHandler.
template <typename F>
inline AnyHandler any(F f) {
  return reinterpret_cast<AnyHandler>(f);
}

// One first-child parameter of a kind, for tables of one-parameter functions.
template <ResultKind K>
inline constexpr Param kOneChild[] = {child(K)};
template <ResultKind K>
constexpr std::span<const Param> one_child() {
  return kOneChild<K>;
}

template <typename F>
inline Translation leaf(int32_t id, ResultKind kind, F handler, int32_t data1 = 0,
                        int32_t data2 = 0) {
  return {id,      kind, Shape::kLeaf,         any(handler), nullptr, data1, data2,
          nullptr, 0,    ResultKind::kCommand, nullptr,      nullptr};
}
template <typename F>
inline Translation params(int32_t id, ResultKind kind, F handler, std::span<const Param> ps,
                          int32_t data1 = 0, int32_t data2 = 0) {
  return {id,
          kind,
          Shape::kParams,
          any(handler),
          nullptr,
          data1,
          data2,
          ps.data(),
          static_cast<int32_t>(ps.size()),
          ResultKind::kCommand,
          nullptr,
          nullptr};
}
template <typename F, typename G>
inline Translation nary(int32_t id, ResultKind kind, F group, G single, ResultKind operand_kind,
                        Refine refine = nullptr) {
  return {id,      kind, Shape::kNary, any(group), any(single), 0, 0,
          nullptr, 0,    operand_kind, nullptr,    refine};
}
inline Translation custom(int32_t id, ResultKind kind, CustomRule rule) {
  return {id,      kind, Shape::kCustom,       nullptr, nullptr, 0, 0,
          nullptr, 0,    ResultKind::kCommand, rule,    nullptr};
}

// Adds a module's entries; a later entry for the same identifier and kind
// replaces an earlier one. Entries must outlive the compilation (static
// tables).
void add_translations(std::span<const Translation> table);

// The entry for an identifier and kind, or nullptr.
const Translation* find_translation(int32_t id, ResultKind kind);

// Puts entry (nullptr: none) in place of the one for its identifier and
// kind and gives the one it replaced, so that a temporary replacement can
// be undone exactly, including one for an identifier that had no entry.
const Translation* replace_translation(int32_t id, ResultKind kind, const Translation* entry);

}  // namespace engine
