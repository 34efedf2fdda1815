// Writes a SourceProgram in the source format, so that parsing the text gives
// the same program again.
#pragma once

#include <string>

#include "common/source_model.h"

namespace tools {

std::string print_source(const SourceProgram& program);

// Number formatting shared with the dumper's notes: the shortest text that
// reads back as the same double, or bits:0x... when no decimal text does.
std::string format_real(uint64_t bits);

// A text in the program's languages: "first" code:"other" ...
std::string format_text(const SourceProgram& program, const TextValue& text);

}  // namespace tools
