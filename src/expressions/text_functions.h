// Text functions: concatenation, parts of texts, case conversion, and texts
// made from numbers and character codes. Each handler evaluates its
// parameters in compiled order (numbers before the text wherever both
// occur) and leaves its result in the caller's Text, releasing what it held.
// Positions and counts are clamped as the Text operations clamp them, so no
// parameter value makes a handler fail.
#pragma once

#include <cstdint>
#include <span>

#include "engine/exec.h"

namespace expressions {

// Registers the text functions' translations: every generic member, and
// each domain member whose handler its domain has supplied.
void register_text_translations();

// The text members of other domains (window texts, typed characters,
// dialogs, files, date texts ...): the compiler entry of each, with the
// handler its domain's module supplies. Until a handler is filled in, the
// entry is not registered and the item compiles to nothing. nullptr for
// identifiers that are not such members.
const engine::Translation* text_domain_entry(int32_t id);
std::span<const engine::Translation> text_domain_entries();

}  // namespace expressions
