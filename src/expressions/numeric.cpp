// The translation table of the generic numeric functions.
#include "expressions/numeric.h"

#include "expressions/domain_entries.h"
#include "expressions/numeric_functions.h"

using namespace engine;

namespace expressions {

namespace {

using engine::nary;
using engine::params;

constexpr ResultKind kNumber = ResultKind::kNumber;

// random with a first child scales the generator's fraction by it; without
// one (or when it does not compile) it is the fraction itself.
constexpr engine::Param kRandomRange = engine::child(kNumber);

// The order here is the pattern first, then the text searched, although the pattern's slot number,
// 293, is the higher of the two. Neither slot is given a default value.
constexpr engine::Param kTextPosParams[] = {
    engine::slot(ResultKind::kText, 293),  // pattern
    engine::slot(ResultKind::kText, 292),  // text searched
};

// Fixes the result and the single operand to numbers, so that a row needs just its id and handler.
// The handler runs its operand itself, as numeric_square does with one run_number() call before it
// multiplies.
template <typename F>
engine::Translation number_of_number(int32_t id, F handler) {
  return params(id, kNumber, handler, engine::one_child<kNumber>());
}

// Differs from number_of_number in the operand's kind alone: the child is a text, the result is
// still a number.
template <typename F>
engine::Translation number_of_text(int32_t id, F handler) {
  return params(id, kNumber, handler, engine::one_child<ResultKind::kText>());
}

// The first handler of the arithmetic rows folds from left to right, so 2, 3, 2 under power gives
// (2^3)^2 = 64. With a single operand, subtract negates (5 gives -5) and divide takes the
// reciprocal (4 gives 0.25). The refine function at the end of a row picks a handler for two
// operands of known shapes; the bit operators have none and use one handler for any operand count.
const engine::Translation kTable[] = {
    // Operators; the second handler serves the single operand.
    nary(39, kNumber, numeric_add, engine::forward_number, kNumber, numeric_refine_add),
    nary(40, kNumber, numeric_subtract, numeric_negate, kNumber, numeric_refine_subtract),
    nary(41, kNumber, numeric_multiply, engine::forward_number, kNumber, numeric_refine_multiply),
    nary(42, kNumber, numeric_divide, numeric_reciprocal, kNumber, numeric_refine_divide),
    nary(89, kNumber, numeric_remainder, engine::forward_number, kNumber, numeric_refine_remainder),
    nary(111, kNumber, numeric_power, engine::forward_number, kNumber, numeric_refine_power),
    nary(733, kNumber, numeric_bit_and, numeric_bit_and, kNumber),
    nary(734, kNumber, numeric_bit_or, numeric_bit_or, kNumber),
    nary(735, kNumber, numeric_bit_xor, numeric_bit_xor, kNumber),
    // Functions of one number.
    number_of_number(90, numeric_sine),
    number_of_number(91, numeric_cosine),
    number_of_number(92, numeric_tangent),
    number_of_number(93, numeric_cotangent),
    number_of_number(94, numeric_arcsine),
    number_of_number(95, numeric_arccosine),
    number_of_number(96, numeric_arctangent),
    number_of_number(97, numeric_arccotangent),
    number_of_number(99, numeric_integer_part),
    number_of_number(100, numeric_fraction_part),
    number_of_number(101, numeric_absolute),
    number_of_number(102, numeric_square_root),
    number_of_number(103, numeric_factorial),
    entry_with_or_without(104, kNumber, kRandomRange, engine::any(numeric_random_scaled),
                          engine::any(numeric_random_unit)),
    number_of_number(106, numeric_to_radians),
    number_of_number(107, numeric_to_degrees),
    number_of_number(108, numeric_log10),
    number_of_number(109, numeric_ln),
    number_of_number(110, numeric_exp),
    number_of_number(424, numeric_square),
    number_of_number(683, numeric_increment),
    number_of_number(684, numeric_decrement),
    number_of_number(736, numeric_bit_not),
    number_of_number(738, numeric_bit_rol),
    number_of_number(739, numeric_bit_ror),
    // Numbers from texts.
    number_of_text(284, numeric_text_len),
    number_of_text(286, numeric_text_num),
    params(291, kNumber, numeric_text_pos, kTextPosParams),
    number_of_text(296, numeric_text_code),
    number_of_text(380, numeric_text_lines),
};

}  // namespace

void register_numeric_translations() {
  // Marks the fold handlers and their two-operand forms as rounded to double. It runs code because
  // the division's double forms depend on a processor check. A new folding operator needs its own
  // marking there besides its table row.
  numeric_mark_rounded_operators();
  engine::add_translations(kTable);
}

}  // namespace expressions
