/*
 * Builds the image model from a parsed program in passes that depend on one another. Builder
 * copies the data pools, flattens the item trees of three slots (0 GLOBAL, 1 LOCAL, 2 PROGRAM),
 * pairs function declarations with definitions, gives items their name and data indexes, resolves
 * references by name, then fills in imports, flags and the output lists. Links between items are
 * indexes into the flattened lists, so flattening must be complete before any link is made. Names
 * are compared through the text pool, so allocation must come before resolution.
 */
#include "common/builder.h"

#include <cstring>
#include <map>
#include <unordered_map>

#include "board/image_codec.h"
#include "common/source_parser.h"
#include "engine/identifiers.h"

using namespace engine;

namespace tools {

// The zero pixels go through the codec, so the record has the encoded form of a 32-wide image and
// not raw pixels.
Bytes empty_icon_record() { return board::image_codec_encode(Bytes(32 * 32, 0), 32); }

SpriteRecord default_sprite_record() {
  SpriteRecord sp;
  sp.level = 1000;
  double steps = 8.0;
  // Copies the bit pattern of the double; an assignment could convert the number instead.
  std::memcpy(&sp.steps_bits, &steps, sizeof steps);
  sp.pictures.push_back(empty_icon_record());
  return sp;
}

namespace {

// One item with its tree links, held as indexes because pointers would break when the vector
// grows. With pre-order, the subtree of item k fills the range from k up to k + size.
struct Flat {
  const SourceItem* src = nullptr;
  int parent = -1;
  int size = 1;
  // Set when an ancestor is disabled; the item's own state is read from src.
  bool in_disabled = false;
  std::vector<int> children;
  core::ProgramItem out{};
};

// Drops the labels but keeps the order, so a position found by label in the source pool is also
// the index in the model.
template <typename T>
std::vector<T> records(const std::vector<Labelled<T>>& entries) {
  std::vector<T> out;
  for (const auto& e : entries) out.push_back(e.record);
  return out;
}

// The first of several equal labels wins. Callers rule out an empty label first, as it would match
// an entry whose own label is empty.
template <typename T>
int32_t find_label(const std::vector<Labelled<T>>& entries, const std::string& label) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].label == label) return static_cast<int32_t>(i);
  return -1;
}

class Builder {
 public:
  Builder(const SourceProgram& p, bool lenient) : p_(p), lenient_(lenient) {}

  ImageModel run() {
    // Source entries go in first, so the indexes written in the source hold and values added by
    // items come after them.
    copy_data();
    for (int slot = 0; slot < 3; ++slot)
      for (const SourceItem& item : p_.sections[slot]) {
        int k = flatten(slot, item);
        roots_[slot].push_back(k);
      }
    link_functions();
    // GLOBAL must come before LOCAL, because a definition may take over the name index its
    // declaration was given.
    for (int slot = 0; slot < 3; ++slot)
      for (Flat& f : flat_[slot]) allocate(slot, f);
    // Waits until all slots are allocated, since a reference may lead to an item in another slot
    // and reads its name and data fields.
    for (int slot = 0; slot < 3; ++slot)
      for (int k = 0; k < static_cast<int>(flat_[slot].size()); ++k) resolve(slot, k);
    list_imports();
    for (int slot = 0; slot < 3; ++slot) set_flags(slot);
    finish();
    return std::move(m_);
  }

 private:
  [[noreturn]] void error(const SourceItem& item, const std::string& what) {
    source_error(p_.file, item.line, what);
  }

  void copy_data() {
    copy_shared_fields(m_, p_);
    m_.reals = p_.reals;
    // add_text sizes each entry by m_.languages, so the languages must be settled before this
    // loop.
    for (const TextValue& t : p_.texts) add_text(t);
    m_.bools = p_.bools;
    m_.icons = records(p_.icons);
    m_.maps = records(p_.maps);
    m_.pictures = records(p_.pictures);
    m_.sprites = records(p_.sprites);
    m_.sounds = records(p_.sounds);
    m_.music = records(p_.music);
  }

  // Gives the text exactly one string per language: missing ones become empty and extra ones are
  // cut. Equal texts are not merged, so each call makes a new entry.
  int32_t add_text(const TextValue& t) {
    std::vector<std::string> blocks = t.per_block;
    blocks.resize(m_.languages.size());
    m_.texts.push_back(blocks);
    return static_cast<int32_t>(m_.texts.size() - 1);
  }

