// The handlers of the generic numeric functions, shared between their
// subject files and the translation table in numeric.cpp. Each follows the
// calling protocol of engine/exec.h and returns its result in extended
// precision.
#pragma once

#include "engine/exec.h"

namespace numeric {

// Operators over data1 + 1 operands (numeric_arithmetic.cpp).
long double add();
long double subtract();
long double negate();  // - with one operand
long double multiply();
long double divide();
long double reciprocal();  // / with one operand
long double remainder();
long double power();

// Two-operand forms of the operators above for the operands' compiled shape
// (exec::Refine), chosen by the compiler.
AnyHandler refine_add(const ExecItem* header, const ExecItem* last_operand);
AnyHandler refine_subtract(const ExecItem* header, const ExecItem* last_operand);
AnyHandler refine_multiply(const ExecItem* header, const ExecItem* last_operand);
AnyHandler refine_divide(const ExecItem* header, const ExecItem* last_operand);
AnyHandler refine_remainder(const ExecItem* header, const ExecItem* last_operand);
AnyHandler refine_power(const ExecItem* header, const ExecItem* last_operand);
// Marks all of them as giving doubles (exec::mark_rounded) and gives the
// two-operand forms their unrounded twins (exec::mark_unrounded_form).
void mark_rounded_operators();

// Functions of the first child (numeric_arithmetic.cpp).
long double integer_part();
long double fraction_part();
long double absolute();
long double square();
long double increment();
long double decrement();
long double factorial();

// x87 mathematics (numeric_maths.cpp).
long double sine();
long double cosine();
long double tangent();
long double cotangent();
long double arcsine();
long double arccosine();
long double arctangent();
long double arccotangent();
long double square_root();
long double to_radians();
long double to_degrees();
long double log10();
long double ln();
long double exp();

// Random numbers (numeric_random.cpp): random_step, and a times random_step
// with a evaluated first.
long double random_unit();
long double random_scaled();

// Bit operations on bits_param values (numeric_bits.cpp).
long double bit_and();
long double bit_or();
long double bit_xor();
long double bit_not();
long double bit_rol();
long double bit_ror();

// Numbers from texts (numeric_texts.cpp).
long double text_len();
long double text_num();
long double text_pos();
long double text_code();
long double text_lines();

}  // namespace numeric
