// Numbers read from texts. Each text parameter is evaluated into a
// temporary text that is released once its number has been taken.
#include "expressions/numeric_functions.h"
#include "values/number_text.h"
#include "values/text.h"

using namespace values;

namespace expressions {

namespace {

// Evaluates the next text parameter and gives measure(text).
template <typename Measure>
long double of_text_param(Measure measure) {
  Text text;
  text_init(text);
  engine::run_value(text);
  long double result = measure(text);
  text_release(text);
  return result;
}

}  // namespace

long double numeric_text_len() {
  return of_text_param([](Text t) { return text_length(t); });
}

long double numeric_text_num() {
  return of_text_param([](Text t) { return text_to_number(text_chars(t)); });
}

// The pattern comes first, then the text searched.
long double numeric_text_pos() {
  Text pattern;
  text_init(pattern);
  engine::run_value(pattern);
  long double position = of_text_param([pattern](Text t) { return text_find(t, pattern); });
  text_release(pattern);
  return position;
}

// The empty text holds only its terminator, whose code is 0.
long double numeric_text_code() {
  return of_text_param([](Text t) { return static_cast<unsigned char>(text_chars(t)[0]); });
}

long double numeric_text_lines() {
  return of_text_param([](Text t) { return text_line_count(t); });
}

}  // namespace expressions
