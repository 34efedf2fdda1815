/*
 * Turns an image model into source form by describing each item and testing the description
 * against a rebuild. Flat item lists become trees, function bodies are linked to their
 * definitions, and names, references and values are written in place. converge then builds the
 * result, compares it with the model and records explicit numbers where the two differ, round
 * after round. Pointers in where_ tie each source item to its index in the model, so the trees
 * must be complete before these are taken and keep their shape afterwards.
 */
#include "common/decompiler.h"

#include <algorithm>
#include <cctype>

#include "common/builder.h"
#include "common/source_parser.h"
#include "common/source_printer.h"
#include "common/text_encoding.h"

namespace tools {

// Walks the list once with a stack of open parents. An item without has_next ends its sibling list
// and closes its parent. If item 0 has children, item 1 has_next and item 2 neither flag, then
// item 2 closes item 0 with size 2 - 0 + 1 = 3. A parent still open when the list ends keeps size
// 1, so walks that step by size take its children for its siblings.
ItemTree item_tree(const std::vector<core::ProgramItem>& items) {
  const int n = static_cast<int>(items.size());
  ItemTree tree{std::vector<int>(n, -1), std::vector<int>(n, 1)};
  std::vector<int> parents;             // open parents, outermost first
  std::vector<bool> next_at = {false};  // has_next of the last item seen at each depth
  for (int k = 0; k < n; ++k) {
    size_t depth = parents.size();
    tree.parent[k] = depth > 0 ? parents.back() : -1;
    bool has_next = items[k].flags & core::kItemHasNext;
    next_at[depth] = has_next;
    if (items[k].flags & core::kItemHasChildren) {
      parents.push_back(k);
      next_at.push_back(false);
      continue;
    }
    if (has_next) continue;
    // next_at holds one entry more than parents. After a pop the entry tested is that of the
    // parent just closed, so one last child can end several levels.
    while (!parents.empty() && !next_at[parents.size()]) {
      tree.size[parents.back()] = k - parents.back() + 1;
      parents.pop_back();
      next_at.pop_back();
    }
  }
  return tree;
}

bool nesting_fits(const ImageModel& model, std::string& error) {
  constexpr const char* kNames[3] = {"GLOBAL", "LOCAL", "PROGRAM"};
  for (int slot = 0; slot < 3; ++slot) {
    const ItemTree tree = item_tree(model.items[slot]);
    // Parents come before their children, so one pass finds every level.
    std::vector<int> level(tree.parent.size(), 1);
    for (size_t k = 0; k < level.size(); ++k) {
      if (tree.parent[k] >= 0) level[k] = level[tree.parent[k]] + 1;
      // Roots count as level 1 and their children as level 2; the first item beyond the limit ends
      // the check.
      if (level[k] > kMaxNesting) {
        error = std::string("section ") + kNames[slot] + ": item " + std::to_string(k) +
                " is nested deeper than the " + std::to_string(kMaxNesting) +
                " levels the source format takes";
        return false;
      }
    }
  }
  return true;
}

namespace {

constexpr int kMaxRounds = 8;

// Ties a source item to its index in the model's section. item points into the vectors of
// p_.sections, so adding or removing source items after index_items would leave it dangling.
struct Where {
  int slot;
  int index;
  SourceItem* item;
};

class Decompiler {
 public:
  Decompiler(const ImageModel& m, std::vector<std::string>& notes) : m_(m), notes_(notes) {}

  // The order matters. pair_functions writes into sections already made, and index_items takes
  // pointers that later growth of those sections would invalidate. label_media comes last because
  // make_explicit describes items afresh and would put numbers back in place of labels.
  SourceProgram run() {
    header();
    for (int slot = 0; slot < 3; ++slot) {
      trees_[slot] = item_tree(m_.items[slot]);
      const int n = static_cast<int>(m_.items[slot].size());
      for (int k = 0; k < n; k += std::max(1, trees_[slot].size[k]))
        p_.sections[slot].push_back(make(slot, k, n));
    }
    pair_functions();
    conventions();
    index_items();
    for (int slot = 0; slot < 3; ++slot)
      for (Where& w : where_[slot]) describe(w);
    converge();
    label_media();
    return std::move(p_);
  }

