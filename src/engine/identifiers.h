// The function-identifier vocabulary: every identifier's name, shared by the
// compiler, the image builder and the dumper so that all three agree.
#pragma once

#include <cstdint>
#include <string_view>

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

// Slot codes name a parameter slot among a function's children.
constexpr int32_t kSlotBase = 20000;
constexpr int32_t slot_code(int32_t id) { return kSlotBase + id; }

struct IdentifierInfo {
  int32_t id;
  const char* name;    // lower-case name of the vocabulary
  uint16_t kinds;      // bit (1 << ResultKind) for each kind it can supply
};

// The entry of an identifier, or nullptr when the vocabulary has none.
const IdentifierInfo* identifier_info(int32_t id);

// The name of an identifier, or nullptr when it has none.
const char* identifier_name(int32_t id);

// The identifier with this name, or -1 when there is none.
int32_t identifier_by_name(std::string_view name);

// Every entry, ordered by identifier.
struct IdentifierTable {
  const IdentifierInfo* entries;
  int32_t count;
};
IdentifierTable identifier_table();
