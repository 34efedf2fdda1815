// Handlers of two number operands specialised for the operands' compiled
// shape.
//
// Most operators and comparisons have two operands, and most operands are a
// constant, a number variable or another operator. For those the compiler
// picks a handler that reads each operand in the form it was compiled to,
// without the handler compares of double_param and run_number; the handler
// takes its first operand as double_param would and its second as
// run_number would, so it gives exactly the general handler's result.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/exec.h"
#include "engine/variables.h"

namespace expressions {

enum class Operand { kConstant, kGlobal, kLocal, kElement, kDouble, kRounded, kRun };
constexpr int kOperandShapes = 7;

// kElement: a number list element read, performed in place
// (engine::number_element_value); kDouble: an item run in its double form
// (engine::use_double_form), which taking the shape puts in; kRounded: an
// item whose handler returns a value that is already a double
// (engine::is_rounded), which the first operand therefore need not round.
inline Operand take_shape(engine::ExecItem* q) {
  if (q->handler == engine::any(engine::number_constant)) return Operand::kConstant;
  if (q->handler == engine::any(engine::global_number)) return Operand::kGlobal;
  if (q->handler == engine::any(engine::local_number)) return Operand::kLocal;
  if (engine::is_number_element(q->handler)) return Operand::kElement;
  if (engine::use_double_form(*q)) return Operand::kDouble;
  if (engine::is_rounded(q->handler)) return Operand::kRounded;
  return Operand::kRun;
}

// The readers below are forced inline: they are a few instructions each in
// every shape handler, and the compiler's unit growth limit otherwise leaves
// some of them out of line in a file of many handlers.
template <Operand S>
[[gnu::always_inline]] inline double stored_operand(const engine::ExecItem* q) {
  if constexpr (S == Operand::kConstant) {
    return engine::constant_value(q);
  } else if constexpr (S == Operand::kGlobal) {
    return engine::global_value(q);
  } else if constexpr (S == Operand::kLocal) {
    return engine::local_value(q);
  } else {
    static_assert(S == Operand::kElement);
    return engine::number_element_value(q);
  }
}

constexpr bool is_stored(Operand s) { return s <= Operand::kLocal; }
// Shapes whose value arrives as a double in an SSE register.
constexpr bool is_sse(Operand s) { return s <= Operand::kDouble; }

// The next operand as double_param gives it. A rounded result that is used
// at once stays in extended precision (it holds a double), saving a store
// and reload; held across the call of the second operand, it is kept as a
// double, which is cheaper to keep than an extended value.
template <Operand S, bool KeepExtended>
[[gnu::always_inline]] inline auto first_operand() {
  using Value = std::conditional_t<KeepExtended, long double, double>;
  engine::ExecItem* q = engine::ep++;
  if constexpr (S == Operand::kRun) {
    return static_cast<double>(engine::handler_as<engine::NumberHandler>(q)());
  } else if constexpr (S == Operand::kRounded) {
    return static_cast<Value>(engine::handler_as<engine::NumberHandler>(q)());
  } else if constexpr (S == Operand::kDouble) {
    return engine::handler_as<engine::DoubleHandler>(q)();
  } else {
    return stored_operand<S>(q);
  }
}

// The next operand as run_number gives it.
template <Operand S>
[[gnu::always_inline]] inline long double next_operand() {
  engine::ExecItem* q = engine::ep++;
  if constexpr (S == Operand::kRun || S == Operand::kRounded) {
    return engine::handler_as<engine::NumberHandler>(q)();
  } else if constexpr (S == Operand::kDouble) {
    return engine::handler_as<engine::DoubleHandler>(q)();
  } else {
    return stored_operand<S>(q);
  }
}

// The same for a shape whose value is a double in an SSE register, kept so.
template <Operand S>
[[gnu::always_inline]] inline double next_double() {
  static_assert(is_sse(S));
  engine::ExecItem* q = engine::ep++;
  if constexpr (S == Operand::kDouble) {
    return engine::handler_as<engine::DoubleHandler>(q)();
  } else {
    return stored_operand<S>(q);
  }
}

// The handlers Form::run<A, B> for every pair of shapes, indexed by
// A * kOperandShapes + B.
template <typename Form, size_t... I>
constexpr auto shape_handlers(std::index_sequence<I...>) {
  return std::array{Form::template run<static_cast<Operand>(I / kOperandShapes),
                                       static_cast<Operand>(I % kOperandShapes)>...};
}
template <typename Form>
constexpr auto shape_handlers() {
  return shape_handlers<Form>(std::make_index_sequence<kOperandShapes * kOperandShapes>());
}

// An engine::Refine: the handler of Form for the shapes of two operands;
// nullptr (the group handler) for more.
template <typename Form>
engine::AnyHandler refine_by_shapes(engine::ExecItem* header, engine::ExecItem* last_operand) {
  if (header->data1 != 1) return nullptr;
  static constexpr auto kHandlers = shape_handlers<Form>();
  int a = static_cast<int>(take_shape(header + 1));
  int b = static_cast<int>(take_shape(last_operand));
  return engine::any(kHandlers[a * kOperandShapes + b]);
}

}  // namespace expressions