 private:
  // An empty raw section leaves its p_.raw entry unset, and IMPORT is not copied here because
  // converge adds it if the rebuild differs. Media records keep the model's order, so indexes into
  // them stay valid; their labels start empty.
  void header() {
    copy_shared_fields(p_, m_);
    auto keep = [&](int s, const RawSection& r) {
      if (r.count != 0 || !r.data.empty()) p_.raw[s] = r;
    };
    keep(core::kSectionClass, m_.klass);
    keep(core::kSectionStruc, m_.struc);
    keep(core::kSectionPalette, m_.palette);
    auto media = [](auto& out, const auto& records) {
      for (const auto& r : records) out.push_back({std::string(), r, std::string()});
    };
    media(p_.icons, m_.icons);
    media(p_.maps, m_.maps);
    media(p_.pictures, m_.pictures);
    media(p_.sprites, m_.sprites);
    media(p_.sounds, m_.sounds);
    media(p_.music, m_.music);
  }

  // The item alone, without its children.
  SourceItem leaf(int slot, int k) const {
    const core::ProgramItem& item = m_.items[slot][k];
    SourceItem s;
    s.id = item.function_id;
    s.disabled = item.flags & core::kItemDisabled;
    return s;
  }

  // The subtree of item k, with k's extent clamped to end. The walk keeps a
  // stack of its own (trees nest up to kMaxNesting levels): each open item
  // with the next of its children to add and the end of its extent. Only the
  // last child of an open item is open, so the pointers stay valid.
  SourceItem make(int slot, int k, int end) {
    struct Open {
      SourceItem* item;
      int next;
      int stop;
    };
    auto extent = [&](int i, int limit) {
      return std::min(limit, i + std::max(1, trees_[slot].size[i]));
    };
    SourceItem root = leaf(slot, k);
    std::vector<Open> open = {{&root, k + 1, extent(k, end)}};
    while (!open.empty()) {
      Open& o = open.back();
      if (o.next >= o.stop) {
        open.pop_back();
        continue;
      }
      int c = o.next;
      int stop = extent(c, o.stop);
      // o refers into open, and the push below may reallocate that vector, so the parent has to be
      // moved on first.
      o.next = stop;
      o.item->children.push_back(leaf(slot, c));
      open.push_back({&o.item->children.back(), c + 1, stop});
    }
    return root;
  }

  // Pre-order pointers, parallel to the item sections.
  void index_items() {
    for (int slot = 0; slot < 3; ++slot) {
      where_[slot].clear();
      for (SourceItem& root : p_.sections[slot]) index(slot, root);
    }
  }
  // Children are pushed in reverse so that the first child is popped first, which gives pre-order.
  // The size of where_[slot] before each push is then the item's index in the model, because the
  // trees were cut from that list in the same order.
  void index(int slot, SourceItem& root) {
    std::vector<SourceItem*> pending = {&root};
    while (!pending.empty()) {
      SourceItem* item = pending.back();
      pending.pop_back();
      where_[slot].push_back({slot, static_cast<int>(where_[slot].size()), item});
      for (auto c = item->children.rbegin(); c != item->children.rend(); ++c)
        pending.push_back(&*c);
    }
  }

  // Steps over whole subtrees just as run does, so entry i is the model index of
  // p_.sections[slot][i].
  std::vector<int> roots(int slot) const {
    std::vector<int> out;
    const int n = static_cast<int>(m_.items[slot].size());
    for (int k = 0; k < n; k += std::max(1, trees_[slot].size[k])) out.push_back(k);
    return out;
  }

