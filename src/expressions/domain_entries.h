// Compiler entries for the logic and text members of other domains (keys,
// mouse, files, windows, sound ...). An entry fixes the parameters the
// compiler gives the item; its handler comes from the domain's own module
// and is filled into the family's table. Until it is, the handler is null,
// the entry is not registered, and the item compiles to nothing, so that its
// parent falls back to its default rather than to a made-up result.
#pragma once

#include <span>

#include "engine/exec.h"

namespace expressions {

// The rules of optional parameters serve value results (number, logic, text
// ...), not commands; with_or_without serves commands too.
// No parameters: the domain's state alone.
engine::Translation entry_leaf(int32_t id, engine::ResultKind kind, engine::AnyHandler handler);

// One required parameter: the first child under K.
template <engine::ResultKind K>
engine::Translation entry_child(int32_t id, engine::ResultKind kind, engine::AnyHandler handler) {
  return engine::params(id, kind, handler, engine::one_child<K>());
}

// Named parameters, each with its default.
engine::Translation entry_slots(int32_t id, engine::ResultKind kind,
                                std::span<const engine::Param> params, engine::AnyHandler handler);

// One optional parameter: the first child under the parameter's kind when
// it has one that compiles; otherwise the item given by default_value (a
// handler that yields the default), or, when that is null, the kind's
// default (the parameter's number default, the empty value, the board map).
// The parameter must outlive the compilation.
engine::Translation entry_optional(int32_t id, engine::ResultKind kind, const engine::Param& param,
                                   engine::AnyHandler handler,
                                   engine::AnyHandler default_value = nullptr);

// A parameter that may be left out altogether, with a handler for each form:
// with_child followed by the first child under the parameter's kind, or
// without_child alone when there is no child that compiles.
engine::Translation entry_with_or_without(int32_t id, engine::ResultKind kind,
                                          const engine::Param& param, engine::AnyHandler with_child,
                                          engine::AnyHandler without_child);

// Whether the domain has supplied every handler the entry needs.
bool entry_ready(const engine::Translation& entry);

// Registers the entries that are ready.
void entries_add_ready(std::span<const engine::Translation> entries);

// The entry of an identifier among entries, or nullptr.
const engine::Translation* entries_find(std::span<const engine::Translation> entries, int32_t id);

}  // namespace expressions
