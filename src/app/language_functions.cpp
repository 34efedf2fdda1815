#include "app/language_functions.h"

#include "app/startup.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "expressions/domain_entries.h"
#include "values/language.h"

using namespace values;
using namespace engine;
using namespace expressions;

namespace app {

namespace {

constexpr int32_t kLanguageId = 397;

// The row with that language id becomes current (the start-up language when
// none has it) and every program text follows it.
void language_command() { language_switch(int_param()); }

long double language_function() { return g_language.current_id; }

}  // namespace

void register_language_translations() {
  static const engine::Translation kTable[] = {
      engine::params(kLanguageId, ResultKind::kCommand, language_command,
                     engine::one_child<ResultKind::kNumber>()),
      entry_leaf(kLanguageId, ResultKind::kNumber, engine::any(language_function)),
  };
  entries_register(kTable);
}

}  // namespace app
