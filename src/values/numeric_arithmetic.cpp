// Arithmetic operators and the integer-part functions.
#include <cmath>

#include "core/process_constants.h"
#include "values/numeric_handlers.h"
#include "values/params.h"

namespace numeric {

namespace {

// Folds the operands of an operator item from left to right. The first
// operand and each partial result are kept as doubles; each step itself is
// computed in extended precision.
template <typename Step>
long double fold_operands(Step step) {
  int32_t more = exec::self().data1;
  double result = exec::double_param();
  while (more-- > 0) result = static_cast<double>(step(result, exec::run_number()));
  return result;
}

// The quotient step of divide: 1 when the two values compare equal or
// either is not-a-number.
long double divide_step(long double dividend, long double divisor) {
  // Unordered values (not-a-number) count as equal, as an x87 comparison
  // reports them.
  if (!(dividend < divisor) && !(dividend > divisor)) return 1.0L;
  return dividend / divisor;
}

// 171! overflows to plus infinity; negative arguments mirror the table with
// the sign of (-1)^m.
long double factorial_of(int32_t n) {
  constexpr int32_t kLast = kFactorialCount - 1;
  if (n >= 0) return g_factorials[n > kLast ? kLast : n];
  int64_t m = -static_cast<int64_t>(n);
  if (m > kLast - 1) return -static_cast<long double>(g_factorials[kLast]);
  long double value = g_factorials[m];
  return m % 2 != 0 ? -value : value;
}

}  // namespace

long double add() {
  return fold_operands([](long double a, long double b) { return a + b; });
}

long double subtract() {
  return fold_operands([](long double a, long double b) { return a - b; });
}

long double negate() { return -exec::run_number(); }

long double multiply() {
  return fold_operands([](long double a, long double b) { return a * b; });
}

long double divide() { return fold_operands(divide_step); }

long double reciprocal() { return 1.0L / exec::run_number(); }

// The remainder of the truncated division has the sign of the dividend and
// is exact, as the repeated x87 partial remainder gives it; a divisor of 0
// and an infinite dividend give not-a-number.
long double remainder() {
  return fold_operands([](long double a, long double b) { return std::fmod(a, b); });
}

long double power() {
  return fold_operands([](long double a, long double b) { return std::pow(a, b); });
}

long double integer_part() { return to_wrapped_int(exec::run_number()); }

long double fraction_part() {
  long double a = exec::run_number();
  return a - static_cast<long double>(to_wrapped_int(a));
}

long double absolute() { return std::fabs(exec::run_number()); }

long double square() {
  long double a = exec::run_number();
  return a * a;
}

long double increment() { return exec::run_number() + 1.0L; }

long double decrement() { return exec::run_number() - 1.0L; }

long double factorial() { return factorial_of(int_param()); }

}  // namespace numeric
