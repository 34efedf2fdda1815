// The loader passes over the item sections, the code array and the
// building blocks of the translation rules.
#include "engine/compiler.h"

#include <algorithm>
#include <cmath>

#include "core/memory.h"
#include "engine/calls.h"
#include "engine/params.h"
#include "engine/structural_ids.h"
#include "values/globals.h"
#include "values/number_text.h"

using namespace values;

namespace engine {

int32_t main_call_index = 0;
int32_t local_depth[kLocalStackCount] = {};

namespace {

ItemSection g_global_section;
ItemSection g_local_section;
ItemSection g_program_section;
int32_t g_code_capacity = 0;

// Code indices of the call items appended so far, in increasing order: their
// data1 holds a PROGRAM body index until compile_program resolves it.
int32_t* g_calls = nullptr;
int32_t g_call_count = 0;
int32_t g_call_capacity = 0;

constexpr int32_t kCodeGrowth = 256;

bool excluded(const core::ProgramItem& item) {
  return item.flags & (core::kItemDisabled | core::kItemInDisabled);
}

// Count of a value kind's buffer, by its variable identifier; -1 for other
// identifiers.
int32_t variable_buffer_count(int32_t id) {
  switch (id) {
    case kRealId:
      return g_numbers.count;
    case kLogicId:
      return g_logic.count;
    case kTextId:
      return g_texts.count;
    case kIconVariableId:
      return g_icons.count;
    case kMapId:
      return g_maps.count;
    case kPictureVariableId:
      return g_pictures.count;
    case kSpriteId:
      return g_sprites.count;
    case kSoundId:
      return g_sounds.count;
    case kMusicId:
      return g_music.count;
    default:
      return -1;
  }
}

// Appends n copies of a variable's initial value to its kind's buffer and
// returns the index of the first.
int32_t add_variable_copies(int32_t id, int32_t source, int32_t n) {
  switch (id) {
    case kRealId:
      return g_numbers.add_copies_of(source, n);
    case kLogicId:
      return g_logic.add_copies_of(source, n);
    case kTextId:
      return g_texts.add_copies_of(source, n);
    case kIconVariableId:
      return g_icons.add_copies_of(source, n);
    case kMapId:
      return g_maps.add_copies_of(source, n);
    case kPictureVariableId:
      return g_pictures.add_copies_of(source, n);
    case kSpriteId:
      return g_sprites.add_copies_of(source, n);
    case kSoundId:
      return g_sounds.add_copies_of(source, n);
    case kMusicId:
      return g_music.add_copies_of(source, n);
    default:
      return source;
  }
}

}  // namespace

// ---- Loader passes -------------------------------------------------------

void tree_pass(const ItemSection& s) {
  // One pass over the items: each item's information is written once, with
  // its parent, and a subtree's size when its last item is reached.
  // Per depth: the pending parent and the has_next bit of the last item.
  // Depth cannot exceed the item count; the arrays come from the allocator.
  int32_t* parents = core::mem_allocate_array<int32_t>(s.count + 1);
  bool* pending_next = core::mem_allocate_array<bool>(s.count + 1);
  int32_t depth = 0;
  parents[0] = -1;
  for (int32_t i = 0; i < s.count; ++i) {
    const core::ProgramItem& item = s.items[i];
    uint32_t flags = item.flags;
    s.info[i] = ItemInfo{parents[depth], 1, item.data_index, -1, -1, -1, -1};
    pending_next[depth] = flags & core::kItemHasNext;
    if (flags & core::kItemHasChildren) {
      ++depth;
      parents[depth] = i;
    } else if (!(flags & core::kItemHasNext)) {
      while (depth > 0 && !pending_next[depth]) {
        int32_t closed = parents[depth];
        s.info[closed].size = i - closed + 1;
        --depth;
      }
    }
  }
  // Subtrees left open by a truncated section end with the section.
  while (depth > 0) {
    int32_t closed = parents[depth];
    s.info[closed].size = s.count - closed;
    --depth;
  }
  core::mem_free(parents);
  core::mem_free(pending_next);
}

namespace {

// The literal's text as text_to_number reads it, built from its descendants
// (at most one character each): on the stack for every literal of ordinary
// length, allocated only for a longer one.
double literal_from_text(const ItemSection& s, int32_t index, int32_t end) {
  char local_chars[128];
  const int32_t capacity = end - index + 3;
  char* chars = capacity <= static_cast<int32_t>(sizeof local_chars)
                    ? local_chars
                    : core::mem_allocate_array<char>(capacity);
  int32_t n = 0;
  for (int32_t i = index + 1; i < end; ++i) {
    const core::ProgramItem& d = s.items[i];
    if (excluded(d)) continue;
    int32_t id = d.function_id;
    if (id == kNumSignId) {
      chars[n++] = '-';
    } else if (id == kNumPointId) {
      chars[n++] = '.';
    } else if (id == kNumExpId) {
      chars[n++] = 'E';
    } else if (int32_t digit = digit_value(id); digit >= 0) {
      chars[n++] = static_cast<char>('0' + digit);
    }
  }
  chars[n] = 0;
  double value = static_cast<double>(text_to_number(chars));
  if (chars != local_chars) core::mem_free(chars);
  return value;
}

}  // namespace

double literal_value(const ItemSection& s, int32_t index) {
  int32_t end = index + s.info[index].size;
  if (end > s.count) end = s.count;
  // Signs, digits and a point are read as they come, with the very steps of
  // text_to_number (the same operations in the same order, so the same
  // value); a literal with an exponent goes through the text.
  enum Part { kSigns, kWhole, kFraction, kDone } part = kSigns;
  bool negative = false;
  long double value = 0;
  long double divisor = 1;
  int32_t characters = 0;
  for (int32_t i = index + 1; i < end; ++i) {
    const core::ProgramItem& d = s.items[i];
    if (excluded(d)) continue;
    int32_t id = d.function_id;
    int32_t digit = digit_value(id);
    if (digit < 0 && id != kNumSignId && id != kNumPointId) {
      if (id == kNumExpId) return literal_from_text(s, index, end);
      continue;  // spells no character
    }
    ++characters;
    if (part == kSigns && id == kNumSignId) {
      negative = !negative;
    } else if (part <= kWhole && digit >= 0) {
      part = kWhole;
      value = value * 10 + digit;
    } else if (part <= kWhole && id == kNumPointId) {
      part = kFraction;
    } else if (part == kFraction && digit >= 0) {
      divisor *= 10;
      value += digit / divisor;
    } else {
      part = kDone;  // the reading stops at the first character out of place
    }
  }
  if (characters == 0) {
    Text name = g_texts.get(s.items[index].name_index);
    return static_cast<double>(text_equal_chars(name, "-") ? -1.0L
                                                           : text_to_number(text_chars(name)));
  }
  if (characters == 1 && negative) return -1.0;
  return static_cast<double>(negative ? -value : value);
}

void list_pass(const ItemSection& s, bool element_runs) {
  for (int32_t i = 0; i < s.count; ++i) {
    const core::ProgramItem& list = s.items[i];
    if (list.function_id != kListId || s.info[i].list != -1 || excluded(list)) continue;
    int32_t descriptor = g_lists.add(ListDescriptor{0, 1, 0, 0});
    s.info[i].list = descriptor;
    int32_t end = i + s.info[i].size;
    if (end > s.count) end = s.count;

    int32_t size = 1;
    for (int32_t j = i + 1; j < end; ++j) {
      if (s.items[j].function_id != kListSizeId) continue;
      double v = literal_value(s, j);
      if (!(v >= 1.0)) v = 1.0;  // also not-a-number
      if (v > 2147483647.0) v = 2147483647.0;
      double rounded = static_cast<double>(static_cast<int64_t>(v + 0.5));
      size = rounded > 1048576.0 ? 1048576 : static_cast<int32_t>(rounded);
      break;
    }
    g_lists[descriptor].size = size;

    for (int32_t j = i + 1; j < end; ++j) {
      s.info[j].list = descriptor;
      int32_t id = s.items[j].function_id;
      if (variable_buffer_count(id) >= 0) {
        if (element_runs && size >= 2) {
          s.info[j].data_index = add_variable_copies(id, s.info[j].data_index, size);
        }
      } else if (id == kListIndexId) {
        double v = g_numbers.get(s.items[j].data_index);
        double r = std::round(v);  // half away from zero
        int32_t index = 0;
        if (r >= -2147483648.0 && r <= 2147483647.0) {
          index = static_cast<int32_t>(static_cast<int64_t>(r) % size);
          if (index < 0) index += size;
        }
        g_lists[descriptor].index = index;
      } else if (id == kListAutoId) {
        g_lists[descriptor].step = round_to_int(g_numbers.get(s.items[j].data_index));
      }
    }
  }
}

void local_offset_pass(const ItemSection& s) {
  for (int32_t root = 0; root < s.count; root += s.info[root].size) {
    int32_t end = root + s.info[root].size;
    if (end > s.count) end = s.count;
    int32_t totals[kLocalStackCount] = {};
    int32_t lists_seen = 0;
    for (int32_t i = end - 1; i >= root; --i) {
      const core::ProgramItem& it = s.items[i];
      ItemInfo& inf = s.info[i];
      if (it.function_id == kListId) inf.list_number = ++lists_seen;
      int32_t stack = variable_stack(it.function_id);
      if (inf.data_index >= 0 && stack >= 0) {
        int32_t m = inf.list >= 0 ? g_lists.get(inf.list).size : 1;
        totals[stack] += m;
        inf.local_offset = totals[stack];
      }
    }
    for (int32_t i = root; i < end; ++i) {
      if (s.items[i].function_id != kListId) continue;
      int32_t n = s.info[i].size;
      for (int32_t j = i + 1; j < i + n && j < end; ++j)
        s.info[j].list_number = s.info[i].list_number;
    }
  }
}

void sprite_property_pass(const ItemSection& s) {
  for (int32_t i = 0; i < s.count; ++i) {
    if (s.items[i].function_id != kSpriteId) continue;
    const ItemInfo sprite = s.info[i];
    int32_t end = i + sprite.size;
    if (end > s.count) end = s.count;
    for (int32_t j = i + 1; j < end; ++j) {
      ItemInfo& inf = s.info[j];
      inf.data_index = sprite.data_index;
      inf.list = sprite.list;
      inf.local_offset = sprite.local_offset;
      inf.list_number = sprite.list_number;
    }
  }
}

// ---- Code array ----------------------------------------------------------

const ItemSection& global_section() { return g_global_section; }
const ItemSection& local_section() { return g_local_section; }
const ItemSection& program_section() { return g_program_section; }

namespace {

// Gives the code array room for at least `capacity` items.
void reserve_code(int32_t capacity) {
  if (capacity <= g_code_capacity) return;
  g_code_capacity = capacity;
  code = static_cast<ExecItem*>(
      core::mem_reallocate(code, static_cast<std::ptrdiff_t>(g_code_capacity) * sizeof(ExecItem)));
}

}  // namespace

int32_t code_append(AnyHandler handler, int32_t data1, int32_t data2) {
  // Doubling keeps the copies of a large program's growth linear in all.
  if (code_count == g_code_capacity)
    reserve_code(std::max(g_code_capacity + kCodeGrowth, g_code_capacity * 2));
  code[code_count] = ExecItem{handler, data1, data2, 0};
  return code_count++;
}

int32_t code_append_call(AnyHandler handler, int32_t body, int32_t data2) {
  if (g_call_count == g_call_capacity) {
    g_call_capacity = std::max(kCodeGrowth, g_call_capacity * 2);
    g_calls = static_cast<int32_t*>(core::mem_reallocate(
        g_calls, static_cast<std::ptrdiff_t>(g_call_capacity) * sizeof(int32_t)));
  }
  int32_t index = code_append(handler, body, data2);
  g_calls[g_call_count++] = index;
  return index;
}

void code_append_number(double value) {
  int32_t d1, d2;
  split_double(value, d1, d2);
  code_append(number_constant, d1, d2);
}

void code_truncate(int32_t count) {
  if (count >= code_count) return;
  code_count = count;
  while (g_call_count > 0 && g_calls[g_call_count - 1] >= count) --g_call_count;
}

// ---- Tree navigation -----------------------------------------------------

int32_t tree_first_child(int32_t index) {
  if (!tree_has_children(index) || index + 1 >= program_section().count) return -1;
  return index + 1;
}

int32_t tree_next_sibling(int32_t child) {
  if (!tree_has_next(child)) return -1;
  int32_t next = child + tree_info(child).size;
  return next < program_section().count ? next : -1;
}

int32_t tree_nth_child(int32_t index, int32_t n) {
  int32_t c = tree_first_child(index);
  while (c >= 0 && n-- > 0) c = tree_next_sibling(c);
  return c;
}

int32_t tree_find_slot(int32_t index, int32_t slot_id) {
  for (int32_t c = tree_first_child(index); c >= 0; c = tree_next_sibling(c)) {
    if (tree_item(c).function_id == slot_id && tree_has_children(c)) return tree_first_child(c);
  }
  return -1;
}

// ---- Translation ---------------------------------------------------------

namespace {

bool compile_params(const Translation& t, int32_t index) {
  int32_t start = code_size();
  code_append(t.handler, t.data1, t.data2);
  int32_t next_child = 0;
  for (int32_t p = 0; p < t.param_count; ++p) {
    const Param& param = t.params[p];
    switch (param.form) {
      case ParamForm::kChild: {
        int32_t c = tree_nth_child(index, next_child++);
        if (c < 0 || !compile(param.kind, c)) {
          code_truncate(start);
          return false;
        }
        break;
      }
      case ParamForm::kSlot:
        compile_slot_param(param.kind, index, param.slot_id, param.number_default);
        break;
      case ParamForm::kCommandSlot:
        compile_command_slot(index, param.slot_id);
        break;
    }
  }
  return true;
}

// Translating an item recurses through compile() once per nesting level, and
// running the result nests one handler call per level. Items nested deeper
// than this are not compiled, so that translating and running the deepest
// code stay far inside the default 8 MB stack, also with AddressSanitizer's
// larger frames (measured by tests/engine/deep_nesting_test.cpp); no program
// assembled in the editor comes near it.
constexpr int32_t kMaxNesting = 2000;
int32_t g_nesting = 0;

bool translate(ResultKind kind, int32_t index) {
  if (index < 0 || index >= program_section().count) return false;
  const core::ProgramItem& it = tree_item(index);
  if (excluded(it)) return false;
  int32_t id = it.function_id;
  if (id == kIconVariableAltId && kind == ResultKind::kIcon) id = kIconVariableId;
  const Translation* t = find_translation(id, kind);
  if (t == nullptr) return false;
  switch (t->shape) {
    case Shape::kLeaf:
      code_append(t->handler, t->data1, t->data2);
      return true;
    case Shape::kParams:
      return compile_params(*t, index);
    case Shape::kNary:
      return compile_nary_operands(t->operand_kind, t->handler, t->single, index, t->refine);
    case Shape::kCustom:
      return t->custom(index);
  }
  return false;
}

}  // namespace

bool compile(ResultKind kind, int32_t index) {
  if (g_nesting >= kMaxNesting) return false;
  ++g_nesting;
  bool compiled = translate(kind, index);
  --g_nesting;
  return compiled;
}

bool compile_first_child_param(ResultKind kind, AnyHandler handler, int32_t data1, int32_t data2,
                               int32_t index) {
  int32_t start = code_append(handler, data1, data2);
  int32_t c = tree_first_child(index);
  if (c >= 0 && compile(kind, c)) return true;
  code_truncate(start);
  return false;
}

void compile_slot_param(ResultKind kind, int32_t index, int32_t slot_id, double number_default) {
  for (int32_t c = tree_first_child(index); c >= 0; c = tree_next_sibling(c)) {
    if (tree_item(c).function_id != slot_id || !tree_has_children(c)) continue;
    if (compile(kind, tree_first_child(c))) return;
  }
  code_append_default(kind, number_default);
}

void code_append_default(ResultKind kind, double number_default) {
  switch (kind) {
    case ResultKind::kCommand:
      code_append(no_operation);
      return;
    case ResultKind::kNumber:
      code_append_number(number_default);
      return;
    case ResultKind::kLogic:
      code_append(number_default != 0.0 ? logic_true : logic_false);
      return;
    default:
      code_append(empty_value_handler(kind));
      return;
  }
}

namespace {

// The walk over the direct children shared by n-ary operands and command
// sequences: groups with children contribute their children in place, at any
// depth. Each compiled operand's first item records the operand's length in
// its skip until the walk ends; then every such skip becomes the distance
// to the end of all operands. Returns the number of operands compiled and
// sets last_start to the first item of the last one.
int32_t walk_operands(ResultKind kind, int32_t index, int32_t header, int32_t& last_start) {
  int32_t group_stack_storage[64];
  int32_t* groups = group_stack_storage;
  int32_t group_capacity = 64;
  int32_t group_count = 0;
  int32_t first_operand = code_size();
  int32_t operands = 0;

  int32_t current = tree_first_child(index);
  while (current >= 0) {
    while (tree_item(current).function_id == kGroupId && tree_first_child(current) >= 0) {
      if (group_count == group_capacity) {
        int32_t* grown = core::mem_allocate_array<int32_t>(group_capacity * 2);
        for (int32_t g = 0; g < group_count; ++g) grown[g] = groups[g];
        if (groups != group_stack_storage) core::mem_free(groups);
        groups = grown;
        group_capacity *= 2;
      }
      groups[group_count++] = current;
      current = tree_first_child(current);
    }
    int32_t start = code_size();
    if (compile(kind, current)) {
      ++operands;
      last_start = start;
      ++code_at(header).data1;
      code_at(start).skip = code_size() - start;
    }
    while (!tree_has_next(current) && group_count > 0) current = groups[--group_count];
    current = tree_next_sibling(current);
  }
  if (groups != group_stack_storage) core::mem_free(groups);

  int32_t end = code_size();
  for (int32_t p = first_operand; p < end;) {
    int32_t next = p + code_at(p).skip;
    code_at(p).skip = end - p;
    p = next;
  }
  return operands;
}

}  // namespace

bool compile_nary_operands(ResultKind kind, AnyHandler group, AnyHandler single, int32_t index,
                           Refine refine) {
  int32_t header = code_append(group, -1, 0);
  int32_t last = header;
  int32_t operands = walk_operands(kind, index, header, last);
  if (operands == 0) {
    code_truncate(header);
    return false;
  }
  if (operands == 1) {
    code_at(header).handler = single;
  } else if (refine != nullptr) {
    if (AnyHandler special = refine(&code_at(header), &code_at(last))) {
      code_at(header).handler = special;
    }
  }
  return true;
}

void compile_command_sequence(int32_t index) {
  int32_t header = code_append(run_sequence, -1, 0);
  int32_t last = header;
  int32_t operands = walk_operands(ResultKind::kCommand, index, header, last);
  if (operands == 0) code_at(header).handler = any(no_operation);
  if (operands == 1) code_at(header).handler = any(run_single);
}

void compile_command_slot(int32_t index, int32_t slot_id) {
  int32_t start = code_size();
  int32_t slot = -1;
  for (int32_t c = tree_first_child(index); c >= 0; c = tree_next_sibling(c)) {
    if (tree_item(c).function_id == slot_id && tree_has_children(c)) {
      slot = c;
      break;
    }
  }
  if (slot >= 0) {
    compile_command_sequence(slot);
  } else {
    code_append(no_operation);
  }
  code_at(start).skip = code_size() - start;
}

// ---- Whole program -------------------------------------------------------

void compile_program(const ItemSection& global, const ItemSection& local,
                     const ItemSection& program) {
  g_global_section = global;
  g_local_section = local;
  g_program_section = program;
  code_count = 0;
  g_call_count = 0;
  for (int32_t& d : local_depth) d = 0;
  // A program compiles to about one code item per program item (literal
  // digits and groups give none, defaults of missing slots give some), so
  // the array is sized once from the count and rarely grows after.
  reserve_code(program.count + kCodeGrowth);

  for (int32_t body = 0; body < program.count; body += program.info[body].size) {
    program.info[body].code_start = code_size();
    compile_command_sequence(body);
  }

  main_call_index = code_size();
  if (!compile_main_call()) main_call_index = 0;

  for (int32_t c = 0; c < g_call_count; ++c) {
    ExecItem& e = code[g_calls[c]];
    int32_t body = e.data1;
    e.data1 = body >= 0 && body < program.count ? program.info[body].code_start : -1;
  }
}

}  // namespace engine
