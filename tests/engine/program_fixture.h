// A small in-memory program builder for engine tests: item trees for
// GLOBAL, LOCAL and PROGRAM with labels instead of indexes, flattened into
// item arrays with their flags, then run through the loader passes and the
// compiler exactly as start-up does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/translation_modules.h"
#include "core/image_format.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/structural_ids.h"
#include "test_handlers.h"
#include "values/globals.h"

namespace fixture {

struct Item {
  int32_t id = 0;
  std::vector<Item> children;
  int32_t ref_section = 0;
  int32_t ref_index = -1;
  int32_t data_section = -1;
  int32_t data_index = -1;
  int32_t name_index = -1;
  uint32_t extra_flags = 0;
  std::string label;  // declarations: the name references use

  Item&& with(std::vector<Item> more) && {
    for (Item& c : more) children.push_back(std::move(c));
    return std::move(*this);
  }
  Item&& disabled() && {
    extra_flags |= core::kItemDisabled;
    return std::move(*this);
  }
};

inline Item I(int32_t id, std::vector<Item> children = {}) {
  Item item;
  item.id = id;
  item.children = std::move(children);
  return item;
}

// A numeric literal written with digit items ("-12.5E3").
inline Item num(const std::string& digits) {
  Item n = I(engine::kNumId);
  for (char c : digits) {
    int32_t id = c == '-'   ? engine::kNumSignId
                 : c == '.' ? engine::kNumPointId
                 : c == 'E' ? engine::kNumExpId
                            : -1;
    if (c >= '0' && c <= '9') id = 17 + (c - '0');
    n.children.push_back(I(id));
  }
  return n;
}
inline Item num(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  std::string s = buffer;
  for (char& c : s)
    if (c == 'e') c = 'E';
  // %.17g may write "1E+20": the literal syntax has no "+".
  std::string out;
  for (char c : s)
    if (c != '+') out += c;
  return num(out);
}

// Slot item with its content.
inline Item slot(int32_t id, std::vector<Item> content) { return I(id, std::move(content)); }

class Program {
 public:
  Program() { reset_buffers(); }
  ~Program() { reset_buffers(); }

  // A declaration with an initial value in its kind's buffer.
  static Item var(int32_t id, const std::string& label, double initial = 0) {
    Item v = I(id);
    v.label = label;
    v.data_index = id == engine::kLogicId ? values::g_logic.add(initial != 0)
                                          : values::g_numbers.add(initial);  // real
    v.data_section = id == engine::kLogicId ? core::kSectionBool : core::kSectionReal;
    return v;
  }
  static Item text_var(const std::string& label, const std::string& initial) {
    Item v = I(engine::kTextId);
    v.label = label;
    values::Text t = values::text_from_chars(initial.c_str());
    v.data_index = values::g_texts.add(t);
    values::text_release(t);
    v.data_section = core::kSectionText;
    return v;
  }
  // A list of size (a list_size literal, labelled size_label) around its
  // members.
  static Item list(int32_t size, std::vector<Item> members, std::vector<Item> settings = {},
                   const std::string& size_label = "") {
    Item size_item = I(engine::kListSizeId, {num(std::to_string(size))});
    size_item.label = size_label;
    Item l = I(engine::kListId, {std::move(size_item)});
    for (Item& s : settings) l.children.push_back(std::move(s));
    for (Item& m : members) l.children.push_back(std::move(m));
    return l;
  }
  // A list setting with its initial number (list_index, list_auto).
  static Item setting(int32_t id, const std::string& label, double initial) {
    Item s = I(id);
    s.label = label;
    s.data_index = values::g_numbers.add(initial);
    s.data_section = core::kSectionReal;
    return s;
  }

  void global(Item item) { add(kGlobalSection, std::move(item), 0); }

  // A user function: its definition in LOCAL (iparam, oparam and other
  // locals), its declaration in GLOBAL and its body in PROGRAM. The first
  // function defined is the main function.
  void function(const std::string& name, std::vector<Item> iparams, std::vector<Item> oparams,
                std::vector<Item> locals = {}) {
    Item root = I(engine::kFunctionId);
    root.label = name;
    root.data_section = core::kSectionProgram;
    if (!iparams.empty()) root.children.push_back(I(engine::kIparamId, std::move(iparams)));
    if (!oparams.empty()) root.children.push_back(I(engine::kOparamId, std::move(oparams)));
    for (Item& l : locals) root.children.push_back(std::move(l));
    int32_t def = add(kLocalSection, std::move(root), 0);
    functions_[name] = def;
    Item decl = I(engine::kFunctionId);
    decl.data_section = core::kSectionLocal;
    decl.data_index = def;
    decl.label = "function " + name;
    add(kGlobalSection, std::move(decl), 0);
  }

  void body(const std::string& name, std::vector<Item> commands) {
    bodies_.push_back({name, std::move(commands)});
  }

