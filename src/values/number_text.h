// Conversion between numbers and texts. Both follow fixed procedures in
// extended precision, so that the texts a program shows and the numbers it
// reads are the same on every machine; neither calls a general formatting or
// parsing routine of the C library.
#pragma once

#include "values/text.h"

namespace values {

// Writes x as the shortest text of up to 15 significant digits, in fixed or
// exponential notation, with the current decimal separator. The target's old
// block is released and the target refers to the new text.
void number_to_text(Text& target, double x);

// Reads a number in the run-time's forgiving syntax (signs, "$" hexadecimal,
// "%" binary, "." or "," as separator, exponent, "1#INF"); stops quietly at
// the first character that does not fit. Never fails.
long double text_to_number(const char* chars);

}  // namespace values
