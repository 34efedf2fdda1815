// The list of modules that translate identifiers. Each module keeps its
// handlers and its table of engine::Translation in its own files and provides
// one registration function; adding a module means adding its call to
// register_builtin_translations() in translation_modules.cpp.
#pragma once

namespace app {

// Registers every module's translations with the compiler, once; start-up
// calls it before the program is compiled. The list is explicit rather than
// built from static constructors because the run-time is a static library,
// from which the linker would drop a module that nothing else refers to.
void register_builtin_translations();

}  // namespace app
