// The run-time's shared modules: the parts of the platform layer that use
// Qt, SDL, FluidSynth, libsndfile or libcdio are built as modules of their
// own (vorlin-qt.so, vorlin-sdl.so, vorlin-synth.so, vorlin-sndfile.so,
// vorlin-cd.so), so that a run loads those libraries only when it uses them.
//
// The executable reaches a module's functions by their own names: for every
// free function of namespace platform that a module exports, the build
// generates a stub of the same name (tools/gen_module_stubs.py) that jumps
// through a slot. The first call of any of them opens the module and fills
// all its slots with the module's functions; a module that cannot be opened
// is told in one line on standard error, and its slots then lead to a
// function that does nothing and answers 0. So a module's interface
// returns nothing, or integers, enumerations, pointers, or records of at
// most 16 bytes, each of which means "nothing there" when 0 (no long
// double, no record returned in memory).
//
// A module may call the executable's own platform functions (the Qt-free
// part of the platform layer), which the executable exports for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A module as its generated stubs describe it (the layout the generator
// writes).
struct ModuleStubs {
  const char* name;            // "qt": the file vorlin-qt.so
  const char* const* symbols;  // the functions' mangled names
  void** slots;                // where each stub jumps
  uint32_t count;
  uint32_t state;  // a ModuleState
};

enum ModuleState : uint32_t { kModuleUnopened = 0, kModuleOpen = 1, kModuleAbsent = 2 };

// The folders searched for a module, in order: those of VORLIN_MODULE_PATH
// (separated by ':') alone when it is set; else the executable's own folder,
// lib/vorlin beside the folder of an installed executable (bin/), then the
// installed run-time's folder and the build tree's, both compiled in, so
// that a copied executable finds them.
std::vector<std::string> module_search_path(const char* executable, const char* override_path,
                                            const char* installed, const char* built);

// The search path of this process.
const std::vector<std::string>& module_folders();

}  // namespace platform
