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
  int32_t n = engine::self().data1;
  double sum = engine::double_param();
  for (int32_t i = 0; i < n; ++i) sum = static_cast<double>(sum + engine::run_number());
  return sum;
}
inline long double subtract_numbers() {
  int32_t n = engine::self().data1;
  double r = engine::double_param();
  for (int32_t i = 0; i < n; ++i) r = static_cast<double>(r - engine::run_number());
  return r;
}
inline long double negate_number() { return -engine::run_number(); }
inline long double multiply_numbers() {
  int32_t n = engine::self().data1;
  double r = engine::double_param();
  for (int32_t i = 0; i < n; ++i) r = static_cast<double>(r * engine::run_number());
  return r;
}
inline uint8_t less_than() {
  long double a = engine::run_number();
  long double b = engine::run_number();
  return a < b;
}
inline uint8_t equal_numbers() {
  long double a = engine::run_number();
  long double b = engine::run_number();
  return a == b;
}
inline long double probe() {
  ++g_probe_runs;
  return engine::run_number();
}
inline void text_probe(values::Text& result) {
  ++g_probe_runs;
  engine::run_value(result);
}

inline constexpr engine::Param kTwoNumbers[] = {engine::child(engine::ResultKind::kNumber),
                                                engine::child(engine::ResultKind::kNumber)};
inline const engine::Translation kTestHandlers[] = {
    engine::nary(kAdd, engine::ResultKind::kNumber, add_numbers, engine::forward_number,
                 engine::ResultKind::kNumber),
    engine::nary(kSub, engine::ResultKind::kNumber, subtract_numbers, negate_number,
                 engine::ResultKind::kNumber),
    engine::nary(kMul, engine::ResultKind::kNumber, multiply_numbers, engine::forward_number,
                 engine::ResultKind::kNumber),
    engine::params(kLess, engine::ResultKind::kLogic, less_than, kTwoNumbers),
    engine::params(kEqual, engine::ResultKind::kLogic, equal_numbers, kTwoNumbers),
    engine::params(kProbe, engine::ResultKind::kNumber, probe,
                   engine::one_child<engine::ResultKind::kNumber>()),
    engine::params(kTextProbe, engine::ResultKind::kText, text_probe,
                   engine::one_child<engine::ResultKind::kText>()),
};

// The handlers above in place of the families' entries while it lives.
class TestHandlers : public ScopedTranslations {
 public:
  TestHandlers() : ScopedTranslations(kTestHandlers) {}
};

}  // namespace fixture
