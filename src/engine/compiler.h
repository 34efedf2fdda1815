// The compiler: from the three item sections of the program image to the
// code array. The loader runs the passes right after the value sections are
// loaded; compile_program() then translates every function body and the call
// of the main function. Translation is recursive descent with one rule per
// result kind; a rule that cannot supply the kind leaves the code array as it
// found it and the caller falls back to a default. Nothing is ever reported.
//
// Custom translation rules of other modules (engine::custom) build their items
// with the building blocks declared here.
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "engine/exec.h"
#include "engine/identifiers.h"

namespace engine {

// Per-item information, parallel to an item section.
struct ItemInfo {
  int32_t parent;        // -1 at the top level
  int32_t size;          // items in the subtree, itself included
  int32_t data_index;    // the item's value; first element of a global list's run
  int32_t list;          // list descriptor of a list item and its subtree, -1 none
  int32_t local_offset;  // locals: position from the top of the kind's stack
  int32_t list_number;   // local lists: position from the top of the list stack
  int32_t code_start;    // top-level PROGRAM items: code index of the body
};

// An item section with its information array (both owned by the loader).
struct ItemSection {
  const core::ProgramItem* items = nullptr;
  ItemInfo* info = nullptr;
  int32_t count = 0;
};

// The loader passes. tree_pass also gives every other field its initial
// value, so it runs first on each section.
void tree_pass(const ItemSection& section);
// GLOBAL with element runs (element_runs true), LOCAL without.
void list_pass(const ItemSection& section, bool element_runs);
void local_offset_pass(const ItemSection& section);     // LOCAL
void sprite_property_pass(const ItemSection& section);  // GLOBAL and LOCAL

// Value of a numeric literal (num and list_size items): its digit children,
// else its name, "-" alone meaning -1.
double literal_value(const ItemSection& section, int32_t item);

// Compiles every body of PROGRAM and the call of the main function into the
// code array (which it starts afresh), resolves the calls and sets
// main_call_index with the translations registered so far (start-up
// registers every module's first). The sections must stay valid while it
// runs.
void compile_program(const ItemSection& global, const ItemSection& local,
                     const ItemSection& program);

// Code index at which the run starts.
extern int32_t main_call_index;

// Local stacks, in the order of the compile-time depths.
enum LocalStack : int32_t {
  kNumberStack,
  kLogicStack,
  kTextStack,
  kIconStack,
  kMapStack,
  kPictureStack,
  kSpriteStack,
  kSoundStack,
  kMusicStack,
  kListStack,
};
constexpr int32_t kLocalStackCount = 10;

// The stack of a value kind (not command).
constexpr int32_t stack_of(ResultKind kind) { return static_cast<int32_t>(kind) - 1; }

// Compile-time local depths (see the call rule): how many locals of each
// stack the prologue being compiled has pushed so far.
extern int32_t local_depth[kLocalStackCount];

// ---- Building blocks for translation rules -------------------------------

// The sections being compiled.
const ItemSection& global_section();
const ItemSection& local_section();
const ItemSection& program_section();

// Items of PROGRAM.
inline const core::ProgramItem& tree_item(int32_t index) { return program_section().items[index]; }
inline const ItemInfo& tree_info(int32_t index) { return program_section().info[index]; }
inline bool tree_has_children(int32_t index) {
  return tree_item(index).flags & core::kItemHasChildren;
}
inline bool tree_has_next(int32_t index) { return tree_item(index).flags & core::kItemHasNext; }
// First direct child, or -1.
int32_t tree_first_child(int32_t index);
// Next sibling of a direct child, or -1.
int32_t tree_next_sibling(int32_t child);
// The n-th direct child (0 is the first), or -1.
int32_t tree_nth_child(int32_t index, int32_t n);

// Appends an item with skip 0 and returns its code index; grows by 256.
int32_t code_append(AnyHandler handler, int32_t data1 = 0, int32_t data2 = 0);
template <typename F>
int32_t code_append(F handler, int32_t data1 = 0, int32_t data2 = 0) {
  return code_append(any(handler), data1, data2);
}
void code_append_number(double value);  // a number_constant
// Appends a call item: its data1 holds the called PROGRAM body index until
// compile_program, once every body is compiled, turns it into the body's
// code index (-1 for an index outside PROGRAM).
int32_t code_append_call(AnyHandler handler, int32_t body, int32_t data2 = 0);
template <typename F>
int32_t code_append_call(F handler, int32_t body, int32_t data2 = 0) {
  return code_append_call(any(handler), body, data2);
}
// Drops every item from code index count on.
void code_truncate(int32_t count);
inline int32_t code_size() { return code_count; }
inline ExecItem& code_at(int32_t index) { return code[index]; }

// The translation rule of a kind for a PROGRAM item.
bool compile(ResultKind kind, int32_t index);

// First-child parameter: the handler item, then the first child under kind.
bool compile_first_child_param(ResultKind kind, AnyHandler handler, int32_t data1, int32_t data2,
                               int32_t index);
// Slot parameter: the slot's value under kind, else the kind's default.
void compile_slot_param(ResultKind kind, int32_t index, int32_t slot_id, double number_default);
// Appends the default value of a kind (number_default for numbers, logic
// true when it is non-zero).
void code_append_default(ResultKind kind, double number_default);
// n-ary operands: header + every child that compiles under kind. With more
// than one operand, refine (if given) may replace the group handler by one
// specialised for the operands' shape.
bool compile_nary_operands(ResultKind kind, AnyHandler group, AnyHandler single, int32_t index,
                           Refine refine = nullptr);
// The children of an item as a command sequence (never fails).
void compile_command_sequence(int32_t index);
// The children of slot slot_id as a command sequence, or no_operation; the
// first item's skip covers the whole slot.
void compile_command_slot(int32_t index, int32_t slot_id);
// The first child of the first slot slot_id with children, or -1.
int32_t tree_find_slot(int32_t index, int32_t slot_id);

// Handlers that yield a kind's default value (empty value; map 0 for maps).
AnyHandler empty_value_handler(ResultKind kind);

}  // namespace engine