  // Definitions and bodies are written as function blocks when the k-th
  // definition's body is the k-th body.
  void pair_functions() {
    // For bodies with subtrees of 4 and 3 items, bodies is {0, 4}: definition 1 must point at item
    // 4, and its source item gets body 1, the ordinal and not the item index. A single mismatch
    // leaves all definitions unpaired.
    std::vector<int> defs = roots(1), bodies = roots(2);
    bool paired = defs.size() == bodies.size();
    for (size_t i = 0; paired && i < defs.size(); ++i) {
      const core::ProgramItem& d = m_.items[1][defs[i]];
      paired = d.function_id == id::kFunction && d.data_section == core::kSectionProgram &&
               d.data_index == bodies[i];
    }
    if (!paired) return;
    for (size_t i = 0; i < defs.size(); ++i) p_.sections[1][i].body = static_cast<int32_t>(i);
  }

  // Another writer's habits, when every item follows them: has_next on
  // top-level items, one ref_index for all built-in items.
  void conventions() {
    bool chained = false, unchained = false;
    for (int slot = 0; slot < 3; ++slot) {
      std::vector<int> r = roots(slot);
      // The last root of a section is not looked at, as no sibling follows it. One contrary item
      // rules out chain_roots, and so does a model in which no section has two roots.
      for (size_t i = 0; i + 1 < r.size(); ++i)
        (m_.items[slot][r[i]].flags & core::kItemHasNext ? chained : unchained) = true;
    }
    p_.chain_roots = chained && !unchained;
    std::optional<int32_t> common;
    bool same = true;
    std::vector<int32_t> first_use;  // IMPORT positions as the builder gives them
    for (int slot = 0; slot < 3; ++slot)
      for (const core::ProgramItem& item : m_.items[slot]) {
        // For function ids 7, 9, 7 the positions are 0, 1, 0. An id takes its position even when
        // the item refers to a declaration, so this comes before the skip on ref_section.
        auto at = std::find(first_use.begin(), first_use.end(), item.function_id);
        int32_t position = static_cast<int32_t>(at - first_use.begin());
        if (at == first_use.end()) first_use.push_back(item.function_id);
        if (item.ref_section != 0) continue;
        if (!common) common = item.ref_index;
        same &= item.ref_index == *common;
        positions_match_ &= item.ref_index == position;
      }
    if (common && same && !positions_match_) p_.builtin_ref = common;
  }

  // Gives the string of the first language block, or null if the index is out of range or the text
  // has no blocks.
  const std::string* text_bytes(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_.texts.size()) || m_.texts[index].empty())
      return nullptr;
    return &m_.texts[index][0];
  }

  TextValue text_value(int32_t index) const {
    TextValue v;
    v.per_block = m_.texts[index];
    return v;
  }

