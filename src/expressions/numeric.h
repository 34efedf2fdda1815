// Numeric functions: the arithmetic operators, mathematics on the x87 unit,
// the random generator, bit operations and numbers read from texts.
//
// Numbers are evaluated in extended precision (long double, the x87 format
// on x86-64) under the control word start-up sets: 64-bit precision, round
// to nearest. Operators of several operands keep each partial result as a
// double. No function reports an error: domain errors give not-a-number,
// divisions and logarithms of zero give infinities.
#pragma once

#include <cstdint>
#include <span>

#include "engine/exec.h"

namespace expressions {

// The random generator: a 32-bit linear congruential sequence. Start-up
// seeds it once; random_step advances it and gives the new state as a
// fraction in [0, 1).
void random_set_seed(uint32_t seed);
uint32_t random_state();
long double random_step();

// Registers the numeric functions' translations: every generic member, and
// each domain member whose handler its domain has supplied.
void register_numeric_translations();

// The numeric members of other domains (walkers, maps, files, windows ...):
// the compiler entry of each, giving its parameters. A domain's module
// supplies the handler, either by registering a copy of the entry with its
// handler set or by naming the handler in the entry's line in
// numeric_domain.cpp. An entry here without a handler is never registered,
// so until its domain supplies one the item compiles to nothing. nullptr
// for identifiers that are not such members.
const engine::Translation* numeric_domain_entry(int32_t id);

// The copy of id's entry above with the handler set, which is what a
// domain's module registers. id must be one of those members.
engine::Translation numeric_entry(int32_t id, engine::NumberHandler handler);
std::span<const engine::Translation> numeric_domain_entries();

}  // namespace expressions
