/*
 * Builds compiler entries for functions and keeps a list of the tables that declare them. The
 * entry builders only fill in Translation records; for optional parameters they attach a rule that
 * runs later, during compilation, looks the record up again by the item's function id and emits
 * the handler and what follows it. Registration passes on just the entries whose handlers are
 * present, while the whole table is remembered, so lookups also find those still waiting.
 */
#include "expressions/domain_entries.h"

#include "engine/compiler.h"
#include "engine/value_kinds.h"

using namespace engine;

namespace expressions {

namespace {

// The rules find their handlers and parameter through the item's own
// registered entry, so one rule per result kind serves every identifier.
template <ResultKind K>
const engine::Translation& entry_of(int32_t item) {
  // The result is dereferenced unchecked, so the item's id must be registered under exactly this
  // K.
  return *engine::find_translation(engine::tree_item(item).function_id, K);
}

// Compiles the item's first child under the entry's parameter kind.
bool compile_first_child(const engine::Translation& entry, int32_t item) {
  int32_t first = engine::tree_first_child(item);
  // A negative index means no child and must not reach compile; the caller sees the same false as
  // for a child that fails to compile.
  return first >= 0 && engine::compile(entry.params[0].kind, first);
}

template <ResultKind K>
bool optional_rule(int32_t item) {
  const engine::Translation& entry = entry_of<K>(item);
  // The handler goes first because its parameter item follows it in the code, whether that is the
  // child, single or the kind's default.
  engine::code_append(entry.handler);
  if (compile_first_child(entry, item)) return true;
  if (entry.single != nullptr)
    engine::code_append(entry.single);
  else
    engine::code_append_default(entry.params[0].kind, entry.params[0].number_default);
  return true;
}

template <ResultKind K>
bool with_or_without_rule(int32_t item) {
  const engine::Translation& entry = entry_of<K>(item);
  int32_t start = engine::code_size();
  engine::code_append(entry.handler);
  if (compile_first_child(entry, item)) return true;
  // Unlike the optional rule, the handler already appended is wrong here: it expects a parameter
  // after it. Cutting back to start removes it before the parameterless handler takes its place.
  engine::code_truncate(start);
  engine::code_append(entry.single);
  return true;
}

engine::CustomRule optional_rule_of(ResultKind kind) {
  engine::CustomRule rule = nullptr;
  engine::for_each_value_kind([&]<ResultKind K>() {
    if (K == kind) rule = optional_rule<K>;
  });
  return rule;
}

engine::CustomRule with_or_without_rule_of(ResultKind kind) {
  // Chosen ahead of the walk, which covers value kinds; a kind that neither reaches yields a null
  // rule.
  if (kind == ResultKind::kCommand) return with_or_without_rule<ResultKind::kCommand>;
  engine::CustomRule rule = nullptr;
  engine::for_each_value_kind([&]<ResultKind K>() {
    if (K == kind) rule = with_or_without_rule<K>;
  });
  return rule;
}

engine::Translation custom_entry(int32_t id, ResultKind kind, engine::CustomRule rule,
                                 const engine::Param& param, AnyHandler handler,
                                 AnyHandler single) {
  engine::Translation t = engine::custom(id, kind, rule);
  t.handler = handler;
  t.single = single;
  // Only the address is kept, and the rules read params[0] through it while compiling.
  t.params = &param;
  t.param_count = 1;
  return t;
}

}  // namespace

engine::Translation entry_leaf(int32_t id, ResultKind kind, AnyHandler handler) {
  return engine::leaf(id, kind, handler);
}

engine::Translation entry_slots(int32_t id, ResultKind kind, std::span<const engine::Param> params,
                                AnyHandler handler) {
  return engine::params(id, kind, handler, params);
}

engine::Translation entry_optional(int32_t id, ResultKind kind, const engine::Param& param,
                                   AnyHandler handler, AnyHandler default_value) {
  return custom_entry(id, kind, optional_rule_of(kind), param, handler, default_value);
}

engine::Translation entry_with_or_without(int32_t id, ResultKind kind, const engine::Param& param,
                                          AnyHandler with_child, AnyHandler without_child) {
  return custom_entry(id, kind, with_or_without_rule_of(kind), param, with_child, without_child);
}

bool entry_ready(const engine::Translation& entry) {
  // The null test matters: a plain entry has no custom rule, and a kind without an optional rule
  // gives null too, so the two would otherwise compare equal.
  const bool entry_optional =
      entry.custom != nullptr && entry.custom == optional_rule_of(entry.kind);
  const bool entry_with_or_without =
      entry.custom != nullptr && entry.custom == with_or_without_rule_of(entry.kind);
  // A rule of the subject's own emits the items itself and needs no handler.
  if (entry.custom != nullptr && !entry_optional && !entry_with_or_without) return true;
  if (entry.handler == nullptr) return false;
  // Only an entry with and without its parameter needs the second handler.
  return !entry_with_or_without || entry.single != nullptr;
}

void entries_add_ready(std::span<const engine::Translation> entries) {
  for (const engine::Translation& entry : entries)
    if (entry_ready(entry)) engine::add_translations({&entry, 1});
}

namespace {

// The subjects' tables; a few dozen at the most.
constexpr int32_t kTableRoom = 64;
std::span<const engine::Translation> g_tables[kTableRoom];
int32_t g_table_count = 0;

}  // namespace

void entries_register(std::span<const engine::Translation> entries) {
  entries_add_ready(entries);
  // Tables are recognised by their address, so a repeated call hands its entries on again but
  // lists the table once.
  for (int32_t i = 0; i < g_table_count; ++i)
    if (g_tables[i].data() == entries.data()) return;
  if (g_table_count < kTableRoom) g_tables[g_table_count++] = entries;
}

const engine::Translation* entries_find(std::span<const engine::Translation> entries, int32_t id,
                                        ResultKind kind) {
  // Both keys are needed: id 484, for example, is declared as a command and as a number.
  for (const engine::Translation& entry : entries)
    if (entry.id == id && entry.kind == kind) return &entry;
  return nullptr;
}

const engine::Translation* declared_entry(int32_t id, ResultKind kind) {
  for (int32_t i = 0; i < g_table_count; ++i)
    if (const engine::Translation* entry = entries_find(g_tables[i], id, kind)) return entry;
  return nullptr;
}

std::span<const std::span<const engine::Translation>> declared_tables() {
  return {g_tables, static_cast<size_t>(g_table_count)};
}

}  // namespace expressions
