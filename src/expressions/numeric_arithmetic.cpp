// Arithmetic operators and the integer-part functions.
#include <cpuid.h>
#include <emmintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/process_constants.h"
#include "engine/params.h"
#include "engine/variables.h"
#include "expressions/numeric_functions.h"
#include "expressions/operand_shapes.h"

using namespace core;
using namespace engine;

namespace expressions {

namespace {

// a == b and c == d (false for not-a-number) with one branch where the
// caller tests it: the compiler's own form of the two comparisons takes two
// to four, and more branches in a handler measured slower.
[[gnu::always_inline]] inline bool both_equal(double a, double b, double c, double d) {
  __m128d first = _mm_cmpeq_sd(_mm_set_sd(a), _mm_set_sd(b));
  __m128d second = _mm_cmpeq_sd(_mm_set_sd(c), _mm_set_sd(d));
  return _mm_cvtsi128_si32(_mm_castpd_si128(_mm_and_pd(first, second))) != 0;
}

// The value of a combined test, computed whole before the caller branches on
// it: the compiler otherwise splits a & b into a branch for each.
[[gnu::always_inline]] inline bool one_test(bool value) {
  asm("" : "+r"(value));
  return value;
}

// The steps of the folding operators, each computed in extended precision.
//
// +, -, *, / and mod of two doubles can also be computed in double where
// that gives the same value: exact(a, b, result) computes the double
// operation and says whether its result is the one the extended operation
// and its rounding to a double give: for +, -, * and mod, whether it is the
// exact value; for /, whether the exact quotient is far enough from a
// midpoint between doubles (see Divide). Where the double result is not
// exact, rounding the exact value to 64 bits and that to 53 (the x87 path)
// can differ from rounding it to 53 bits at once, so the caller takes the
// x87 path. The tests assume rounding to nearest, which
// start-up sets for both units; an infinite or not-a-number operand or
// result fails them, so those values (and the x87 unit's own rules for
// not-a-number) always take the x87 path.
struct Add {
  static constexpr bool kHasExact = true;
  static constexpr bool kNeedsFma = false;
  long double operator()(long double a, long double b) const { return a + b; }
  // Subtracting the operand of larger magnitude from the rounded sum is
  // exact (Dekker's Fast2Sum), so it gives back the other operand exactly
  // when the sum was exact; making both subtractions saves comparing the
  // magnitudes. (One branch for both: two branches, though fewer
  // instructions, measured slower.)
  [[gnu::always_inline]] static bool exact(double a, double b, double& sum) {
    sum = a + b;
    return both_equal(sum - a, b, sum - b, a);
  }
};
struct Subtract {
  static constexpr bool kHasExact = true;
  static constexpr bool kNeedsFma = false;
  long double operator()(long double a, long double b) const { return a - b; }
  // The same test for a + (-b).
  [[gnu::always_inline]] static bool exact(double a, double b, double& difference) {
    difference = a - b;
    return both_equal(a - difference, b, difference + b, a);
  }
};
struct Multiply {
  static constexpr bool kHasExact = true;
  static constexpr bool kNeedsFma = false;
  long double operator()(long double a, long double b) const { return a * b; }
  // First the cheap test: operands whose low 27 significand bits are all
  // clear (integers up to 2^26 among them) have at most 26 significant bits
  // each, so their exact product has at most 52 and is a double unless it
  // leaves the normal range; a rounded product from 2^-1022 to the largest
  // finite double then is that exact product. (Zeros, infinities and
  // not-a-number pass the bit test and fail the range test.) Otherwise the
  // product's rounding error, exactly (Dekker's product over Veltkamp's
  // split), as long as no partial product underflows, which a product of at
  // least 2^-960 rules out; a split or partial product that overflows gives
  // not-a-number. A zero product is exact when an operand is zero, otherwise
  // it underflowed.
  [[gnu::always_inline]] static bool exact(double a, double b, double& product) {
    product = a * b;
    uint64_t low_bits = (std::bit_cast<uint64_t>(a) | std::bit_cast<uint64_t>(b)) & 0x7ffffff;
    // The exponent field from 1 to 2046, without the sign: 2^-1022 up to the
    // largest finite double.
    uint64_t unsigned_bits = std::bit_cast<uint64_t>(product) << 1;
    if (one_test((low_bits == 0) & (unsigned_bits - (uint64_t{1} << 53) < uint64_t{2046} << 53)))
        [[likely]]
      return true;
    double magnitude = std::fabs(product);
    if (!(magnitude >= 0x1p-960)) return product == 0 && (a == 0 || b == 0);
    double a_high, a_low, b_high, b_low;
    split(a, a_high, a_low);
    split(b, b_high, b_low);
    double error = ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + a_low * b_low;
    return error == 0;
  }
  // value = high + low, each of at most 26 significant bits.
  [[gnu::always_inline]] static void split(double value, double& high, double& low) {
    double scaled = 134217729.0 * value;  // 2^27 + 1
    high = scaled - (scaled - value);
    low = value - high;
  }
};
// The quotient is 1 when the two values compare equal or either is
// not-a-number (unordered values count as equal, as an x87 comparison
// reports them).
struct Divide {
  static constexpr bool kHasExact = true;
  static constexpr bool kNeedsFma = true;
  long double operator()(long double dividend, long double divisor) const {
    if (!(dividend < divisor) && !(dividend > divisor)) return 1.0L;
    return dividend / divisor;
  }
  // The double quotient q is the exact quotient x rounded once; the x87
  // path rounds x to 64 bits and that to 53, which gives q unless the first
  // rounding lands on the midpoint m between q and its neighbour on x's
  // side. With both operands from 2^-250 to 2^250 in magnitude (so neither
  // zero, infinite nor not-a-number), the remainder r = a - q b is a double
  // (a multiple of the units of q and b, below half a unit of q times b),
  // which one fused multiply-add gives exactly, and x = q + r / b. r = 0: q
  // is exact (equal operands give 1, as the x87 path does). Otherwise, with
  // u the unit of q's last place, x lies |r / b| < u / 2 from q and m lies
  // u / 2 from q; m is in q's binade, where 64-bit values are u 2^-11 apart, so the
  // first rounding lands on m only from within u 2^-12 of it.
  // |r| < |b| u (1/2 - 2^-11), whose margin covers the rounding of that
  // bound, keeps x farther away. (Below a power of two q the midpoint is
  // u / 4 from q, but there both paths give q: a 64-bit value from that
  // midpoint up to q rounds to q, the midpoint by ties to even.)
  [[gnu::always_inline]] static bool exact(double a, double b, double& quotient) {
    quotient = a / b;
    double a_magnitude = std::fabs(a), b_magnitude = std::fabs(b);
    double remainder = std::fma(-quotient, b, a);
    // 2^e for q = 1.f x 2^e; u is 2^(e - 52).
    double scale = std::bit_cast<double>(std::bit_cast<uint64_t>(quotient) & 0x7ff0000000000000);
    return one_test((a_magnitude >= 0x1p-250) & (a_magnitude <= 0x1p250) &
                    (b_magnitude >= 0x1p-250) & (b_magnitude <= 0x1p250) &
                    (std::fabs(remainder) < scale * (0x1p-52 * (0.5 - 0x1p-11)) * b_magnitude));
  }
};
// The remainder of the truncated division has the sign of the dividend and
// is exact, as the repeated x87 partial remainder gives it; a divisor of 0
// and an infinite dividend give not-a-number. Being exact, it is the same
// value however it is computed: finite operands with a divisor other than 0
// take the partial remainder instruction in place, repeated while it reports
// the reduction incomplete (C2, the parity flag after sahf), instead of the
// C library's call; the others go to the C library for their not-a-number.
struct Remainder {
  // Integer operands, the commonest case, have the remainder of their
  // truncated integer division with the dividend's sign, which is the same
  // exact value (a zero included: -6 mod 3 is -0). The truncating
  // conversion gives -2^63 for every value beyond 64-bit integers and for
  // not-a-number, so an operand that converts back to itself is an integer
  // of at most 63 bits or -2^63 itself; a divisor of 0 or -1 (whose integer
  // remainder of -2^63 traps) fails.
  static constexpr bool kHasExact = true;
  static constexpr bool kNeedsFma = false;
  [[gnu::always_inline]] static bool exact(double a, double b, double& remainder) {
    int64_t ia = _mm_cvttsd_si64(_mm_set_sd(a));
    int64_t ib = _mm_cvttsd_si64(_mm_set_sd(b));
    if (!one_test(both_equal(static_cast<double>(ia), a, static_cast<double>(ib), b) &
                  (static_cast<uint64_t>(ib) + 1 > 1)))
      return false;
    remainder = std::copysign(static_cast<double>(ia % ib), a);
    return true;
  }
  long double operator()(long double a, long double b) const {
#if defined(__x86_64__) && !defined(__clang__)
    if (std::isfinite(a) && std::isfinite(b) && b != 0) {
      long double remainder;
      asm("1: fprem\n\t"
          "fnstsw %%ax\n\t"
          "sahf\n\t"
          "jp 1b"
          : "=t"(remainder)
          : "0"(a), "u"(b)
          : "ax", "cc");
      return remainder;
    }
#endif
    return std::fmod(a, b);
  }
};
struct Power {
  static constexpr bool kHasExact = false;
  static constexpr bool kNeedsFma = false;
  long double operator()(long double a, long double b) const { return std::pow(a, b); }
};

// Folds the operands of an operator item from left to right. The first
// operand and each partial result are kept as doubles; each step itself is
// computed in extended precision.
template <typename Step>
long double fold_operands() {
  int32_t more = engine::self().data1;
  double result = engine::double_param();
  while (more-- > 0) result = static_cast<double>(Step{}(result, engine::run_number()));
  return result;
}

// ---- Two operands of a known shape -----------------------------------------
//
// The arithmetic of a two-operand handler (operand_shapes.h) is the same
// expression as in fold_operands, so the result is the same to the bit.

// Round = false: the unrounded twin (engine::unrounded_form), the same
// value before its final rounding.
template <typename Step, bool Round>
struct Binary {
  template <Operand A, Operand B>
  static long double run() {
    auto a = first_operand<A, is_stored(B)>();
    if constexpr (Round) {
      return static_cast<double>(Step{}(a, next_operand<B>()));
    } else {
      return Step{}(a, next_operand<B>());
    }
  }
};

template <typename Step, bool Round = true>
constexpr auto kBinaryHandlers = shape_handlers<Binary<Step, Round>>();

// The value of the double form, for operands that are both doubles in SSE
// registers (the only ones it is marked for): the double result where the
// step shows it exact, otherwise the rounded x87 result.
template <typename Step, Operand A, Operand B>
[[gnu::always_inline]] inline double double_result() {
  if constexpr (Step::kHasExact && is_sse(A) && is_sse(B)) {
    double a = first_operand<A, false>();
    double b = next_double<B>();
    double result;
    if (Step::exact(a, b, result)) [[likely]]
      return result;
    return static_cast<double>(Step{}(a, b));
  } else {
    return static_cast<double>(Binary<Step, false>::template run<A, B>());
  }
}

// The assignment form of a double form (engine::assignment_form): the
// number assignment of the item before the operator's header, to a global
// or local variable, in one handler.
template <typename Step, engine::Form Target, Operand A, Operand B>
[[gnu::always_inline]] inline void assign_result() {
  const ExecItem& assignment = engine::self();
  int32_t noted_count = values::g_numbers.count;
  ++engine::ep;  // the operator's header, performed here
  double value = double_result<Step, A, B>();
  engine::store_assigned_number<Target>(assignment, noted_count, value);
}

// The handlers of both. A step whose test takes a fused multiply-add
// (kNeedsFma) has them built for processors that have it, and they are
// marked only where the processor does (mark_folding_rounded); elsewhere the
// step keeps its x87 forms.
template <typename Step, bool Fma = Step::kNeedsFma>
struct BinaryDouble {
  template <Operand A, Operand B>
  static double run() {
    return double_result<Step, A, B>();
  }
};
template <typename Step>
struct BinaryDouble<Step, true> {
  template <Operand A, Operand B>
  [[gnu::target("fma")]] static double run() {
    return double_result<Step, A, B>();
  }
};

template <typename Step, engine::Form Target, bool Fma = Step::kNeedsFma>
struct AssignBinary {
  template <Operand A, Operand B>
  static void run() {
    assign_result<Step, Target, A, B>();
  }
};
template <typename Step, engine::Form Target>
struct AssignBinary<Step, Target, true> {
  template <Operand A, Operand B>
  [[gnu::target("fma")]] static void run() {
    assign_result<Step, Target, A, B>();
  }
};

template <typename Step>
constexpr auto kDoubleHandlers = shape_handlers<BinaryDouble<Step>>();

template <typename Step, engine::Form Target>
constexpr auto kAssignHandlers = shape_handlers<AssignBinary<Step, Target>>();

template <typename Step>
AnyHandler refine_binary(ExecItem* header, ExecItem* last_operand) {
  return refine_by_shapes<Binary<Step, true>>(header, last_operand);
}

// Whether the processor has the fused multiply-add and the system saves the
// registers it uses (AVX state). Asked with cpuid directly: the compiler's
// own processor check links the C run-time's feature tables in front of the
// handlers, which moves every hot handler.
bool processor_has_fma() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned kFma = 1u << 12, kOsSavesState = 1u << 27, kAvx = 1u << 28;
  if ((ecx & (kFma | kOsSavesState | kAvx)) != (kFma | kOsSavesState | kAvx)) return false;
  unsigned saved_low, saved_high;
  asm("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
  return (saved_low & 6) == 6;  // SSE and AVX state
}

// Whether the processor runs the double forms of the step.
template <typename Step>
bool double_forms_supported() {
  if constexpr (Step::kNeedsFma) {
    return processor_has_fma();
  } else {
    return Step::kHasExact;
  }
}

// Every folding handler rounds each partial result, the last one too; the
// two-operand forms have unrounded twins and, where both operands are
// doubles and the step has an exactness test that the processor runs,
// double forms. (Where an
// operand comes from the x87 unit, moving it to an SSE register costs the
// store and reload that the double form would save.)
template <typename Step>
void mark_folding_rounded(NumberHandler group) {
  engine::mark_rounded(engine::any(group));
  bool double_forms = double_forms_supported<Step>();
  for (size_t i = 0; i < kBinaryHandlers<Step>.size(); ++i) {
    engine::mark_rounded(engine::any(kBinaryHandlers<Step>[i]));
    engine::mark_unrounded_form(engine::any(kBinaryHandlers<Step>[i]),
                                engine::any(kBinaryHandlers<Step, false>[i]));
    auto a = static_cast<Operand>(i / kOperandShapes);
    auto b = static_cast<Operand>(i % kOperandShapes);
    if (double_forms && is_sse(a) && is_sse(b)) {
      engine::mark_double_form(engine::any(kBinaryHandlers<Step>[i]),
                               engine::any(kDoubleHandlers<Step>[i]));
      engine::mark_assignment_form(engine::any(kDoubleHandlers<Step>[i]), engine::kGlobal,
                                   engine::any(kAssignHandlers<Step, engine::kGlobal>[i]));
      engine::mark_assignment_form(engine::any(kDoubleHandlers<Step>[i]), engine::kLocal,
                                   engine::any(kAssignHandlers<Step, engine::kLocal>[i]));
    }
  }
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

long double numeric_add() { return fold_operands<Add>(); }
long double numeric_subtract() { return fold_operands<Subtract>(); }
long double numeric_negate() { return -engine::run_number(); }
long double numeric_multiply() { return fold_operands<Multiply>(); }
long double numeric_divide() { return fold_operands<Divide>(); }
long double numeric_reciprocal() { return 1.0L / engine::run_number(); }
long double numeric_remainder() { return fold_operands<Remainder>(); }
long double numeric_power() { return fold_operands<Power>(); }

void numeric_mark_rounded_operators() {
  mark_folding_rounded<Add>(numeric_add);
  mark_folding_rounded<Subtract>(numeric_subtract);
  mark_folding_rounded<Multiply>(numeric_multiply);
  mark_folding_rounded<Divide>(numeric_divide);
  mark_folding_rounded<Remainder>(numeric_remainder);
  mark_folding_rounded<Power>(numeric_power);
}

AnyHandler numeric_refine_add(ExecItem* header, ExecItem* last_operand) {
  return refine_binary<Add>(header, last_operand);
}
AnyHandler numeric_refine_subtract(ExecItem* header, ExecItem* last_operand) {
  return refine_binary<Subtract>(header, last_operand);
}
AnyHandler numeric_refine_multiply(ExecItem* header, ExecItem* last_operand) {
  return refine_binary<Multiply>(header, last_operand);
}
AnyHandler numeric_refine_divide(ExecItem* header, ExecItem* last_operand) {
  return refine_binary<Divide>(header, last_operand);
}
AnyHandler numeric_refine_remainder(ExecItem* header, ExecItem* last_operand) {
  return refine_binary<Remainder>(header, last_operand);
}
AnyHandler numeric_refine_power(ExecItem* header, ExecItem* last_operand) {
  return refine_binary<Power>(header, last_operand);
}

long double numeric_integer_part() { return to_wrapped_int(engine::run_number()); }

long double numeric_fraction_part() {
  long double a = engine::run_number();
  return a - static_cast<long double>(to_wrapped_int(a));
}

long double numeric_absolute() { return std::fabs(engine::run_number()); }

long double numeric_square() {
  long double a = engine::run_number();
  return a * a;
}

long double numeric_increment() { return engine::run_number() + 1.0L; }

long double numeric_decrement() { return engine::run_number() - 1.0L; }

long double numeric_factorial() { return factorial_of(int_param()); }

}  // namespace expressions