  // Appends a tree in pre-order and returns the index of its root. The walk
  // keeps a stack of its own, since trees nest up to kMaxNesting levels.
  int flatten(int slot, const SourceItem& root) {
    struct Pending {
      const SourceItem* item;
      int parent;
      bool in_disabled;
      int depth;
    };
    auto& list = flat_[slot];
    // The slot may already hold earlier trees. The size pass stops here so that their sizes are
    // not added up twice.
    const int first = static_cast<int>(list.size());
    std::vector<Pending> pending = {{&root, -1, false, 1}};
    while (!pending.empty()) {
      Pending p = pending.back();
      pending.pop_back();
      // The root counts as level 1. This error is raised in lenient builds too.
      if (p.depth > kMaxNesting)
        error(*p.item, "items nested deeper than " + std::to_string(kMaxNesting) + " levels");
      int k = static_cast<int>(list.size());
      list.push_back({});
      list[k].src = p.item;
      list[k].parent = p.parent;
      list[k].in_disabled = p.in_disabled;
      if (p.parent >= 0) list[p.parent].children.push_back(k);
      const auto& children = p.item->children;
      // Pushed in reverse because the stack hands back the last one first. For children A and B, A
      // is popped with its whole subtree before B, which gives pre-order and keeps children in
      // source order.
      for (auto c = children.rbegin(); c != children.rend(); ++c)
        pending.push_back({&*c, k, p.in_disabled || p.item->disabled, p.depth + 1});
    }
    // Children follow their parents, so sizes add up from the end.
    for (int k = static_cast<int>(list.size()) - 1; k >= first; --k)
      for (int c : list[k].children) list[k].size += list[c].size;
    return first;
  }

  // The first-language bytes of an item's name as the source wrote it.
  static const std::string* source_name(const SourceItem& item) {
    // Returns null for an item with no name or no language block, and callers must check for it.
    if (!item.name || item.name->per_block.empty()) return nullptr;
    return &item.name->per_block[0];
  }

  // Declarations of functions in GLOBAL find their definitions in LOCAL by
  // name; definitions find their bodies through the function blocks.
  void link_functions() {
    def_link_.assign(flat_[0].size(), -1);
    decl_of_def_.assign(flat_[1].size(), -1);
    for (int k = 0; k < static_cast<int>(flat_[0].size()); ++k) {
      const SourceItem& s = *flat_[0][k].src;
      // An explicit data pair already says where the definition is, so no lookup by name is
      // needed.
      if (s.id != id::kFunction || s.overrides.data) continue;
      const std::string* name = source_name(s);
      if (!name) {
        if (lenient_) continue;
        error(s, "a function declaration needs a name");
      }
      // Only top-level LOCAL items can be definitions, and the first one with the name is taken.
      for (int r : roots_[1]) {
        const SourceItem& def = *flat_[1][r].src;
        const std::string* def_name = source_name(def);
        if (def.id == id::kFunction && def_name && *def_name == *name) {
          def_link_[k] = r;
          // Several declarations may lead to one definition. Only the first is kept here, and the
          // definition shares that one's name entry.
          if (decl_of_def_[r] < 0) decl_of_def_[r] = k;
          break;
        }
      }
      if (def_link_[k] < 0 && !lenient_) error(s, "no function block defines '" + *name + "'");
    }
  }

  // Searches the source pools, as the model's records carry no labels. Sections without labelled
  // entries give -1.
  int32_t label_index(int32_t section, const std::string& label) const {
    switch (section) {
      case core::kSectionPicture:
        return find_label(p_.icons, label);
      case core::kSectionMap:
        return find_label(p_.maps, label);
      case core::kSectionBackgrnd:
        return find_label(p_.pictures, label);
      case core::kSectionSprite:
        return find_label(p_.sprites, label);
      case core::kSectionSound:
        return find_label(p_.sounds, label);
      case core::kSectionMusic:
        return find_label(p_.music, label);
    }
    return -1;
  }

  // A new entry holding the kind's empty value.
  int32_t add_default(int32_t section) {
    switch (section) {
      case core::kSectionReal:
        m_.reals.push_back(0);
        break;
      case core::kSectionText:
        // An empty text is still padded to one empty string per language.
        return add_text({});
      case core::kSectionBool:
        m_.bools.push_back(0);
        break;
      case core::kSectionPicture:
        m_.icons.push_back(empty_icon_record());
        break;
      case core::kSectionMap: {
        MapRecord map;
        map.width = 15;
        map.height = 10;
        // One cell for each position of the 15 by 10 map.
        map.cells.assign(150, {0, 0});
        m_.maps.push_back(map);
        break;
      }
      case core::kSectionBackgrnd: {
        PictureRecord pic;
        pic.width = pic.height = 32;
        // The blank record encodes 32 by 32 pixels, so it has to agree with the width and height
        // above.
        pic.data = empty_icon_record();
        m_.pictures.push_back(pic);
        break;
      }
      case core::kSectionSprite:
        m_.sprites.push_back(default_sprite_record());
        break;
      case core::kSectionSound:
        m_.sounds.push_back({});
        break;
      case core::kSectionMusic:
        m_.music.push_back({});
        break;
    }
    return m_.pool_size(section) - 1;
  }

