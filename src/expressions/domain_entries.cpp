#include "expressions/domain_entries.h"

#include "engine/compiler.h"
#include "engine/value_kinds.h"

namespace domain_entries {

namespace {

// The rules find their handlers and parameter through the item's own
// registered entry, so one rule per result kind serves every identifier.
template <ResultKind K>
const exec::Translation& entry_of(int32_t item) {
  return *exec::find_translation(compiler::item(item).function_id, K);
}

// Compiles the item's first child under the entry's parameter kind.
bool compile_first_child(const exec::Translation& entry, int32_t item) {
  int32_t first = compiler::first_child(item);
  return first >= 0 && compiler::compile(entry.params[0].kind, first);
}

template <ResultKind K>
bool optional_rule(int32_t item) {
  const exec::Translation& entry = entry_of<K>(item);
  compiler::append(entry.handler);
  if (compile_first_child(entry, item)) return true;
  if (entry.single != nullptr)
    compiler::append(entry.single);
  else
    compiler::append_default(entry.params[0].kind, entry.params[0].number_default);
  return true;
}

template <ResultKind K>
bool with_or_without_rule(int32_t item) {
  const exec::Translation& entry = entry_of<K>(item);
  int32_t start = compiler::code_size();
  compiler::append(entry.handler);
  if (compile_first_child(entry, item)) return true;
  compiler::truncate(start);
  compiler::append(entry.single);
  return true;
}

exec::CustomRule optional_rule_of(ResultKind kind) {
  exec::CustomRule rule = nullptr;
  engine::for_each_value_kind([&]<ResultKind K>() {
    if (K == kind) rule = optional_rule<K>;
  });
  return rule;
}

exec::CustomRule with_or_without_rule_of(ResultKind kind) {
  if (kind == ResultKind::kCommand) return with_or_without_rule<ResultKind::kCommand>;
  exec::CustomRule rule = nullptr;
  engine::for_each_value_kind([&]<ResultKind K>() {
    if (K == kind) rule = with_or_without_rule<K>;
  });
  return rule;
}

exec::Translation custom_entry(int32_t id, ResultKind kind, exec::CustomRule rule,
                               const exec::Param& param, AnyHandler handler, AnyHandler single) {
  exec::Translation t = exec::custom(id, kind, rule);
  t.handler = handler;
  t.single = single;
  t.params = &param;
  t.param_count = 1;
  return t;
}

}  // namespace

exec::Translation leaf(int32_t id, ResultKind kind, AnyHandler handler) {
  return exec::leaf(id, kind, handler);
}

exec::Translation slots(int32_t id, ResultKind kind, std::span<const exec::Param> params,
                        AnyHandler handler) {
  return exec::params(id, kind, handler, params);
}

exec::Translation optional(int32_t id, ResultKind kind, const exec::Param& param,
                           AnyHandler handler, AnyHandler default_value) {
  return custom_entry(id, kind, optional_rule_of(kind), param, handler, default_value);
}

exec::Translation with_or_without(int32_t id, ResultKind kind, const exec::Param& param,
                                  AnyHandler with_child, AnyHandler without_child) {
  return custom_entry(id, kind, with_or_without_rule_of(kind), param, with_child, without_child);
}

bool ready(const exec::Translation& entry) {
  if (entry.handler == nullptr) return false;
  return entry.custom != with_or_without_rule_of(entry.kind) || entry.single != nullptr;
}

void add_ready(std::span<const exec::Translation> entries) {
  for (const exec::Translation& entry : entries)
    if (ready(entry)) exec::add_translations({&entry, 1});
}

const exec::Translation* find(std::span<const exec::Translation> entries, int32_t id) {
  for (const exec::Translation& entry : entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace domain_entries
