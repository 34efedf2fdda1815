// Logic functions: the logic operators and the comparisons of numbers, texts
// and the handle kinds (icons, maps, pictures, sprites, sounds, music). Every
// handler returns exactly 0 or 1.
//
// The operators take any number of operands. `and`, `or` and the comparison
// chains stop at the first deciding operand and jump over the rest without
// evaluating it, so operands with side effects (a function that waits for a
// key) run only while the result is still open; `xor` evaluates them all.
#pragma once

#include <cstdint>
#include <span>

#include "engine/exec.h"

namespace expressions {

// Registers the logic functions' translations: every generic member, and
// each domain member whose handler its domain has supplied.
void register_logic_translations();

// The logic members of other domains (keys, mouse, files, windows ...): the
// compiler entry of each, with the handler its domain's module supplies.
// Until a handler is filled in, the entry is not registered and the item
// compiles to nothing. nullptr for identifiers that are not such members.
const engine::Translation* logic_domain_entry(int32_t id);

// The copy of id's entry above with the handler set, which is what a
// domain's module registers. id must be one of those members.
engine::Translation logic_entry(int32_t id, engine::LogicHandler handler);
std::span<const engine::Translation> logic_domain_entries();

}  // namespace expressions
