// The check shared by the tests of the domains that keep entries for members
// other modules implement (numeric, logic, text): their tables against the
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

// Every entry names a function of the vocabulary that supplies kind, is the
// one lookup finds for its identifier, and takes its named parameters in the
// vocabulary's slot order; an entry whose handlers are not all there yet
// stays unregistered, so that it compiles to nothing.
inline void expect_entries_match_vocabulary(std::span<const engine::Translation> entries,
                                            engine::ResultKind kind,
                                            const engine::Translation* (*lookup)(int32_t)) {
  ASSERT_FALSE(entries.empty());
  app::register_builtin_translations();
  for (const engine::Translation& entry : entries) {
    SCOPED_TRACE(entry.id);
    EXPECT_TRUE(engine::identifier_supplies(entry.id, kind));
    EXPECT_EQ(entry.kind, kind);
    EXPECT_EQ(lookup(entry.id), &entry);
    std::vector<int32_t> named;
    for (int32_t p = 0; p < entry.param_count; ++p)
      if (entry.params[p].form == engine::ParamForm::kSlot)
        named.push_back(entry.params[p].slot_id);
    engine::IdentifierSlots slots = engine::identifier_slots(entry.id);
    EXPECT_EQ(named, std::vector<int32_t>(slots.ids, slots.ids + slots.count));
    if (!expressions::entry_ready(entry)) {
      EXPECT_NE(engine::find_translation(entry.id, kind), &entry);
    }
  }
}

}  // namespace domain
