/*
 * Formats failure reasons into a fixed buffer, where vsnprintf cuts long text and still terminates
 * it.
 */
#include "core/failure.h"

#include <cstdarg>
#include <cstdio>

namespace core {

bool fail(Problem& problem, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(problem.text, sizeof problem.text, format, args);
  va_end(args);
  return false;
}

}  // namespace core
