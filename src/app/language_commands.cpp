#include "app/language_commands.h"

#include "app/startup.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "expressions/numeric.h"
#include "values/language.h"

namespace {

constexpr int32_t kLanguageId = 397;

// The row with that language id becomes current (the start-up language when
// none has it) and every program text follows it.
void language_command() { language_switch(int_param()); }

long double language_function() { return g_language.current_id; }

}  // namespace

void register_language_translations() {
  static const exec::Translation kTable[] = {
      exec::params(kLanguageId, ResultKind::kCommand, language_command,
                   exec::one_child<ResultKind::kNumber>()),
      numeric_entry(kLanguageId, language_function),
  };
  exec::add_translations(kTable);
}
