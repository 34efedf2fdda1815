// Mathematical functions on the x87 unit. The trigonometric, root and
// logarithm instructions are used as they stand, so that results agree bit
// for bit with what the instructions give (including the sine of the double
// nearest pi, which the x87 unit reduces with its own 66-bit pi).
#include <cmath>
#include <limits>

#include "expressions/numeric_functions.h"

namespace expressions {

#if !(defined(__x86_64__) || defined(__i386__))
#error "numeric_maths.cpp needs the x87 floating-point unit"
#endif

namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// The x87 trigonometric instructions reduce arguments below 2^63 only; they
// leave larger ones (and infinities) unchanged, which reads as not-a-number.
constexpr long double kTrigonometricLimit = 9223372036854775808.0L;

bool reducible(long double x) { return std::fabs(x) < kTrigonometricLimit; }

// Multipliers of the angle conversions, the doubles nearest pi/180 and
// 180/pi.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

long double x87_round(long double x) {
  long double r;
  asm("frndint" : "=t"(r) : "0"(x));
  return r;
}

// 2^x - 1 for x in [-1, 1].
long double x87_2xm1(long double x) {
  long double r;
  asm("f2xm1" : "=t"(r) : "0"(x));
  return r;
}

// x * 2^trunc(e).
long double x87_scale(long double x, long double e) {
  long double r;
  asm("fscale" : "=t"(r) : "0"(x), "u"(e));
  return r;
}

long double x87_sin(long double x) {
  if (!reducible(x)) return kNaN;
  long double r;
  asm("fsin" : "=t"(r) : "0"(x));
  return r;
}

long double x87_cos(long double x) {
  if (!reducible(x)) return kNaN;
  long double r;
  asm("fcos" : "=t"(r) : "0"(x));
  return r;
}

long double x87_tan(long double x) {
  if (!reducible(x)) return kNaN;
  long double one, r;  // fptan pushes 1 above the tangent
  asm("fptan" : "=t"(one), "=u"(r) : "0"(x));
  return r;
}

// The angle of (x, y): arctan(y / x) in the quadrant of the point.
long double x87_atan2(long double y, long double x) {
  long double r;
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

long double x87_sqrt(long double x) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

// log2(x) x log10(2) and log2(x) x ln(2): 0 gives minus infinity, negative
// values not-a-number.
long double x87_log10(long double x) {
  long double r;
  asm("fldlg2\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(x));
  return r;
}

long double x87_ln(long double x) {
  long double r;
  asm("fldln2\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(x));
  return r;
}

// e^x = 2^(x log2(e)): the exponent is split into its nearest integer,
// applied by scaling, and the remaining fraction in [-0.5, 0.5], raised by
// the 2^x - 1 instruction. Infinite arguments would leave infinity minus
// infinity as the fraction; their limits are given directly.
long double x87_exp(long double x) {
  if (std::isinf(x)) return x > 0 ? kInfinity : 0.0L;
  long double t;
  asm("fldl2e\n\tfmulp" : "=t"(t) : "0"(x));
  long double whole = x87_round(t);
  return x87_scale(x87_2xm1(t - whole) + 1.0L, whole);
}

}  // namespace

long double numeric_sine() { return x87_sin(engine::run_number()); }
long double numeric_cosine() { return x87_cos(engine::run_number()); }
long double numeric_tangent() { return x87_tan(engine::run_number()); }
long double numeric_cotangent() { return 1.0L / x87_tan(engine::run_number()); }

// arcsin a = angle of (sqrt(1 - a^2), a); outside -1 to 1 the root is
// not-a-number and so is the result.
long double numeric_arcsine() {
  long double a = engine::run_number();
  return x87_atan2(a, x87_sqrt(1.0L - a * a));
}

long double numeric_arccosine() {
  long double a = engine::run_number();
  return x87_atan2(x87_sqrt(1.0L - a * a), a);
}

long double numeric_arctangent() { return x87_atan2(engine::run_number(), 1.0L); }

// arctan(1 / a): 0 gives pi/2 and minus zero -pi/2 through the infinities.
long double numeric_arccotangent() { return x87_atan2(1.0L / engine::run_number(), 1.0L); }

long double numeric_square_root() { return x87_sqrt(engine::run_number()); }

long double numeric_to_radians() { return engine::run_number() * kRadiansPerDegree; }
long double numeric_to_degrees() { return engine::run_number() * kDegreesPerRadian; }

long double numeric_log10() { return x87_log10(engine::run_number()); }
long double numeric_ln() { return x87_ln(engine::run_number()); }
long double numeric_exp() { return x87_exp(engine::run_number()); }

}  // namespace expressions
