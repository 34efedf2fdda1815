// Literals and constants compile to constant items; their values are fixed
// here, before the run.
#include "engine/literals.h"

#include <numbers>

#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/structural_ids.h"

namespace engine {

namespace {

engine::Translation number(int32_t id, long double value) {
  int32_t data1, data2;
  engine::split_double(static_cast<double>(value), data1, data2);
  return engine::leaf(id, ResultKind::kNumber, engine::number_constant, data1, data2);
}

bool numeric_literal_rule(int32_t index) {
  engine::code_append_number(engine::literal_value(engine::program_section(), index));
  return true;
}

// Directions and the other multiples of pi are the doubles nearest to the
// mathematical values, so they are computed in extended precision.
constexpr long double kPi = std::numbers::pi_v<long double>;

}  // namespace

void register_literal_translations() {
  static const engine::Translation kTable[] = {
      engine::custom(engine::kNumId, ResultKind::kNumber, numeric_literal_rule),
      number(17, 0),
      number(18, 1),
      number(19, 2),
      number(20, 3),
      number(21, 4),
      number(22, 5),
      number(23, 6),
      number(24, 7),
      number(25, 8),
      number(26, 9),
      number(113, 0),
      number(349, 0),
      number(114, kPi / 4),
      number(115, kPi / 2),
      number(116, 3 * kPi / 4),
      number(117, kPi),
      number(118, 5 * kPi / 4),
      number(119, 3 * kPi / 2),
      number(120, 7 * kPi / 4),
      number(98, kPi),
      number(633, 2 * kPi),
      number(105, std::numbers::e_v<long double>),
      number(634, 0.03125L),
      number(635, -1),
      number(737, 4294967295.0L),
      number(350, 92),
      number(351, 161),
      number(352, 163),
      number(353, 165),
      engine::leaf(engine::kTrueId, ResultKind::kLogic, engine::logic_true),
      engine::leaf(engine::kFalseId, ResultKind::kLogic, engine::logic_false),
  };
  engine::add_translations(kTable);
}

}  // namespace engine
