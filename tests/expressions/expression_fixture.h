// Expressions compiled and run inside a program, as start-up would: the main
// function assigns the expression to a global result variable, which the
// test then reads. Probes (items that count their runs) show which operands
// were evaluated.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/program_fixture.h"
#include "expressions/logic.h"
#include "expressions/text_functions.h"

namespace expression {

using fixture::I;
using fixture::Item;
using fixture::num;
using fixture::slot;

// Probes on free identifiers: each counts its runs and passes its first
// child's value on.
constexpr int32_t kNumberProbe = 50;
constexpr int32_t kLogicProbe = 52;
constexpr int32_t kTextProbe = 55;

inline int g_probe_runs = 0;

inline long double number_probe() {
  ++g_probe_runs;
  return engine::run_number();
}
inline uint8_t logic_probe() {
  ++g_probe_runs;
  return engine::run_logic();
}
inline void text_probe(values::Text& result) {
  ++g_probe_runs;
  engine::run_value(result);
}

class Evaluation {
 public:
  Evaluation() {
    // The engine's test handlers stand in for some operators; the families'
    // own entries take their places again.
    expressions::register_logic_translations();
    expressions::register_text_translations();
    static const engine::Translation kProbes[] = {
        engine::params(kNumberProbe, engine::ResultKind::kNumber, number_probe,
                       engine::one_child<engine::ResultKind::kNumber>()),
        engine::params(kLogicProbe, engine::ResultKind::kLogic, logic_probe,
                       engine::one_child<engine::ResultKind::kLogic>()),
        engine::params(kTextProbe, engine::ResultKind::kText, text_probe,
                       engine::one_child<engine::ResultKind::kText>()),
    };
    engine::add_translations(kProbes);
    g_probe_runs = 0;
  }
  ~Evaluation() {
    values::g_icons.destroy();
    values::g_maps.destroy();
    values::g_sprites.destroy();
  }

  fixture::Program& program() { return p_; }

  // A program text literal; its text number is its index in the text buffer.
  Item literal(std::string_view chars) {
    values::Text t = values::text_from_chars(chars.data(), static_cast<int32_t>(chars.size()));
    int32_t index = values::g_texts.add(t);
    values::text_release(t);
    // The shared empty text carries no number.
    if (!chars.empty()) values::g_texts.data[index]->number = index;
    Item literal = I(engine::kTextConstId);
    literal.name_index = index;
    return literal;
  }

  // A global variable of a handle kind holding value (one new reference).
  template <typename T>
  Item handle_var(const std::string& label, int32_t id, values::ValueBuffer<T>& buffer, T value) {
    Item v = I(id);
    v.label = label;
    v.data_index = buffer.add(value);
    p_.global(std::move(v));
    return p_.ref(label);
  }

  bool logic(Item expression) {
    p_.global(fixture::Program::var(engine::kLogicId, "result"));
    run(std::move(expression));
    return values::g_logic.get(result_index()) != 0;
  }

  // The result's block, valid until the evaluation ends.
  values::Text text_block(Item expression) {
    p_.global(fixture::Program::text_var("result", "unchanged"));
    run(std::move(expression));
    return values::g_texts.get(result_index());
  }

  std::string text(Item expression) {
    values::Text t = text_block(std::move(expression));
    return std::string(values::text_chars(t), static_cast<size_t>(values::text_length(t)));
  }

 private:
  void run(Item expression) {
    p_.function("main", {}, {});
    p_.body("main", {p_.set("result", std::move(expression))});
    p_.compile();
    p_.run();
  }
  int32_t result_index() const {
    return p_.global_section().info[p_.index_of("result")].data_index;
  }

  fixture::Program p_;
};

}  // namespace expression
