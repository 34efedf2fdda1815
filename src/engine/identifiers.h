// The function-identifier vocabulary: every identifier's name, the result
// kinds it can supply and the named parameter slots of each function, shared
// by the compiler, the image builder and the dumper so that all three agree.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Result kinds an item can supply (the compiler asks for one of them).
enum class ResultKind : uint8_t {
  kCommand,
  kNumber,
  kLogic,
  kText,
  kIcon,
  kMap,
  kPicture,
  kSprite,
  kSound,
  kMusic,
};
constexpr int kResultKindCount = 10;

// Bit of a result kind in IdentifierInfo::kinds.
constexpr uint16_t kind_bit(ResultKind kind) {
  return static_cast<uint16_t>(1u << static_cast<unsigned>(kind));
}

// Identifiers in use lie in 0 .. kIdentifierLimit - 1.
constexpr int32_t kIdentifierLimit = 778;

// Slot codes name a parameter slot among a function's children.
constexpr int32_t kSlotBase = 20000;
constexpr int32_t slot_code(int32_t id) { return kSlotBase + id; }

struct IdentifierInfo {
  int32_t id;
  const char* name;  // lower-case name of the vocabulary
  uint16_t kinds;    // bit (1 << ResultKind) for each kind it can supply; 0 for slots and
                     // items that are only ever children (digits of `num`, `iparam`, ...)
};

// The entry of an identifier, or nullptr when the vocabulary has none.
const IdentifierInfo* identifier_info(int32_t id);

// The name of an identifier, or nullptr when it has none.
const char* identifier_name(int32_t id);

// The identifier with this name, or -1 when there is none. A few identifiers
// are known by a second name (the command and the function of 771 are named
// `window_may_close` and `window_close_request`); both names find it, and
// identifier_name gives the first-class one.
int32_t identifier_by_name(std::string_view name);

// Whether the identifier can supply the kind (false for unknown identifiers).
bool identifier_supplies(int32_t id, ResultKind kind);

// Every entry, ordered by identifier.
struct IdentifierTable {
  const IdentifierInfo* entries;
  int32_t count;
};
IdentifierTable identifier_table();

// The named parameter slots of a function, in parameter order, as
// identifiers (the slot codes are slot_code of each). Empty for functions
// that take their children in order (one parameter, or n-ary operands).
// `case` lists `case_expr`, `case_on` (one slot per branch, repeated) and
// `default`; `case_on` lists `case_equ`.
struct IdentifierSlots {
  const int16_t* ids;
  int32_t count;
};
IdentifierSlots identifier_slots(int32_t function_id);

}  // namespace engine
