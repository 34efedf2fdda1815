// Compiler entries that a subject declares for its functions: each fixes
// the parameters the compiler gives the item, and carries the handler once
// the subject has written it. Until it does, the handler is null, the entry
// is not registered, and the item compiles to nothing, so that its parent
// falls back to its default rather than to a made-up result. A subject keeps
// its entries in a table of its own and registers it with entries_register.
#pragma once

#include <span>

#include "engine/exec.h"

namespace expressions {

// The rules of optional parameters serve value results (number, logic, text
// ...), not commands; with_or_without serves commands too.
// The handler of an entry whose subject has not written it yet.
inline constexpr engine::AnyHandler kPending = nullptr;

// No parameters: the subject's state alone.
engine::Translation entry_leaf(int32_t id, engine::ResultKind kind,
                               engine::AnyHandler handler = kPending);

// One required parameter: the first child under K.
template <engine::ResultKind K>
engine::Translation entry_child(int32_t id, engine::ResultKind kind,
                                engine::AnyHandler handler = kPending) {
  return engine::params(id, kind, handler, engine::one_child<K>());
}

// Named parameters, each with its default.
engine::Translation entry_slots(int32_t id, engine::ResultKind kind,
                                std::span<const engine::Param> params,
                                engine::AnyHandler handler = kPending);

// One optional parameter: the first child under the parameter's kind when
// it has one that compiles; otherwise the item given by default_value (a
// handler that yields the default), or, when that is null, the kind's
// default (the parameter's number default, the empty value, the board map).
// The parameter must outlive the compilation.
engine::Translation entry_optional(int32_t id, engine::ResultKind kind, const engine::Param& param,
                                   engine::AnyHandler handler = kPending,
                                   engine::AnyHandler default_value = nullptr);

// A parameter that may be left out altogether, with a handler for each form:
// with_child followed by the first child under the parameter's kind, or
// without_child alone when there is no child that compiles.
engine::Translation entry_with_or_without(int32_t id, engine::ResultKind kind,
                                          const engine::Param& param,
                                          engine::AnyHandler with_child = kPending,
                                          engine::AnyHandler without_child = kPending);

// Entries of kind K without parameters, one for each identifier, all
// waiting for their handlers: what a subject declares for the functions it
// has not written yet.
template <engine::ResultKind K, int32_t... Ids>
std::span<const engine::Translation> pending_leaves() {
  static const engine::Translation entries[] = {entry_leaf(Ids, K)...};
  return entries;
}

// Whether the subject has supplied every handler the entry needs (an entry
// with a rule of its own needs none).
bool entry_ready(const engine::Translation& entry);

// Registers the entries that are ready.
void entries_add_ready(std::span<const engine::Translation> entries);

// Registers the ready entries of a subject's table and keeps the table, so
// that every declared entry, ready or still waiting, can be found and held
// against the vocabulary. The table must last for the run.
void entries_register(std::span<const engine::Translation> entries);

// The entry for the identifier and kind among entries, or nullptr.
const engine::Translation* entries_find(std::span<const engine::Translation> entries, int32_t id,
                                        engine::ResultKind kind);

// The entry that a registered table declares for the identifier and kind,
// ready or not; nullptr when none does.
const engine::Translation* declared_entry(int32_t id, engine::ResultKind kind);

// Every table registered with entries_register, in the order of registration.
std::span<const std::span<const engine::Translation>> declared_tables();

}  // namespace expressions
