// Reads the source format of programs (docs/builder-format.md) into a
// SourceProgram. Media files named in the source are read relative to the
// source file's folder.
#pragma once

#include <stdexcept>
#include <string>

#include "common/source_model.h"

namespace tools {

// A fault in a source file; what() reads "FILE:LINE: what is wrong".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void source_error(const std::string& file, int line, const std::string& what);

SourceProgram parse_source(const std::string& text, const std::string& file);

}  // namespace tools
