// Variables of the nine value kinds in their four access forms (global,
// global list element, local, local list element), as values and as
// assignment commands; text literals; the list settings list_size,
// list_index and list_auto.
//
// The 72 variable handlers are instances of two templates, read_handler and
// assign_handler, over the kind and the access form. The compiler fills in
// the indexes; the handlers only index the buffers. The global form was
// range-tested at compile time and globals never move below the locals, so
// it indexes directly; the list and local forms depend on the stacks at run
// time and on references whose kind the compiler does not compare with the
// declaration's, so they go through the buffers' range-tested accessors and
// an element outside the buffer reads as the empty value and is not written.
#include "engine/variables.h"

#include <type_traits>

#include "engine/compiler.h"
#include "engine/params.h"
#include "engine/structural_ids.h"
#include "engine/value_kinds.h"

using namespace values;

namespace engine {

namespace {

SpriteLookHook g_sprite_look_hook = nullptr;
BoardMapHook g_board_map_hook = nullptr;

template <Form F>
ListDescriptor* descriptor_of(const ExecItem& item) {
  return F == kGlobalList ? global_list_descriptor(item.data2) : local_list_descriptor(item.data2);
}

}  // namespace

int32_t wrap_list_index(int64_t next, int32_t size) {
  return static_cast<int32_t>(((next % size) + size) % size);
}

long double global_list_number() { return number_element_at<kGlobalList>(&self()); }
long double local_list_number() { return number_element_at<kLocalList>(&self()); }

namespace {

// The element a read addresses; list forms advance their index.
template <Form F>
struct ReadAt {
  template <ResultKind K>
  static typename Kind<K>::T get() {
    const ExecItem& item = self();
    ValueBuffer<typename Kind<K>::T>& b = Kind<K>::buffer();
    if constexpr (F == kGlobal) {
      return b.data[item.data1];
    } else if constexpr (F == kLocal) {
      return b.get(b.count - item.data1);
    } else {
      ListDescriptor* d = descriptor_of<F>(item);
      int32_t i = d ? advance_list_index(*d) : 0;
      int32_t first = F == kGlobalList ? item.data1 : b.count - item.data1;
      return b.get(first + i);
    }
  }
};

// Stores an owned value (one reference held by the caller) into an element.
template <ResultKind K>
void store(int32_t position, typename Kind<K>::T value) {
  using T = typename Kind<K>::T;
  ValueBuffer<T>& b = Kind<K>::buffer();
  if (static_cast<uint32_t>(position) >= static_cast<uint32_t>(b.count)) {
    Kind<K>::release(value);
    return;
  }
  if constexpr (K == ResultKind::kSprite) {
    // A sprite variable is a sprite on the board: assignment gives it the
    // value's look and keeps its state.
    Sprite& target = b.data[position];
    if (g_sprite_look_hook) {
      g_sprite_look_hook(position, value.data);
    } else if (target.data != value.data) {
      ++value.data->refs;
      SpriteData* old = target.data;
      target.data = value.data;
      if (--old->refs == 0) SpriteData::free_block(old);
    }
    Kind<K>::release(value);
  } else if constexpr (Kind<K>::handle) {
    T old = b.data[position];
    b.data[position] = value;
    ValueTraits<T>::release(old);
  } else {
    b.data[position] = value;
  }
}

// How a number assignment runs its value: kAny through run_number;
// kComputed called at once, being known at compile time not to be a
// constant or number variable; kDouble in its double form.
enum class NumberValue { kAny, kComputed, kDouble };

// Assignment: note what the position depends on, run the value, then
// locate the element (the value may have moved the buffer) and store; list
// forms advance their index last.
template <ResultKind K, Form F, NumberValue V = NumberValue::kAny>
void assign_handler() {
  const ExecItem& item = self();
  ValueBuffer<typename Kind<K>::T>& b = Kind<K>::buffer();
  int32_t noted_count = b.count;
  int32_t i = 0;
  if constexpr (F == kGlobalList || F == kLocalList) {
    ListDescriptor* d = descriptor_of<F>(item);
    i = d ? d->index : 0;
  }
  auto position = [&] {
    if constexpr (F == kGlobal) return item.data1;
    if constexpr (F == kGlobalList) return item.data1 + i;
    if constexpr (F == kLocal) return noted_count - item.data1;
    return noted_count - item.data1 + i;
  };
  if constexpr (K == ResultKind::kNumber) {
    // Rounded to a double straight into the element.
    std::conditional_t<V == NumberValue::kDouble, double, long double> value;
    if constexpr (V == NumberValue::kDouble) {
      value = run_double();
    } else if constexpr (V == NumberValue::kComputed) {
      ExecItem* q = ep++;
      value = handler_as<NumberHandler>(q)();
    } else {
      value = run_number();
    }
    int32_t p = position();
    if (static_cast<uint32_t>(p) < static_cast<uint32_t>(b.count))
      b.data[p] = static_cast<double>(value);
  } else {
    typename Kind<K>::T value = Kind<K>::take();
    // Map 0 is the board, which is drawn on in place: it gets a block of its
    // own, so that changes of board cells never reach the variable the
    // value came from; then the board follows the new map.
    [[maybe_unused]] const bool board_map =
        K == ResultKind::kMap && F == kGlobal && item.data1 == 0;
    int32_t old_width = 0, old_height = 0;
    if constexpr (K == ResultKind::kMap) {
      if (board_map) {
        old_width = g_maps.data[0]->width;
        old_height = g_maps.data[0]->height;
      }
    }
    store<K>(position(), value);
    if constexpr (K == ResultKind::kMap) {
      if (board_map) {
        map_make_unique(g_maps.data[0]);
        if (g_board_map_hook) g_board_map_hook(old_width, old_height);
      }
    }
  }
  if constexpr (F == kGlobalList || F == kLocalList) {
    if (ListDescriptor* d = descriptor_of<F>(item)) advance_list_index(*d);
  }
}

// The double form of a number list element's read.
template <Form F>
double number_element_double() {
  return number_element_at<F>(&self());
}

struct HandlerTables {
  AnyHandler read[kResultKindCount][kFormCount] = {};
  AnyHandler assign[kResultKindCount][kFormCount] = {};
  AnyHandler assign_computed_number[kFormCount] = {};
  AnyHandler assign_double_number[kFormCount] = {};
};

template <ResultKind K, Form F>
void fill_form(HandlerTables& t) {
  // The number reads that engine::run_number performs in place.
  if constexpr (K == ResultKind::kNumber && F == kGlobal) {
    t.read[static_cast<int>(K)][F] = any(global_number);
  } else if constexpr (K == ResultKind::kNumber && F == kLocal) {
    t.read[static_cast<int>(K)][F] = any(local_number);
  } else if constexpr (K == ResultKind::kNumber && F == kGlobalList) {
    t.read[static_cast<int>(K)][F] = any(global_list_number);
  } else if constexpr (K == ResultKind::kNumber && F == kLocalList) {
    t.read[static_cast<int>(K)][F] = any(local_list_number);
  } else {
    t.read[static_cast<int>(K)][F] = value_handler<K, ReadAt<F>>();
  }
  t.assign[static_cast<int>(K)][F] = any(assign_handler<K, F>);
  if constexpr (K == ResultKind::kNumber) {
    t.assign_computed_number[F] = any(assign_handler<K, F, NumberValue::kComputed>);
    t.assign_double_number[F] = any(assign_handler<K, F, NumberValue::kDouble>);
  }
}

const HandlerTables& handler_tables() {
  static const HandlerTables tables = [] {
    HandlerTables t;
    for_each_value_kind([&]<ResultKind K>() {
      fill_form<K, kGlobal>(t);
      fill_form<K, kGlobalList>(t);
      fill_form<K, kLocal>(t);
      fill_form<K, kLocalList>(t);
    });
    return t;
  }();
  return tables;
}

int32_t buffer_count(ResultKind kind) {
  switch (kind) {
    case ResultKind::kNumber:
      return g_numbers.count;
    case ResultKind::kLogic:
      return g_logic.count;
    case ResultKind::kText:
      return g_texts.count;
    case ResultKind::kIcon:
      return g_icons.count;
    case ResultKind::kMap:
      return g_maps.count;
    case ResultKind::kPicture:
      return g_pictures.count;
    case ResultKind::kSprite:
      return g_sprites.count;
    case ResultKind::kSound:
      return g_sounds.count;
    case ResultKind::kMusic:
      return g_music.count;
    default:
      return 0;
  }
}

// The declaration a reference names in GLOBAL or LOCAL, or null when it
// names none.
const ItemInfo* declaration_of(const core::ProgramItem& it) {
  const ItemSection* s;
  if (it.ref_section == core::kSectionGlobal) {
    s = &global_section();
  } else if (it.ref_section == core::kSectionLocal) {
    s = &local_section();
  } else {
    return nullptr;
  }
  if (it.ref_index < 0 || it.ref_index >= s->count) return nullptr;
  return &s->info[it.ref_index];
}

}  // namespace

bool resolve_reference(ResultKind kind, int32_t index, Reference& r) {
  const core::ProgramItem& it = tree_item(index);
  const ItemInfo* declared = declaration_of(it);
  if (!declared) return false;
  const ItemInfo& decl = *declared;
  if (decl.data_index < 0 || decl.data_index >= buffer_count(kind)) return false;
  if (it.ref_section == core::kSectionGlobal) {
    r = decl.list < 0 ? Reference{kGlobal, decl.data_index, 0}
                      : Reference{kGlobalList, decl.data_index, decl.list};
  } else {
    int32_t offset = decl.local_offset + local_depth[stack_of(kind)];
    r = decl.list < 0 ? Reference{kLocal, offset, 0}
                      : Reference{kLocalList, offset, decl.list_number + local_depth[kListStack]};
  }
  return true;
}

ListDescriptor* list_descriptor(Form form, const ExecItem& item) {
  return form == kGlobalList ? global_list_descriptor(item.data2)
                             : local_list_descriptor(item.data2);
}

namespace {

template <ResultKind K>
bool variable_value_rule(int32_t index) {
  Reference r;
  if (!resolve_reference(K, index, r)) return false;
  code_append(handler_tables().read[static_cast<int>(K)][r.form], r.data1, r.data2);
  return true;
}

template <ResultKind K>
bool variable_assign_rule(int32_t index) {
  Reference r;
  if (!resolve_reference(K, index, r)) return false;
  int32_t start = code_size();
  if (!compile_first_child_param(K, handler_tables().assign[static_cast<int>(K)][r.form], r.data1,
                                 r.data2, index)) {
    return false;
  }
  if constexpr (K == ResultKind::kNumber) {
    ExecItem& value = code_at(start + 1);
    double ignored;
    if (use_double_form(value)) {
      AnyHandler fused = assignment_form(value.handler, r.form);
      code_at(start).handler = fused ? fused : handler_tables().assign_double_number[r.form];
    } else if (AnyHandler fused = assignment_form(value.handler, r.form)) {
      code_at(start).handler = fused;  // a value called at once (a number call)
    } else if (!stored_number(&value, ignored)) {
      code_at(start).handler = handler_tables().assign_computed_number[r.form];
      // The assignment rounds the value into its element itself.
      if (AnyHandler twin = unrounded_form(value.handler)) value.handler = twin;
    }
  }
  return true;
}

// A text literal owns one element of the text buffer (a copy of its program
// text, keeping the text number for language switches) and reads it as a
// global text variable.
bool text_literal_rule(int32_t index) {
  int32_t element = g_texts.add_copy_of(tree_item(index).name_index);
  code_append(handler_tables().read[static_cast<int>(ResultKind::kText)][kGlobal], element);
  return true;
}

// ---- List settings -------------------------------------------------------

// The list a setting reference names: global descriptor index or local list
// offset, with the form telling which.
bool resolve_setting(int32_t index, Form& form, int32_t& data2, int32_t& descriptor) {
  const core::ProgramItem& it = tree_item(index);
  const ItemInfo* declared = declaration_of(it);
  if (!declared) return false;
  const ItemInfo& decl = *declared;
  if (decl.list < 0 || decl.list >= g_lists.count) return false;
  descriptor = decl.list;
  if (it.ref_section == core::kSectionGlobal) {
    form = kGlobalList;
    data2 = decl.list;
  } else {
    form = kLocalList;
    data2 = decl.list_number + local_depth[kListStack];
  }
  return true;
}

template <Form F>
long double list_index_value() {
  ListDescriptor* d = descriptor_of<F>(self());
  return d ? d->index : 0;
}

template <Form F>
long double list_auto_value() {
  ListDescriptor* d = descriptor_of<F>(self());
  return d ? d->step : 0;
}

// The value reduced into 0 .. size - 1.
int32_t reduce_index(int64_t a, int32_t size) {
  if (a < 0 || a >= size) a = ((a % size) + size) % size;
  return static_cast<int32_t>(a);
}

// The value reduced into -(size - 1) .. size - 1, keeping its sign.
int32_t reduce_step(int64_t a, int32_t size) { return static_cast<int32_t>(a % size); }

// A setting command's value: a constant or number variable is read in place
// by a handler specialised for it (the same double that int_param reads),
// anything else is run.
enum class Source { kRun, kConstant, kGlobal, kLocal };
enum class Setting { kIndex, kAuto };

Source source_of(const ExecItem& value) {
  if (value.handler == any(number_constant)) return Source::kConstant;
  if (value.handler == any(global_number)) return Source::kGlobal;
  if (value.handler == any(local_number)) return Source::kLocal;
  return Source::kRun;
}

template <Source S>
int32_t setting_param() {
  if constexpr (S == Source::kRun) {
    return int_param();
  } else {
    const ExecItem* q = ep++;
    if constexpr (S == Source::kConstant) return round_to_int(constant_value(q));
    if constexpr (S == Source::kGlobal) return round_to_int(global_value(q));
    if constexpr (S == Source::kLocal) return round_to_int(local_value(q));
  }
}

template <Setting W, Form F, Source S>
void set_setting() {
  const ExecItem& item = self();
  int32_t a = setting_param<S>();
  ListDescriptor* d = descriptor_of<F>(item);
  if (!d) return;
  if constexpr (W == Setting::kIndex) {
    // An index in range, the common case, is its own reduction.
    if (a >= 0 && a < d->size) [[likely]] {
      d->index = a;
      return;
    }
    if (d->size > 0) d->index = reduce_index(a, d->size);
  } else {
    if (d->size > 0) d->step = reduce_step(a, d->size);
  }
}

// set_setting for each list form (kGlobalList, kLocalList) and source.
template <Setting W, Form F>
constexpr AnyHandler kSetters[] = {
    set_setting<W, F, Source::kRun>, set_setting<W, F, Source::kConstant>,
    set_setting<W, F, Source::kGlobal>, set_setting<W, F, Source::kLocal>};

template <long double (*Global)(), long double (*Local)()>
bool setting_value_rule(int32_t index) {
  Form form;
  int32_t data2, descriptor;
  if (!resolve_setting(index, form, data2, descriptor)) return false;
  code_append(form == kGlobalList ? Global : Local, 0, data2);
  return true;
}

template <Setting W>
bool setting_command_rule(int32_t index) {
  Form form;
  int32_t data2, descriptor;
  if (!resolve_setting(index, form, data2, descriptor)) return false;
  const AnyHandler* setters =
      form == kGlobalList ? kSetters<W, kGlobalList> : kSetters<W, kLocalList>;
  int32_t start = code_size();
  if (!compile_first_child_param(ResultKind::kNumber, setters[0], 0, data2, index)) return false;
  code_at(start).handler = setters[static_cast<int>(source_of(code_at(start + 1)))];
  return true;
}

bool list_size_rule(int32_t index) {
  Form form;
  int32_t data2, descriptor;
  if (!resolve_setting(index, form, data2, descriptor)) return false;
  code_append_number(g_lists[descriptor].size);
  return true;
}

template <ResultKind K>
Translation value_entry() {
  return custom(variable_id_of(K), K, variable_value_rule<K>);
}
template <ResultKind K>
Translation assign_entry() {
  return custom(variable_id_of(K), ResultKind::kCommand, variable_assign_rule<K>);
}

const Translation kTable[] = {
    value_entry<ResultKind::kNumber>(),
    value_entry<ResultKind::kLogic>(),
    value_entry<ResultKind::kText>(),
    value_entry<ResultKind::kIcon>(),
    value_entry<ResultKind::kMap>(),
    value_entry<ResultKind::kPicture>(),
    value_entry<ResultKind::kSprite>(),
    value_entry<ResultKind::kSound>(),
    value_entry<ResultKind::kMusic>(),
    assign_entry<ResultKind::kNumber>(),
    assign_entry<ResultKind::kLogic>(),
    assign_entry<ResultKind::kText>(),
    assign_entry<ResultKind::kIcon>(),
    assign_entry<ResultKind::kMap>(),
    assign_entry<ResultKind::kPicture>(),
    assign_entry<ResultKind::kSprite>(),
    assign_entry<ResultKind::kSound>(),
    assign_entry<ResultKind::kMusic>(),
    custom(kTextConstId, ResultKind::kText, text_literal_rule),
    custom(kListSizeId, ResultKind::kNumber, list_size_rule),
    custom(kListIndexId, ResultKind::kNumber,
           setting_value_rule<list_index_value<kGlobalList>, list_index_value<kLocalList>>),
    custom(kListAutoId, ResultKind::kNumber,
           setting_value_rule<list_auto_value<kGlobalList>, list_auto_value<kLocalList>>),
    custom(kListIndexId, ResultKind::kCommand, setting_command_rule<Setting::kIndex>),
    custom(kListAutoId, ResultKind::kCommand, setting_command_rule<Setting::kAuto>),
};

}  // namespace

void set_sprite_look_hook(SpriteLookHook hook) { g_sprite_look_hook = hook; }
void set_board_map_hook(BoardMapHook hook) { g_board_map_hook = hook; }

AnyHandler global_read_handler(ResultKind kind) {
  return handler_tables().read[static_cast<int>(kind)][kGlobal];
}

void register_variable_translations() {
  add_translations(kTable);
  // List elements are read as stored, and so have double forms.
  constexpr int kNumber = static_cast<int>(ResultKind::kNumber);
  mark_rounded(handler_tables().read[kNumber][kGlobalList]);
  mark_rounded(handler_tables().read[kNumber][kLocalList]);
  mark_double_form(handler_tables().read[kNumber][kGlobalList],
                   any(number_element_double<kGlobalList>));
  mark_double_form(handler_tables().read[kNumber][kLocalList],
                   any(number_element_double<kLocalList>));
}

namespace {

template <ResultKind K>
void empty_value(typename engine::Kind<K>::T& result) {
  assign_value(result, ValueTraits<typename engine::Kind<K>::T>::empty());
}

void board_map_value(Map& result) { assign_value(result, g_maps.get(0)); }

}  // namespace

AnyHandler empty_value_handler(ResultKind kind) {
  switch (kind) {
    case ResultKind::kText:
      return any(empty_value<ResultKind::kText>);
    case ResultKind::kIcon:
      return any(empty_value<ResultKind::kIcon>);
    case ResultKind::kMap:
      return any(board_map_value);
    case ResultKind::kPicture:
      return any(empty_value<ResultKind::kPicture>);
    case ResultKind::kSprite:
      return any(empty_value<ResultKind::kSprite>);
    case ResultKind::kSound:
      return any(empty_value<ResultKind::kSound>);
    case ResultKind::kMusic:
      return any(empty_value<ResultKind::kMusic>);
    case ResultKind::kNumber:
    case ResultKind::kLogic:
    case ResultKind::kCommand:
      break;
  }
  return any(no_operation);
}

}  // namespace engine