  // Literal values append a new entry, and no value at all appends a default one. A PoolRef adds
  // nothing and points to an existing entry, so several items can share it.
  int32_t add_value(const SourceItem& s, int32_t section) {
    if (std::holds_alternative<std::monostate>(s.value)) return add_default(section);
    if (const auto* r = std::get_if<RealValue>(&s.value)) {
      m_.reals.push_back(r->bits);
      return m_.pool_size(section) - 1;
    }
    if (const auto* l = std::get_if<LogicValue>(&s.value)) {
      m_.bools.push_back(l->byte);
      return m_.pool_size(section) - 1;
    }
    if (const auto* t = std::get_if<TextValue>(&s.value)) return add_text(*t);
    const PoolRef& ref = std::get<PoolRef>(s.value);
    int32_t index = ref.label.empty() ? ref.index : label_index(section, ref.label);
    // The pool size includes entries added by earlier items, not just those of the source. A
    // lenient build passes the bad index on: -1 for an unknown label, or the number as written.
    if ((index < 0 || index >= m_.pool_size(section)) && !lenient_)
      error(s, "no entry " + (ref.label.empty() ? std::to_string(ref.index) : ref.label) +
                   " in section " + core::kSectionNames[section]);
    return index;
  }

  void allocate(int slot, Flat& f) {
    const SourceItem& s = *f.src;
    core::ProgramItem& out = f.out;
    out.function_id = s.id;
    out.icon_index = s.overrides.icon.value_or(-1);
    // A label takes precedence over an icon number.
    if (!s.overrides.icon_label.empty()) {
      out.icon_index = find_label(p_.icons, s.overrides.icon_label);
      if (out.icon_index < 0 && !lenient_)
        error(s, "no icon is labelled '" + s.overrides.icon_label + "'");
    }
    // Recovers the item's index from its address, so f must be an element of flat_[slot] and not a
    // copy.
    int self = static_cast<int>(&f - flat_[slot].data());
    bool def_root = slot == 1 && f.parent < 0 && s.id == id::kFunction;
    // An explicit index wins. Otherwise a definition reuses the entry of its first declaration: if
    // that took text 12, the definition gets 12 as well and its own name is not appended. Sharing
    // is skipped when the declaration's index was itself written explicitly.
    if (s.overrides.name) {
      out.name_index = *s.overrides.name;
    } else if (def_root && decl_of_def_[self] >= 0 &&
               !flat_[0][decl_of_def_[self]].src->overrides.name) {
      out.name_index = flat_[0][decl_of_def_[self]].out.name_index;  // shares the declaration's
    } else if (s.name) {
      out.name_index = add_text(*s.name);
    } else {
      out.name_index = -1;
    }
    std::array<int32_t, 2> data{-1, -1};
    if (s.overrides.data) {
      data = *s.overrides.data;
    } else if (slot == 0 && s.id == id::kFunction) {
      // For a declaration the data pair points to its definition; the index stays -1 if a lenient
      // build found none.
      data = {core::kSectionLocal, def_link_[self]};
    } else if (def_root && s.body >= 0) {
      // The body is numbered among the PROGRAM trees, while the image needs the index of its root
      // item. If the first tree has 10 items, body 1 becomes index 10.
      data = {core::kSectionProgram, roots_[2][s.body]};
    } else if (slot < 2 && value_section(s.id) >= 0) {
      int32_t section = value_section(s.id);
      data = {section, add_value(s, section)};
    } else if (!std::holds_alternative<std::monostate>(s.value)) {
      // PROGRAM items get no initial value, so one written there ends up here unless an earlier
      // branch applied. Lenient builds raise this too.
      error(s, "this item takes no value");
    }
    out.data_section = data[0];
    out.data_index = data[1];
  }

  // Reads the name through the allocated index, so an explicit name index counts as well. Null
  // means the item has no usable name.
  const std::string* item_name(int slot, int k) const {
    int32_t n = flat_[slot][k].out.name_index;
    if (n < 0 || n >= static_cast<int32_t>(m_.texts.size()) || m_.texts[n].empty()) return nullptr;
    return &m_.texts[n][0];
  }

