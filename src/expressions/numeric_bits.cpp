// Bit operations on the unsigned 32-bit forms of numbers (bits_param).
#include <bit>

#include "engine/params.h"
#include "expressions/numeric_functions.h"

using namespace engine;

namespace expressions {

namespace {

// Folds left to right over data1 + 1 operands: the first seeds the result, so data1 = 2 combines
// three and data1 = 0 returns the first unchanged.
template <typename Op>
long double fold_bits(Op op) {
  int32_t more = engine::self().data1;
  uint32_t result = bits_param();
  while (more-- > 0) result = op(result, bits_param());
  return result;
}

}  // namespace

long double numeric_bit_and() {
  return fold_bits([](uint32_t a, uint32_t b) { return a & b; });
}

long double numeric_bit_or() {
  return fold_bits([](uint32_t a, uint32_t b) { return a | b; });
}

// With more than two operands, a bit ends up set when an odd number of them have it.
long double numeric_bit_xor() {
  return fold_bits([](uint32_t a, uint32_t b) { return a ^ b; });
}

// Stays unsigned: 0 gives 4294967295, not -1.
long double numeric_bit_not() { return static_cast<uint32_t>(~bits_param()); }

// The top bit wraps round to bit 0: 2147483648 gives 1.
long double numeric_bit_rol() { return std::rotl(bits_param(), 1); }

long double numeric_bit_ror() { return std::rotr(bits_param(), 1); }

}  // namespace expressions
