// The translation table of the generic numeric functions.
#include "expressions/numeric.h"

#include "expressions/domain_entries.h"
#include "expressions/numeric_handlers.h"

namespace {

using exec::nary;
using exec::params;

constexpr ResultKind kNumber = ResultKind::kNumber;

// random with a first child scales the generator's fraction by it; without
// one (or when it does not compile) it is the fraction itself.
constexpr exec::Param kRandomRange = exec::child(kNumber);

constexpr exec::Param kTextPosParams[] = {
    exec::slot(ResultKind::kText, 293),  // pattern
    exec::slot(ResultKind::kText, 292),  // text searched
};

template <typename F>
exec::Translation number_of_number(int32_t id, F handler) {
  return params(id, kNumber, handler, exec::one_child<kNumber>());
}

template <typename F>
exec::Translation number_of_text(int32_t id, F handler) {
  return params(id, kNumber, handler, exec::one_child<ResultKind::kText>());
}

const exec::Translation kTable[] = {
    // Operators; the second handler serves the single operand.
    nary(39, kNumber, numeric::add, exec::forward_number, kNumber, numeric::refine_add),
    nary(40, kNumber, numeric::subtract, numeric::negate, kNumber, numeric::refine_subtract),
    nary(41, kNumber, numeric::multiply, exec::forward_number, kNumber, numeric::refine_multiply),
    nary(42, kNumber, numeric::divide, numeric::reciprocal, kNumber, numeric::refine_divide),
    nary(89, kNumber, numeric::remainder, exec::forward_number, kNumber, numeric::refine_remainder),
    nary(111, kNumber, numeric::power, exec::forward_number, kNumber, numeric::refine_power),
    nary(733, kNumber, numeric::bit_and, numeric::bit_and, kNumber),
    nary(734, kNumber, numeric::bit_or, numeric::bit_or, kNumber),
    nary(735, kNumber, numeric::bit_xor, numeric::bit_xor, kNumber),
    // Functions of one number.
    number_of_number(90, numeric::sine),
    number_of_number(91, numeric::cosine),
    number_of_number(92, numeric::tangent),
    number_of_number(93, numeric::cotangent),
    number_of_number(94, numeric::arcsine),
    number_of_number(95, numeric::arccosine),
    number_of_number(96, numeric::arctangent),
    number_of_number(97, numeric::arccotangent),
    number_of_number(99, numeric::integer_part),
    number_of_number(100, numeric::fraction_part),
    number_of_number(101, numeric::absolute),
    number_of_number(102, numeric::square_root),
    number_of_number(103, numeric::factorial),
    domain_entries::with_or_without(104, kNumber, kRandomRange, exec::any(numeric::random_scaled),
                                    exec::any(numeric::random_unit)),
    number_of_number(106, numeric::to_radians),
    number_of_number(107, numeric::to_degrees),
    number_of_number(108, numeric::log10),
    number_of_number(109, numeric::ln),
    number_of_number(110, numeric::exp),
    number_of_number(424, numeric::square),
    number_of_number(683, numeric::increment),
    number_of_number(684, numeric::decrement),
    number_of_number(736, numeric::bit_not),
    number_of_number(738, numeric::bit_rol),
    number_of_number(739, numeric::bit_ror),
    // Numbers from texts.
    number_of_text(284, numeric::text_len),
    number_of_text(286, numeric::text_num),
    params(291, kNumber, numeric::text_pos, kTextPosParams),
    number_of_text(296, numeric::text_code),
    number_of_text(380, numeric::text_lines),
};

}  // namespace

void register_numeric_translations() {
  numeric::mark_rounded_operators();
  exec::add_translations(kTable);
  domain_entries::add_ready(numeric_domain_entries());
}
