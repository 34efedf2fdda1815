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

// The descriptor of a global list (its descriptor index) or of a local list
// (its offset n from the top of the descriptors), or null when there is
// none.
inline values::ListDescriptor* global_list_descriptor(int32_t index) {
  values::ValueBuffer<values::ListDescriptor>& lists = values::g_lists;
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(lists.count) ? &lists.data[index]
                                                                           : nullptr;
}
inline values::ListDescriptor* local_list_descriptor(int32_t n) {
  values::ValueBuffer<values::ListDescriptor>& lists = values::g_lists;
  int32_t position = lists.count - n;
  return static_cast<uint32_t>(position) < static_cast<uint32_t>(lists.count)
             ? &lists.data[position]
             : nullptr;
}

// Index use of a list element: returns the current index, then advances it
// by the step, wrapped into 0 .. size - 1. Every element access takes it,
// so it is inline; wrap_list_index reduces an index past either end.
int32_t wrap_list_index(int64_t next, int32_t size);
[[gnu::always_inline]] inline int32_t advance_list_index(values::ListDescriptor& d) {
  int32_t i = d.index;
  if (d.step != 0 && d.size > 0) {
    int64_t next = static_cast<int64_t>(i) + d.step;
    d.index = static_cast<uint64_t>(next) < static_cast<uint64_t>(d.size)
                  ? static_cast<int32_t>(next)
                  : wrap_list_index(next, d.size);
  }
  return i;
}

// A number list element read of the list form F (kGlobalList, kLocalList):
// the element at the list's index, which then advances by the step; an
// element outside the buffer reads as 0.
template <Form F>
[[gnu::always_inline]] inline double number_element_at(const ExecItem* q) {
  static_assert(F == kGlobalList || F == kLocalList);
  values::ValueBuffer<double>& numbers = values::g_numbers;
  values::ListDescriptor* d =
      F == kGlobalList ? global_list_descriptor(q->data2) : local_list_descriptor(q->data2);
  int32_t i = d ? advance_list_index(*d) : 0;
  int32_t p = (F == kGlobalList ? q->data1 : numbers.count - q->data1) + i;
  if (static_cast<uint32_t>(p) < static_cast<uint32_t>(numbers.count)) [[likely]]
    return numbers.data[p];
  return 0.0;
}

// The read handlers of number list elements. Parents of number operands may
// perform such an item in place with number_element_value instead of calling
// it (expressions/operand_shapes.h), as run_number performs the stored
// numbers; the item keeps its handler for that.
long double global_list_number();
long double local_list_number();
inline bool is_number_element(AnyHandler handler) {
  return handler == any(global_list_number) || handler == any(local_list_number);
}
[[gnu::always_inline]] inline double number_element_value(const ExecItem* q) {
  if (q->handler == any(global_list_number)) [[likely]]
    return number_element_at<kGlobalList>(q);
  return number_element_at<kLocalList>(q);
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