  // The first item named `name` in the subtree of root (pre-order).
  int find_in(int slot, int root, const std::string& name, bool functions_only) const {
    // The subtree is one contiguous range that includes the root, so the root itself can match.
    for (int k = root; k < root + flat_[slot][root].size; ++k) {
      if (functions_only && flat_[slot][k].src->id != id::kFunction) continue;
      const std::string* n = item_name(slot, k);
      if (n && *n == name) return k;
    }
    return -1;
  }

  // The first GLOBAL item of a name (of a function declaration, with
  // functions_only), from indexes made once the names are known.
  int find_global(const std::string& name, bool functions_only) {
    if (global_names_.empty() && !flat_[0].empty())
      for (int k = 0; k < static_cast<int>(flat_[0].size()); ++k)
        if (const std::string* n = item_name(0, k)) {
          // emplace leaves an existing key alone, so of several items with one name the first in
          // pre-order stays.
          global_names_.emplace(*n, k);
          if (flat_[0][k].src->id == id::kFunction) global_functions_.emplace(*n, k);
        }
    const auto& index = functions_only ? global_functions_ : global_names_;
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
  }

  int top_of(int slot, int k) const {
    while (flat_[slot][k].parent >= 0) k = flat_[slot][k].parent;
    return k;
  }

  // The definition in LOCAL whose body is the PROGRAM root r, -1 if none.
  int definition_of_body(int r) const {
    // Compares the allocated data pair, so a body link written explicitly is found as well.
    for (int d : roots_[1])
      if (flat_[1][d].out.data_section == core::kSectionProgram && flat_[1][d].out.data_index == r)
        return d;
    return -1;
  }

  // The definition a resolved call item refers to, -1 if none.
  int callee_definition(const core::ProgramItem& call) const {
    if (call.function_id != id::kFunction) return -1;
    // Passed on without a range check, since an explicit reference may hold any number. The caller
    // must check it against the LOCAL list.
    if (call.ref_section == core::kSectionLocal) return call.ref_index;
    if (call.ref_section != core::kSectionGlobal || call.ref_index < 0 ||
        call.ref_index >= static_cast<int32_t>(flat_[0].size()))
      return -1;
    const core::ProgramItem& decl = flat_[0][call.ref_index].out;
    if (decl.data_section != core::kSectionLocal || decl.data_index < 0 ||
        decl.data_index >= static_cast<int32_t>(flat_[1].size()))
      return -1;
    return decl.data_index;
  }

  void resolve(int slot, int k) {
    Flat& f = flat_[slot][k];
    const SourceItem& s = *f.src;
    // An explicit reference is taken as written, with no lookup or check.
    if (s.overrides.ref) {
      f.out.ref_section = (*s.overrides.ref)[0];
      f.out.ref_index = (*s.overrides.ref)[1];
      return;
    }
    f.out.ref_section = 0;
    f.out.ref_index = -1;  // the IMPORT position, set later
    if (s.ref.empty()) return;
    std::array<int, 2> target{-1, -1};  // slot, index
    // Keeps the first hit and ignores later ones, so the order of the calls below is the order of
    // precedence.
    auto found = [&](int t_slot, int t) {
      if (t < 0 || target[1] >= 0) return;
      target = {t_slot, t};
    };
    // A function name leads to its GLOBAL declaration if there is one, and otherwise to the
    // top-level LOCAL item of that name.
    if (s.id == id::kFunction) {
      found(0, find_global(s.ref, true));
      for (int r : roots_[1]) {
        const std::string* n = item_name(1, r);
        if (n && *n == s.ref) found(1, r);
      }
    } else {
      // The arguments of a call name the callee's parameters.
      if (slot == 2 && f.parent >= 0) {
        // The parent call comes earlier in pre-order, so its reference has already been resolved.
        int callee = callee_definition(flat_[2][f.parent].out);
        if (callee >= 0 && callee < static_cast<int>(flat_[1].size()))
          found(1, find_in(1, callee, s.ref, false));
      }
      // The enclosing definition is searched before GLOBAL, so a local name hides a global one. A
      // LOCAL item finds its definition by climbing to its root, a PROGRAM item through the
      // definition that owns its tree. GLOBAL items have none.
      int def = slot == 1 ? top_of(1, k) : slot == 2 ? definition_of_body(top_of(2, k)) : -1;
      if (def >= 0) found(1, find_in(1, def, s.ref, false));
      found(0, find_global(s.ref, false));
    }
    if (target[1] < 0) {
      // Leaves section 0 in place, so list_imports later treats the item like one that names
      // nothing.
      if (lenient_) return;
      error(s, "nothing named '" + s.ref + "' is declared here");
    }
    // A sprite property or list setting names its sprite or list.
    const Flat& t = flat_[target[0]][target[1]];
    // When the kinds differ, the reference moves to the target's first direct child of the item's
    // own kind. If there is no such child, it stays on the named item.
    if (t.src->id != s.id)
      for (int c : t.children)
        if (flat_[target[0]][c].src->id == s.id) {
          target[1] = c;
          break;
        }
    f.out.ref_section = kItemSections[target[0]];
    f.out.ref_index = target[1];
  }

