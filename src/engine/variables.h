// Variables, lists and the value kinds' defaults, as the rest of the engine
// uses them.
#pragma once

#include <cstdint>

#include "engine/exec.h"
#include "values/globals.h"
#include "values/value_buffer.h"

namespace values {
struct SpriteData;
}  // namespace values

namespace engine {

// Index use of a list element: returns the current index, then advances it
// by the step, wrapped into 0 .. size - 1.
int32_t advance_list_index(values::ListDescriptor& d);

// The four places a variable lives, and the data of a reference's item:
//   kGlobal      data1 = buffer index d                   element d
//   kGlobalList  data1 = d of the first element,          element d + i
//                data2 = descriptor index
//   kLocal       data1 = offset o from the top            element count - o
//   kLocalList   data1 = o of the first element,          element count - o + i
//                data2 = list offset from the top of the descriptors
// where count is the buffer's count at the access and i the list's index.
enum Form : uint8_t { kGlobal, kGlobalList, kLocal, kLocalList };
constexpr int kFormCount = 4;

// Stores a number assignment's value into its element as the assignment
// does, for the global and local forms; noted_count is the number buffer's
// count before the value ran. An element outside the buffer is not written.
template <Form F>
inline void store_assigned_number(const ExecItem& item, int32_t noted_count, double value) {
  static_assert(F == kGlobal || F == kLocal);
  int32_t p = F == kGlobal ? item.data1 : noted_count - item.data1;
  if (static_cast<uint32_t>(p) < static_cast<uint32_t>(values::g_numbers.count))
    values::g_numbers.data[p] = value;
}

struct Reference {
  Form form;
  int32_t data1;
  int32_t data2;
};

// The form and data of a reference of the kind (a PROGRAM item naming a
// declaration); false when it addresses no element. Other modules use it
// for items that address a variable, as the sprite properties do.
bool resolve_reference(ResultKind kind, int32_t index, Reference& r);

// The descriptor of a list form's item, or null when there is none.
values::ListDescriptor* list_descriptor(Form form, const ExecItem& item);

// The read handler of a kind's global variables (data1 = buffer index).
AnyHandler global_read_handler(ResultKind kind);

// What assignments do on the board and its window, which the modules above
// install (this floor cannot call them). Without them a sprite assignment
// only replaces the look and the board map assignment only stores the map.
//
// Sprite element `number` gets the look `data` (a sprite assignment keeps
// the sprite's state on the board).
using SpriteLookHook = void (*)(int32_t number, values::SpriteData* data);
void set_sprite_look_hook(SpriteLookHook hook);
// The board map (global map 0) has been assigned; its size in cells before
// the assignment.
using BoardMapHook = void (*)(int32_t old_width, int32_t old_height);
void set_board_map_hook(BoardMapHook hook);

void register_variable_translations();

}  // namespace engine
