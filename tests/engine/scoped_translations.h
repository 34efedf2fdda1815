// A test's own translation entries, in place of the registered ones only
// while the test needs them, so that no test leaves its replacements to the
// tests that run after it in the same process.
#pragma once

#include <span>
#include <vector>

#include "app/translation_modules.h"
#include "engine/exec.h"

namespace fixture {

// Registers a table in place of the entries for the same identifiers and
// kinds for its own lifetime, then puts the replaced entries (or their
// absence) back. Nested scopes undo in reverse order.
class ScopedTranslations {
 public:
  explicit ScopedTranslations(std::span<const engine::Translation> table) : table_(table) {
    app::register_builtin_translations();
    for (const engine::Translation& t : table_)
      replaced_.push_back(engine::replace_translation(t.id, t.kind, &t));
  }
  ~ScopedTranslations() {
    for (size_t i = table_.size(); i-- > 0;)
      engine::replace_translation(table_[i].id, table_[i].kind, replaced_[i]);
  }
  ScopedTranslations(const ScopedTranslations&) = delete;
  ScopedTranslations& operator=(const ScopedTranslations&) = delete;

 private:
  std::span<const engine::Translation> table_;
  std::vector<const engine::Translation*> replaced_;
};

// The registered entry for an identifier and kind without its refinement by
// operand shapes, for its own lifetime: the general handler, compiled as it
// comes, against which a test holds the specialised ones.
class WithoutRefinement {
 public:
  WithoutRefinement(int32_t id, engine::ResultKind kind)
      : entry_(general(id, kind)), scope_(std::span(&entry_, 1)) {}

 private:
  static engine::Translation general(int32_t id, engine::ResultKind kind) {
    app::register_builtin_translations();
    engine::Translation entry = *engine::find_translation(id, kind);
    entry.refine = nullptr;
    return entry;
  }
  engine::Translation entry_;
  ScopedTranslations scope_;
};

}  // namespace fixture
