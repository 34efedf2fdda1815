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

namespace expressions {

// Registers the logic functions' translations. The logic functions of other
// subjects (keys, mouse, files, windows ...) are their subjects'.
void register_logic_translations();

}  // namespace expressions