  void list_imports() {
    std::map<int32_t, int32_t> position;
    std::vector<std::string> names;
    for (int slot = 0; slot < 3; ++slot)
      for (Flat& f : flat_[slot]) {
        // An identifier keeps the position of its first use across the three slots: ids 40, 7, 40
        // give positions 0, 1, 0.
        auto [it, added] = position.emplace(f.out.function_id, static_cast<int32_t>(names.size()));
        if (added) {
          const char* name = identifier_name(f.out.function_id);
          // An identifier without a known name is listed by its number in decimal.
          names.push_back(name ? name : std::to_string(f.out.function_id));
        }
        // Section 0 marks items that resolved to no declaration. Explicit references are left
        // alone even if they use section 0.
        if (f.out.ref_section == 0 && !f.src->overrides.ref)
          f.out.ref_index = p_.builtin_ref.value_or(it->second);
      }
    // A raw IMPORT section replaces the generated list, while the positions given to items above
    // stay as computed.
    m_.import =
        p_.raw[core::kSectionImport] ? *p_.raw[core::kSectionImport] : import_section(names);
  }

  void set_flags(int slot) {
    auto& list = flat_[slot];
    // Marks all siblings but the last. Writing the test as i + 1 keeps an empty list from wrapping
    // around below zero.
    auto mark_siblings = [&](const std::vector<int>& siblings) {
      for (size_t i = 0; i + 1 < siblings.size(); ++i)
        list[siblings[i]].out.flags |= core::kItemHasNext;
    };
    if (p_.chain_roots) mark_siblings(roots_[slot]);
    for (Flat& f : list) {
      if (!f.children.empty()) f.out.flags |= core::kItemHasChildren;
      if (f.src->disabled) f.out.flags |= core::kItemDisabled;
      if (f.in_disabled) f.out.flags |= core::kItemInDisabled;
      mark_siblings(f.children);
    }
    // Runs once all computed flags are in, because an explicit value replaces the whole set and
    // does not add to it.
    for (Flat& f : list)
      if (f.src->overrides.flags) f.out.flags = *f.src->overrides.flags;
  }

  void finish() {
    // Items are copied in list order, so the indexes stored in references and data pairs hold in
    // the image.
    for (int slot = 0; slot < 3; ++slot)
      for (const Flat& f : flat_[slot]) m_.items[slot].push_back(f.out);
    if (p_.raw[core::kSectionClass]) m_.klass = *p_.raw[core::kSectionClass];
    if (p_.raw[core::kSectionStruc]) m_.struc = *p_.raw[core::kSectionStruc];
    if (p_.raw[core::kSectionPalette]) m_.palette = *p_.raw[core::kSectionPalette];
    // The defaults go in first so that the program's own extras, copied next, replace them.
    m_.set_default_extras();
    for (int s = 0; s < core::kSectionCount; ++s)
      if (p_.extras[s]) m_.extras[s] = *p_.extras[s];
  }

  // Held by reference, and each Flat::src points into it, so the program must outlive the builder.
  const SourceProgram& p_;
  bool lenient_;
  ImageModel m_;
  std::array<std::vector<Flat>, 3> flat_;
  // Indexes of the top-level items in flat_, in source order.
  std::array<std::vector<int>, 3> roots_;
  // Filled by the first find_global call, which must not come before the names are allocated.
  std::unordered_map<std::string, int> global_names_, global_functions_;
  std::vector<int> def_link_;     // GLOBAL function declaration -> LOCAL definition
  std::vector<int> decl_of_def_;  // LOCAL definition -> its first declaration
};

}  // namespace

// Each build needs a fresh Builder, because run() moves the model out and leaves the item lists
// filled.
ImageModel build_image(const SourceProgram& program, bool lenient) {
  return Builder(program, lenient).run();
}

}  // namespace tools
