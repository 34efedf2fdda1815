// Small arithmetic, comparison and probe handlers for engine tests, so that
// programs can compute without the expression families. Registered after the
// built-in tables, so they take the place of any family entry for the same
// identifier while a TestHandlers lives; the family entries come back when
// it ends, so later tests in the same process compile with the real ones.
#pragma once

#include "engine/exec.h"
#include "engine/scoped_translations.h"
#include "values/text.h"

namespace fixture {

constexpr int32_t kAdd = 39;
constexpr int32_t kSub = 40;
constexpr int32_t kMul = 41;
constexpr int32_t kLess = 34;         // two numbers: a < b
constexpr int32_t kEqual = 29;        // two numbers: a = b
constexpr int32_t kProbe = 1001;      // number: counts its runs, returns its child
constexpr int32_t kTextProbe = 1002;  // text: counts its runs, returns its child

inline int g_probe_runs = 0;

inline long double add_numbers() {
  int32_t n = exec::self().data1;
  double sum = exec::double_param();
  for (int32_t i = 0; i < n; ++i) sum = static_cast<double>(sum + exec::run_number());
  return sum;
}
inline long double subtract_numbers() {
  int32_t n = exec::self().data1;
  double r = exec::double_param();
  for (int32_t i = 0; i < n; ++i) r = static_cast<double>(r - exec::run_number());
  return r;
}
inline long double negate_number() { return -exec::run_number(); }
inline long double multiply_numbers() {
  int32_t n = exec::self().data1;
  double r = exec::double_param();
  for (int32_t i = 0; i < n; ++i) r = static_cast<double>(r * exec::run_number());
  return r;
}
inline uint8_t less_than() {
  long double a = exec::run_number();
  long double b = exec::run_number();
  return a < b;
}
inline uint8_t equal_numbers() {
  long double a = exec::run_number();
  long double b = exec::run_number();
  return a == b;
}
inline long double probe() {
  ++g_probe_runs;
  return exec::run_number();
}
inline void text_probe(Text& result) {
  ++g_probe_runs;
  exec::run_value(result);
}

inline constexpr exec::Param kTwoNumbers[] = {exec::child(ResultKind::kNumber),
                                              exec::child(ResultKind::kNumber)};
inline const exec::Translation kTestHandlers[] = {
    exec::nary(kAdd, ResultKind::kNumber, add_numbers, exec::forward_number, ResultKind::kNumber),
    exec::nary(kSub, ResultKind::kNumber, subtract_numbers, negate_number, ResultKind::kNumber),
    exec::nary(kMul, ResultKind::kNumber, multiply_numbers, exec::forward_number,
               ResultKind::kNumber),
    exec::params(kLess, ResultKind::kLogic, less_than, kTwoNumbers),
    exec::params(kEqual, ResultKind::kLogic, equal_numbers, kTwoNumbers),
    exec::params(kProbe, ResultKind::kNumber, probe, exec::one_child<ResultKind::kNumber>()),
    exec::params(kTextProbe, ResultKind::kText, text_probe, exec::one_child<ResultKind::kText>()),
};

// The handlers above in place of the families' entries while it lives.
class TestHandlers : public ScopedTranslations {
 public:
  TestHandlers() : ScopedTranslations(kTestHandlers) {}
};

}  // namespace fixture
