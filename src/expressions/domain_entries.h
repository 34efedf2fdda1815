// Compiler entries for the logic and text members of other domains (keys,
// mouse, files, windows, sound ...). An entry fixes the parameters the
// compiler gives the item; its handler comes from the domain's own module
// and is filled into the family's table. Until it is, the handler is null,
// the entry is not registered, and the item compiles to nothing, so that its
// parent falls back to its default rather than to a made-up result.
#pragma once

#include <span>

#include "engine/exec.h"

// The rules of optional parameters serve value results (number, logic, text
// ...), not commands; with_or_without serves commands too.
namespace domain_entries {

// No parameters: the domain's state alone.
exec::Translation leaf(int32_t id, ResultKind kind, AnyHandler handler);

// One required parameter: the first child under K.
template <ResultKind K>
exec::Translation child(int32_t id, ResultKind kind, AnyHandler handler) {
  return exec::params(id, kind, handler, exec::one_child<K>());
}

// Named parameters, each with its default.
exec::Translation slots(int32_t id, ResultKind kind, std::span<const exec::Param> params,
                        AnyHandler handler);

// One optional parameter: the first child under the parameter's kind when
// it has one that compiles; otherwise the item given by default_value (a
// handler that yields the default), or, when that is null, the kind's
// default (the parameter's number default, the empty value, the board map).
// The parameter must outlive the compilation.
exec::Translation optional(int32_t id, ResultKind kind, const exec::Param& param,
                           AnyHandler handler, AnyHandler default_value = nullptr);

// A parameter that may be left out altogether, with a handler for each form:
// with_child followed by the first child under the parameter's kind, or
// without_child alone when there is no child that compiles.
exec::Translation with_or_without(int32_t id, ResultKind kind, const exec::Param& param,
                                  AnyHandler with_child, AnyHandler without_child);

// Whether the domain has supplied every handler the entry needs.
bool ready(const exec::Translation& entry);

// Registers the entries that are ready.
void add_ready(std::span<const exec::Translation> entries);

// The entry of an identifier among entries, or nullptr.
const exec::Translation* find(std::span<const exec::Translation> entries, int32_t id);

}  // namespace domain_entries
