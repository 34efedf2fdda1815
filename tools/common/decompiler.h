// Recovers a SourceProgram from an image: the item trees as the run-time sees
// them, names and initial values written in place where building them puts
// them back at the same positions, and explicit numbers wherever it does not.
#pragma once

#include <string>
#include <vector>

#include "common/image_model.h"
#include "common/source_model.h"

namespace tools {

// The tree of an item section: each item's parent and subtree size, derived
// from the has_children and has_next flags as the compiler derives them.
struct ItemTree {
  std::vector<int> parent;
  std::vector<int> size;
};
ItemTree item_tree(const std::vector<core::ProgramItem>& items);

// Whether every item tree of the model nests at most kMaxNesting levels, so
// that it can be described; if not, error says which section goes deeper.
bool nesting_fits(const ImageModel& model, std::string& error);

// The program of an image such that building it gives the model again.
// Notes name what could not be kept (the result then differs from the image);
// trees nested too deep are not described at all.
SourceProgram decompile(const ImageModel& model, std::vector<std::string>& notes);

}  // namespace tools
