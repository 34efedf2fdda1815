// Lowers a SourceProgram into an ImageModel: items flattened in pre-order with
// their flags, names resolved to declarations, names and initial values
// appended to the data sections in the order the items come (GLOBAL, LOCAL,
// PROGRAM), and the IMPORT section listed from the identifiers used.
#pragma once

#include "common/image_model.h"
#include "common/source_model.h"

namespace tools {

// Throws SourceError naming the file and line of what is wrong. A lenient
// build leaves names that refer to nothing unresolved instead, so that the
// dumper can find out which references need their numbers written.
ImageModel build_image(const SourceProgram& program, bool lenient = false);

// The empty records a declaration without a value receives.
Bytes empty_icon_record();
SpriteRecord default_sprite_record();

}  // namespace tools