  // A reference to a declaration by label; the item's own identifier is
  // the declaration's unless given.
  Item ref(const std::string& label, int32_t id = -1) const {
    auto it = labels_.find(label);
    EXPECT_NE(it, labels_.end()) << label;
    if (it == labels_.end()) return I(engine::kCommentId);
    Item r = I(id >= 0 ? id : it->second.id);
    r.ref_section =
        it->second.section == kGlobalSection ? core::kSectionGlobal : core::kSectionLocal;
    r.ref_index = it->second.index;
    return r;
  }
  // An assignment: the variable as a command with its value.
  Item set(const std::string& label, Item value) const {
    Item r = ref(label);
    r.children.push_back(std::move(value));
    return r;
  }
  // A call with arguments given as (parameter label, expression).
  Item call(const std::string& name, std::vector<std::pair<std::string, Item>> args = {}) const {
    Item c = ref("function " + name);
    for (auto& [label, expr] : args) c.children.push_back(ref(label).with({std::move(expr)}));
    return c;
  }
  // A self-call of a function's own definition.
  Item self_call(const std::string& name) const {
    Item c = I(engine::kFunctionId);
    c.ref_section = core::kSectionLocal;
    c.ref_index = functions_.at(name);
    return c;
  }

  // Flattens the sections, runs the passes and compiles.
  void compile() {
    for (auto& [name, commands] : bodies_) {
      Item root = I(engine::kFunctionId, std::move(commands));
      int32_t index = add(kProgramSection, std::move(root), 0);
      local_items_[functions_.at(name)].second.data_index = index;
    }
    bodies_.clear();
    global_ = finish(global_items_, global_info_);
    local_ = finish(local_items_, local_info_);
    engine::tree_pass(global_);
    engine::list_pass(global_, true);
    engine::sprite_property_pass(global_);
    engine::tree_pass(local_);
    engine::list_pass(local_, false);
    engine::local_offset_pass(local_);
    engine::sprite_property_pass(local_);
    program_ = finish(program_items_, program_info_);
    engine::tree_pass(program_);
    app::register_builtin_translations();
    engine::compile_program(global_, local_, program_);
  }

  // Runs the main call as the run loop does.
  void run() {
    engine::reset_run_state();
    ASSERT_GT(engine::code_count, 0);
    engine::run_command_at(engine::code + engine::main_call_index);
  }

  const engine::ItemSection& global_section() const { return global_; }
  const engine::ItemSection& local_section() const { return local_; }
  const engine::ItemSection& program_section() const { return program_; }

  // The value of a global number or logic variable, by label.
  double number(const std::string& label) const {
    return values::g_numbers.get(global_.info[labels_.at(label).index].data_index);
  }
  double number_at(const std::string& label, int32_t element) const {
    return values::g_numbers.get(global_.info[labels_.at(label).index].data_index + element);
  }
  int32_t index_of(const std::string& label) const { return labels_.at(label).index; }

  static void reset_buffers() { values::globals_destroy(); }

 private:
  // First member: its entries are in place before anything compiles and
  // are undone after the destructor's body.
  TestHandlers handlers_;

  enum SectionId { kGlobalSection, kLocalSection, kProgramSection };
  struct Label {
    SectionId section;
    int32_t index;
    int32_t id;
  };
  using Flat = std::vector<std::pair<int, core::ProgramItem>>;

  int32_t add(SectionId section, Item item, int depth) {
    Flat& flat = section == kGlobalSection  ? global_items_
                 : section == kLocalSection ? local_items_
                                            : program_items_;
    int32_t index = static_cast<int32_t>(flat.size());
    core::ProgramItem p{item.extra_flags,  item.ref_section, item.ref_index,
                        item.data_section, item.data_index,  -1,
                        item.name_index,   item.id};
    flat.push_back({depth, p});
    if (!item.label.empty()) labels_[item.label] = {section, index, item.id};
    for (Item& c : item.children) add(section, std::move(c), depth + 1);
    return index;
  }

  static engine::ItemSection finish(Flat& flat, std::vector<core::ProgramItem>& items) {
    items.clear();
    int32_t n = static_cast<int32_t>(flat.size());
    for (int32_t i = 0; i < n; ++i) {
      core::ProgramItem p = flat[i].second;
      int d = flat[i].first;
      if (i + 1 < n && flat[i + 1].first == d + 1) p.flags |= core::kItemHasChildren;
      for (int32_t j = i + 1; j < n && flat[j].first >= d; ++j) {
        if (flat[j].first == d) {
          p.flags |= core::kItemHasNext;
          break;
        }
      }
      items.push_back(p);
    }
    engine::ItemSection s;
    s.items = items.data();
    s.count = n;
    return s;
  }

  engine::ItemSection finish(
      Flat& flat,
      std::pair<std::vector<core::ProgramItem>, std::vector<engine::ItemInfo>>& storage) {
    engine::ItemSection s = finish(flat, storage.first);
    storage.second.assign(s.count + 1, engine::ItemInfo{});
    s.info = storage.second.data();
    return s;
  }

  Flat global_items_, local_items_, program_items_;
  std::pair<std::vector<core::ProgramItem>, std::vector<engine::ItemInfo>> global_info_,
      local_info_, program_info_;
  engine::ItemSection global_, local_, program_;
  std::map<std::string, Label> labels_;
  std::map<std::string, int32_t> functions_;
  std::vector<std::pair<std::string, std::vector<Item>>> bodies_;
};

}  // namespace fixture
