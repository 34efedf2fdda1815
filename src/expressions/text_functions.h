// Text functions: concatenation, parts of texts, case conversion, and texts
// made from numbers and character codes. Each handler evaluates its
// parameters in compiled order (numbers before the text wherever both
// occur) and leaves its result in the caller's Text, releasing what it held.
// Positions and counts are clamped as the Text operations clamp them, so no
// parameter value makes a handler fail.
#pragma once

#include <cstdint>

namespace expressions {

// Registers the text functions' translations, and the entry of code_page,
// whose handlers the text values will give. The text functions of other
// subjects (window texts, typed characters, dialogs, files ...) are their
// subjects'.
void register_text_translations();

}  // namespace expressions
