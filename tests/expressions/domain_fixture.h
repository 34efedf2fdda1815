// The check shared by the numeric, logic and text tests: the entries that
// the subjects declare for their functions of each kind, against the
// vocabulary.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "app/translation_modules.h"
#include "engine/exec.h"
#include "engine/identifiers.h"
#include "expressions/domain_entries.h"

namespace domain {

// The entries of kind that the subjects' tables declare, once every module
// has registered.
inline std::vector<const engine::Translation*> declared_entries(engine::ResultKind kind) {
  app::register_builtin_translations();
  std::vector<const engine::Translation*> entries;
  for (std::span<const engine::Translation> table : expressions::declared_tables())
    for (const engine::Translation& entry : table)
      if (entry.kind == kind) entries.push_back(&entry);
  return entries;
}

// Every declared entry of kind names a function of the vocabulary that
// supplies kind, is the one entry for its identifier and kind among all the
// subjects' tables, and takes its named parameters in the vocabulary's slot
// order; an entry whose handlers are not all there yet stays unregistered,
// so that it compiles to nothing.
inline void expect_declared_entries_match_vocabulary(engine::ResultKind kind) {
  const std::vector<const engine::Translation*> entries = declared_entries(kind);
  ASSERT_FALSE(entries.empty());
  for (const engine::Translation* entry : entries) {
    SCOPED_TRACE(entry->id);
    EXPECT_TRUE(engine::identifier_supplies(entry->id, kind));
    EXPECT_EQ(expressions::declared_entry(entry->id, kind), entry);
    std::vector<int32_t> named;
    for (int32_t p = 0; p < entry->param_count; ++p)
      if (entry->params[p].form == engine::ParamForm::kSlot)
        named.push_back(entry->params[p].slot_id);
    engine::IdentifierSlots slots = engine::identifier_slots(entry->id);
    EXPECT_EQ(named, std::vector<int32_t>(slots.ids, slots.ids + slots.count));
    if (!expressions::entry_ready(*entry)) {
      EXPECT_NE(engine::find_translation(entry->id, kind), entry);
    }
  }
}

}  // namespace domain
