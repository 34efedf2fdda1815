// Literals and constants: numeric literals, digits, the fixed numeric
// constants and the logic constants.
#pragma once

namespace engine {

void register_literal_translations();

}  // namespace engine
