// Expressions given as small item trees, compiled by the real compiler and
// run as the engine runs them. The tree becomes the body of a function in
// PROGRAM; compile_program makes that section the current one and the
// expression is then translated on its own.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

#include "app/translation_modules.h"
#include "core/image_format.h"
#include "engine/compiler.h"
#include "engine/exec.h"

namespace tree {

struct Node {
  int32_t id;
  std::vector<Node> children;
  int32_t data_index = -1;
};

// An identifier outside the vocabulary that stands for a number constant of
// the test: the entry of g_number_constants at its data_index.
constexpr int32_t kNumberConstant = 1000;

inline std::vector<double> g_number_constants;

inline Node N(double value) {
  g_number_constants.push_back(value);
  return {kNumberConstant, {}, static_cast<int32_t>(g_number_constants.size() - 1)};
}

inline Node F(int32_t id, std::vector<Node> children = {}) { return {id, std::move(children)}; }

class Compiled {
 public:
  // Compiles expression under kind; extra translates the test's own
  // identifiers outside the vocabulary.
  Compiled(engine::ResultKind kind, Node expression,
           std::span<const engine::Translation> extra = {}) {
    flatten(F(kFunctionId, {std::move(expression)}), 0);
    for (size_t i = 0; i < items_.size(); ++i) {
      for (size_t j = i + 1; j < items_.size() && depth_[j] >= depth_[i]; ++j) {
        if (depth_[j] == depth_[i]) {
          items_[i].flags |= core::kItemHasNext;
          break;
        }
      }
      if (i + 1 < items_.size() && depth_[i + 1] == depth_[i] + 1)
        items_[i].flags |= core::kItemHasChildren;
    }
    info_.resize(items_.size() + 1);
    engine::ItemSection program{items_.data(), info_.data(), static_cast<int32_t>(items_.size())};
    engine::ItemSection empty;
    engine::tree_pass(program);
    app::register_builtin_translations();
    engine::compile_program(empty, empty, program);
    static const engine::Translation kConstants[] = {
        engine::custom(kNumberConstant, engine::ResultKind::kNumber, number_constant_rule),
    };
    engine::add_translations(kConstants);
    engine::add_translations(extra);
    start_ = engine::code_size();
    compiled_ = engine::compile(kind, 1);
  }

  bool compiled() const { return compiled_; }
  int32_t items() const { return engine::code_size() - start_; }
  engine::ExecItem& item(int32_t n) const { return engine::code[start_ + n]; }

  // Runs the compiled items through run_item, which must consume them all.
  template <typename Run>
  void run(Run run_item) const {
    engine::SavedEp saved;
    engine::ep = engine::code + start_;
    run_item();
    const engine::ExecItem* end = engine::ep;
    EXPECT_EQ(end, engine::code + engine::code_size());
  }

  // The number result as a program stores it.
  double run_number() const {
    double result = 0;
    run([&] { result = static_cast<double>(engine::run_number()); });
    return result;
  }

 private:
  static constexpr int32_t kFunctionId = 47;

  static bool number_constant_rule(int32_t item) {
    engine::code_append_number(g_number_constants[engine::tree_item(item).data_index]);
    return true;
  }

  void flatten(const Node& node, int depth) {
    items_.push_back(core::ProgramItem{0, 0, -1, -1, node.data_index, -1, -1, node.id});
    depth_.push_back(depth);
    for (const Node& c : node.children) flatten(c, depth + 1);
  }

  std::vector<core::ProgramItem> items_;
  std::vector<int> depth_;
  std::vector<engine::ItemInfo> info_;
  int32_t start_ = 0;
  bool compiled_ = false;
};

}  // namespace tree
