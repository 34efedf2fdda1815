// The handlers of the generic numeric functions, shared between their
// subject files and the translation table in numeric.cpp. Each follows the
// calling protocol of engine/exec.h and returns its result in extended
// precision.
#pragma once

#include "engine/exec.h"

namespace expressions {

// Operators over data1 + 1 operands (numeric_arithmetic.cpp).
long double numeric_add();
long double numeric_subtract();
long double numeric_negate();  // - with one operand
long double numeric_multiply();
long double numeric_divide();
long double numeric_reciprocal();  // / with one operand
long double numeric_remainder();
long double numeric_power();

// Two-operand forms of the operators above for the operands' compiled shape
// (engine::Refine), chosen by the compiler.
engine::AnyHandler numeric_refine_add(engine::ExecItem* header, engine::ExecItem* last_operand);
engine::AnyHandler numeric_refine_subtract(engine::ExecItem* header,
                                           engine::ExecItem* last_operand);
engine::AnyHandler numeric_refine_multiply(engine::ExecItem* header,
                                           engine::ExecItem* last_operand);
engine::AnyHandler numeric_refine_divide(engine::ExecItem* header, engine::ExecItem* last_operand);
engine::AnyHandler numeric_refine_remainder(engine::ExecItem* header,
                                            engine::ExecItem* last_operand);
engine::AnyHandler numeric_refine_power(engine::ExecItem* header, engine::ExecItem* last_operand);
// Marks all of them as giving doubles (engine::mark_rounded) and gives the
// two-operand forms their unrounded twins (engine::mark_unrounded_form) and,
// where both operands are doubles, their double forms
// (engine::mark_double_form): +, -, * and mod always, / where the processor
// has the fused multiply-add that its test takes.
void numeric_mark_rounded_operators();

// Functions of the first child (numeric_arithmetic.cpp).
long double numeric_integer_part();
long double numeric_fraction_part();
long double numeric_absolute();
long double numeric_square();
long double numeric_increment();
long double numeric_decrement();
long double numeric_factorial();

// x87 mathematics (numeric_maths.cpp).
long double numeric_sine();
long double numeric_cosine();
long double numeric_tangent();
long double numeric_cotangent();
long double numeric_arcsine();
long double numeric_arccosine();
long double numeric_arctangent();
long double numeric_arccotangent();
long double numeric_square_root();
long double numeric_to_radians();
long double numeric_to_degrees();
long double numeric_log10();
long double numeric_ln();
long double numeric_exp();

// Random numbers (numeric_random.cpp): random_step, and a times random_step
// with a evaluated first.
long double numeric_random_unit();
long double numeric_random_scaled();

// Bit operations on bits_param values (numeric_bits.cpp).
long double numeric_bit_and();
long double numeric_bit_or();
long double numeric_bit_xor();
long double numeric_bit_not();
long double numeric_bit_rol();
long double numeric_bit_ror();

// Numbers from texts (numeric_texts.cpp).
long double numeric_text_len();
long double numeric_text_num();
long double numeric_text_pos();
long double numeric_text_code();
long double numeric_text_lines();

}  // namespace expressions
