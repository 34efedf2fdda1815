// Execution state, the engine's generic handlers and the translation registry.
#include "engine/exec.h"

#include <cstdint>
#include <cstring>

using namespace values;

namespace engine {

#ifndef VORLIN_EP_REGISTER
// Holds the interpreter's shared run state and the tables that map a handler to its alternative
// forms or an identifier to its translation. Handlers advance ep over the code array, and a
// non-zero run_flags makes run_single step over its command instead of running it. The form tables
// are keyed by handler address, filled by the mark functions and queried later. A full table drops
// further marks silently, so a caller must accept that a form is absent. The registry is indexed
// directly by result kind and identifier.
ExecItem* ep = nullptr;
#endif
uint32_t run_flags = 0;
int32_t call_budget = kCallBudget;
int32_t loop_counter = kLoopIterations;
int32_t skip_counter = kSkippedBodies;
ExecItem* code = nullptr;
int32_t code_count = 0;

// Restores the initial flags and counters but leaves ep and the code array alone, so compiled code
// stays usable.
void reset_run_state() {
  run_flags = 0;
  call_budget = kCallBudget;
  loop_counter = kLoopIterations;
  skip_counter = kSkippedBodies;
}

void no_operation() {}

void run_single() {
  // Even when stopped, ep must move past the command, or the caller would go on reading in the
  // middle of it.
  if (run_flags != 0) {
    skip_next();
    return;
  }
  run_command();
}

void run_sequence() { run_commands(self().data1); }

// The low half goes to data1 and the high half to data2: 1.0 gives data1 = 0 and data2 =
// 0x3FF00000. join_double relies on this order.
void split_double(double value, int32_t& data1, int32_t& data2) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  data1 = static_cast<int32_t>(static_cast<uint32_t>(bits));
  data2 = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

double join_double(int32_t data1, int32_t data2) {
  uint64_t bits =
      static_cast<uint64_t>(static_cast<uint32_t>(data2)) << 32 | static_cast<uint32_t>(data1);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

long double number_constant() {
  const ExecItem& item = self();
  return join_double(item.data1, item.data2);
}

long double global_number() { return g_numbers.data[self().data1]; }
// Globals and locals share g_numbers: a global has a fixed index, a local counts back from the
// top. With count 10 and data1 3 this reads element 7.
long double local_number() { return g_numbers.get(g_numbers.count - self().data1); }

long double forward_number() { return run_number(); }
uint8_t forward_logic() { return run_logic(); }
uint8_t logic_true() { return 1; }
uint8_t logic_false() { return 0; }

namespace {

// The specialised operator forms make up most of the marks.
constexpr int32_t kRoundedLimit = 512;
AnyHandler g_rounded[kRoundedLimit];
int32_t g_rounded_count = 0;

struct Twin {
  AnyHandler handler;
  AnyHandler unrounded;
};
Twin g_twins[kRoundedLimit];
int32_t g_twin_count = 0;

}  // namespace

void mark_unrounded_form(AnyHandler handler, AnyHandler twin) {
  // The first twin marked for a handler stays; later marks are ignored.
  if (unrounded_form(handler) != nullptr || g_twin_count == kRoundedLimit) return;
  g_twins[g_twin_count++] = {handler, twin};
}

AnyHandler unrounded_form(AnyHandler handler) {
  for (int32_t i = 0; i < g_twin_count; ++i) {
    if (g_twins[i].handler == handler) return g_twins[i].unrounded;
  }
  return nullptr;
}

namespace {

// The double forms and the assignment forms, looked up for every operand
// and number assignment compiled: open-addressed tables keyed by the
// handler's address, at most half full (the operators' forms are some 150).
constexpr uint32_t kFormSlots = 1024;

// The slot of handler in table, or the free slot where it would go.
template <typename Slot>
Slot& form_slot(Slot (&table)[kFormSlots], AnyHandler handler) {
  uint64_t key = reinterpret_cast<uintptr_t>(handler) >> 4;
  // The top 10 bits of the product give a slot from 0 to 1023, so the shift must change together
  // with kFormSlots. Probing ends only because both tables keep free slots.
  uint32_t i = static_cast<uint32_t>(key * 0x9E3779B97F4A7C15ull >> 54);  // 10 bits
  while (table[i].handler != nullptr && table[i].handler != handler) i = (i + 1) % kFormSlots;
  return table[i];
}

struct DoubleForm {
  AnyHandler handler;  // nullptr: a free slot
  AnyHandler twin;
};
DoubleForm g_double_forms[kFormSlots];
uint32_t g_double_form_count = 0;

DoubleForm& double_form_slot(AnyHandler handler) { return form_slot(g_double_forms, handler); }

// Keyed by the double form; one handler per target form.
constexpr int32_t kTargetForms = 4;
struct AssignmentForm {
  AnyHandler handler;  // nullptr: a free slot
  AnyHandler by_target[kTargetForms];
};
AssignmentForm g_assignment_forms[kFormSlots];
uint32_t g_assignment_form_count = 0;

}  // namespace

void mark_assignment_form(AnyHandler double_form, int32_t form, AnyHandler handler) {
  if (form < 0 || form >= kTargetForms) return;
  AssignmentForm& f = form_slot(g_assignment_forms, double_form);
  if (f.handler == nullptr) {
    // The limit applies to new keys only; a double form already present can still gain handlers
    // for other targets.
    if (g_assignment_form_count == kFormSlots / 2) return;
    f.handler = double_form;
    ++g_assignment_form_count;
  }
  if (f.by_target[form] == nullptr) f.by_target[form] = handler;
}

AnyHandler assignment_form(AnyHandler double_form, int32_t form) {
  if (double_form == nullptr || form < 0 || form >= kTargetForms) return nullptr;
  const AssignmentForm& f = form_slot(g_assignment_forms, double_form);
  return f.handler == nullptr ? nullptr : f.by_target[form];
}

void mark_double_form(AnyHandler handler, AnyHandler twin) {
  DoubleForm& f = double_form_slot(handler);
  // Stopping at 512 entries guarantees the free slot that ends a probe for an unknown handler.
  if (f.handler != nullptr || g_double_form_count == kFormSlots / 2) return;
  f = {handler, twin};
  ++g_double_form_count;
}

// Swaps the handler in place and keeps the item's data and skip; on false the item is unchanged.
bool use_double_form(ExecItem& item) {
  if (item.handler == nullptr) return false;
  const DoubleForm& f = double_form_slot(item.handler);
  if (f.handler == nullptr) return false;
  item.handler = f.twin;
  return true;
}

void mark_rounded(AnyHandler handler) {
  if (is_rounded(handler) || g_rounded_count == kRoundedLimit) return;
  g_rounded[g_rounded_count++] = handler;
}

bool is_rounded(AnyHandler handler) {
  for (int32_t i = 0; i < g_rounded_count; ++i) {
    if (g_rounded[i] == handler) return true;
  }
  return false;
}

// ---- Translation registry ------------------------------------------------

namespace {

// Identifiers in images lie between 0 and 777; the table leaves room.
constexpr int32_t kRegistryIds = 1024;

struct Registry {
  const Translation* entries[kResultKindCount][kRegistryIds] = {};
};

// Built on the first call, so registration does not depend on the order of static initialisation
// across files.
Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

void add_translations(std::span<const Translation> table) {
  Registry& r = registry();
  for (const Translation& t : table) {
    if (t.id < 0 || t.id >= kRegistryIds) continue;
    // Stores the address of the caller's entry, so the table must outlive its use here. Unlike the
    // form marks, a later entry for the same kind and identifier wins.
    r.entries[static_cast<int>(t.kind)][t.id] = &t;
  }
}

// Hands back the previous entry so that the caller can restore or delegate to it; a null entry
// removes the translation.
const Translation* replace_translation(int32_t id, ResultKind kind, const Translation* entry) {
  if (id < 0 || id >= kRegistryIds) return nullptr;
  const Translation*& slot = registry().entries[static_cast<int>(kind)][id];
  const Translation* replaced = slot;
  slot = entry;
  return replaced;
}

const Translation* find_translation(int32_t id, ResultKind kind) {
  if (id < 0 || id >= kRegistryIds) return nullptr;
  return registry().entries[static_cast<int>(kind)][id];
}

}  // namespace engine
