// The `language` command and function: the program switches the language of
// its texts at run time and asks which one is current.
#pragma once

namespace app {

void register_language_translations();

}  // namespace app