  bool text_in_range(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_.texts.size());
  }

  // Names, references and values written the way the builder derives them.
  void describe(Where& w) {
    const core::ProgramItem& item = m_.items[w.slot][w.index];
    SourceItem& s = *w.item;
    if (item.name_index >= 0) {
      if (text_in_range(item.name_index) && !explicit_texts_)
        s.name = text_value(item.name_index);
      else
        s.overrides.name = item.name_index;
    }
    if (item.icon_index != -1) s.overrides.icon = item.icon_index;
    if (item.ref_section == core::kSectionGlobal || item.ref_section == core::kSectionLocal)
      s.ref = reference_word(item);
    int32_t section = value_section(item.function_id);
    // Only items of the first two sections take a value in place. A data pair in another section
    // than the function id calls for, or outside its pool, becomes an override; -1, -1 means no
    // data. Function definitions get no override here, since pair_functions and converge deal with
    // them.
    if (w.slot < 2 && section >= 0 && item.data_section == section && item.data_index >= 0 &&
        item.data_index < m_.pool_size(section)) {
      s.value = value(section, item.data_index);
    } else if (!(item.data_section == -1 && item.data_index == -1) &&
               item.function_id != id::kFunction) {
      s.overrides.data = std::array<int32_t, 2>{item.data_section, item.data_index};
    }
  }

  // The word that names the declaration an item refers to.
  std::string reference_word(const core::ProgramItem& item) const {
    int slot = item.ref_section == core::kSectionGlobal ? 0 : 1;
    const auto& items = m_.items[slot];
    if (item.ref_index < 0 || item.ref_index >= static_cast<int32_t>(items.size())) return {};
    const core::ProgramItem& target = items[item.ref_index];
    int parent = trees_[slot].parent[item.ref_index];
    // An unnamed target with the item's own function id, nested under a parent with a different
    // id, goes by the parent's name. A target out of range or without text gives an empty word,
    // and converge writes numbers if the rebuild then refers elsewhere.
    if (target.name_index < 0 && parent >= 0 && target.function_id == item.function_id &&
        items[parent].function_id != item.function_id) {
      const std::string* n = text_bytes(items[parent].name_index);
      if (n) return *n;
    }
    const std::string* n = text_bytes(target.name_index);
    return n ? *n : std::string();
  }

  Value value(int32_t section, int32_t index) const {
    switch (section) {
      case core::kSectionReal:
        if (!explicit_reals_) return RealValue{m_.reals[index]};
        break;
      case core::kSectionBool:
        if (!explicit_bools_) return LogicValue{m_.bools[index]};
        break;
      case core::kSectionText:
        if (!explicit_texts_) return text_value(index);
        break;
    }
    return PoolRef{index, {}};
  }

  // Switches a data section to numbered entries with references by number.
  void make_explicit(int32_t section) {
    switch (section) {
      case core::kSectionReal:
        explicit_reals_ = true;
        p_.reals = m_.reals;
        break;
      case core::kSectionBool:
        explicit_bools_ = true;
        p_.bools = m_.bools;
        break;
      case core::kSectionText:
        explicit_texts_ = true;
        p_.texts.clear();
        for (size_t t = 0; t < m_.texts.size(); ++t) p_.texts.push_back(text_value(t));
        break;
    }
    for (int slot = 0; slot < 3; ++slot)
      for (Where& w : where_[slot]) {
        SourceItem& s = *w.item;
        // describe sets these fields but does not clear them, so an item would otherwise keep its
        // in-place form beside the number. Pools whose flag is unset keep their in-place form.
        s.name.reset();
        s.value = std::monostate{};
        s.overrides.name.reset();
        describe(w);
        if (section == core::kSectionText && s.overrides.name && text_in_range(*s.overrides.name))
          s.note = "name " + format_text(p_, text_value(*s.overrides.name));
      }
  }

  // Media entries take the name of the first declaration that holds them as
  // their label, so that declarations read "sound beep = @beep".
  void label_media() {
    for (int slot = 0; slot < 2; ++slot)
      for (Where& w : where_[slot]) {
        SourceItem& s = *w.item;
        auto* ref = std::get_if<PoolRef>(&s.value);
        int32_t section = value_section(s.id);
        // Once texts are explicit, items have no name in place, so no entry gets a label.
        if (!ref || !s.name || s.name->per_block.empty() || section < core::kSectionPicture)
          continue;
        const std::string& name = s.name->per_block[0];
        if (!is_label(name)) continue;
        switch (section) {
          case core::kSectionPicture:
            give_label(p_.icons, *ref, name);
            break;
          case core::kSectionMap:
            give_label(p_.maps, *ref, name);
            break;
          case core::kSectionBackgrnd:
            give_label(p_.pictures, *ref, name);
            break;
          case core::kSectionSprite:
            give_label(p_.sprites, *ref, name);
            break;
          case core::kSectionSound:
            give_label(p_.sounds, *ref, name);
            break;
          case core::kSectionMusic:
            give_label(p_.music, *ref, name);
            break;
        }
      }
  }

  static bool is_label(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    if (s.rfind("block", 0) == 0) return false;  // would read as a language block
    for (char c : s)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
  }

  template <typename T>
  static void give_label(std::vector<Labelled<T>>& entries, PoolRef& ref, const std::string& name) {
    if (ref.index < 0 || ref.index >= static_cast<int32_t>(entries.size())) return;
    std::string& label = entries[ref.index].label;
    // Labels are unique within one kind of media. If beep and ping both hold sound 2, both end up
    // as @beep; if a later declaration named beep holds sound 5, it finds the label taken and
    // keeps its number.
    if (label.empty()) {
      for (const auto& e : entries)
        if (e.label == name) return;  // taken by another entry
      label = name;
    }
    ref = PoolRef{-1, label};
  }

  // Builds the program and writes down what the builder did differently,
  // until nothing differs.
  void converge() {
    for (int round = 0; round < kMaxRounds; ++round) {
      ImageModel built;
      try {
        // A SourceError ends the rounds with a note, and the program is returned in the state
        // reached so far.
        built = build_image(p_, true);
      } catch (const SourceError& e) {
        notes_.push_back(std::string("cannot rebuild: ") + e.what());
        return;
      }
      bool changed = false;
      // Pools are compared before items because item data and names are indexes into them. The
      // flag lets each pool switch at most once.
      if (built.reals != m_.reals && !explicit_reals_) {
        make_explicit(core::kSectionReal);
        changed = true;
      }
      if (built.bools != m_.bools && !explicit_bools_) {
        make_explicit(core::kSectionBool);
        changed = true;
      }
      if (built.texts != m_.texts && !explicit_texts_) {
        make_explicit(core::kSectionText);
        changed = true;
      }
      // Item indexes built against a pool that has just been replaced tell nothing, so a new build
      // comes first.
      if (changed) continue;
      for (int slot = 0; slot < 3; ++slot)
        for (Where& w : where_[slot]) changed |= fix(w, built.items[slot][w.index]);
      if (built.import.count != m_.import.count || built.import.data != m_.import.data) {
        // Copying the section counts as a change only the first time; otherwise a lasting
        // difference would use up the rounds.
        if (!p_.raw[core::kSectionImport]) changed = true;
        p_.raw[core::kSectionImport] = m_.import;
      }
      for (int s = 0; s < core::kSectionCount; ++s)
        if (built.extras[s] != m_.extras[s] && !p_.extras[s]) {
          p_.extras[s] = m_.extras[s];
          changed = true;
        }
      if (!changed) return;
    }
    notes_.push_back("the items could not be described exactly");
  }

  // Writes each differing field down as an override and clears the description it replaces, such
  // as the reference word or the value and body, so that the two do not compete in the next build.
  // got must be the built item at the same pre-order index.
  bool fix(Where& w, const core::ProgramItem& got) {
    const core::ProgramItem& want = m_.items[w.slot][w.index];
    Overrides& o = w.item->overrides;
    bool changed = false;
    if (got.flags != want.flags) {
      o.flags = want.flags;
      changed = true;
    }
    if (got.ref_section != want.ref_section || got.ref_index != want.ref_index) {
      o.ref = std::array<int32_t, 2>{want.ref_section, want.ref_index};
      w.item->ref.clear();
      changed = true;
    }
    if (got.data_section != want.data_section || got.data_index != want.data_index) {
      o.data = std::array<int32_t, 2>{want.data_section, want.data_index};
      w.item->value = std::monostate{};
      w.item->body = -1;
      changed = true;
    }
    if (got.icon_index != want.icon_index) {
      o.icon = want.icon_index;
      changed = true;
    }
    if (got.name_index != want.name_index) {
      o.name = want.name_index;
      changed = true;
    }
    if (got.function_id != want.function_id) {
      w.item->id = want.function_id;
      changed = true;
    }
    return changed;
  }

  const ImageModel& m_;
  std::vector<std::string>& notes_;
  SourceProgram p_;
  std::array<ItemTree, 3> trees_;
  std::array<std::vector<Where>, 3> where_;
  bool explicit_reals_ = false, explicit_bools_ = false, explicit_texts_ = false;
  bool positions_match_ = true;
};

}  // namespace

SourceProgram decompile(const ImageModel& model, std::vector<std::string>& notes) {
  std::string error;
  if (!nesting_fits(model, error)) {
    notes.push_back(error);
    return SourceProgram{};
  }
  return Decompiler(model, notes).run();
}

}  // namespace tools
