// The generic text functions and their translation table.
#include "expressions/text_functions.h"

#include <algorithm>
#include <climits>

#include "engine/params.h"
#include "engine/value_kinds.h"
#include "values/number_text.h"
#include "values/static_text.h"
#include "values/text.h"

using namespace values;
using namespace engine;

namespace expressions {

namespace {

using enum ResultKind;

using TextKind = engine::Kind<kText>;

StaticText g_crlf("\r\n");

// Makes the result refer to a new text, which may have been built from the
// result itself: the old block goes only after the new one exists.
void set_result(Text& result, Text fresh) {
  Text old = result;
  result = fresh;
  text_release(old);
}

// Every operand appended in turn to a result that starts empty; a single
// operand is forwarded unchanged instead (and so keeps its text number).
void text_add(Text& result) {
  int32_t count = engine::self().data1 + 1;
  text_clear(result);
  while (count-- > 0) {
    Text operand = TextKind::take();
    text_append(result, operand);
    TextKind::release(operand);
  }
}

void text_format(Text& result) { number_to_text(result, engine::double_param()); }

// The text is evaluated into the result and converted there, which makes it
// unique first.
void text_lower_case(Text& result) {
  engine::run_value(result);
  text_lower(result);
}

void text_upper_case(Text& result) {
  engine::run_value(result);
  text_upper(result);
}

// The low 8 bits of the code; 0 gives the empty text.
void text_char(Text& result) {
  set_result(result, text_from_char(static_cast<char>(int_param() & 0xFF)));
}

void text_2digits(Text& result) {
  int32_t value = std::clamp(int_param(), 0, 99);
  const char digits[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  set_result(result, text_from_chars(digits, 2));
}

void text_hex(Text& result) { set_result(result, text_from_hex8(bits_param())); }

// Everything from the position count onward is removed; a count at or above
// the length removes nothing and leaves the text as it was.
void text_left_part(Text& result) {
  int32_t count = int_param();
  engine::run_value(result);
  text_delete(result, count, INT32_MAX);
}

// The last length - position characters: a negative position gives the
// whole text, one at or beyond the length the empty text.
void text_from_pos(Text& result) {
  int64_t position = int_param();
  engine::run_value(result);
  int64_t count = std::min<int64_t>(text_length(result) - position, INT32_MAX);
  set_result(result, text_right(result, static_cast<int32_t>(count)));
}

void text_mid_part(Text& result) {
  int32_t position = int_param();
  int32_t count = int_param();
  engine::run_value(result);
  set_result(result, text_mid(result, position, count));
}

void text_line_of(Text& result) {
  int32_t line = int_param();
  engine::run_value(result);
  set_result(result, text_line(result, line));
}

void text_crlf(Text& result) { text_assign(result, g_crlf.text()); }

void text_empty(Text& result) { text_clear(result); }

constexpr engine::Param kLeftPartParams[] = {
    engine::slot(kNumber, 278, 1.0),  // count
    engine::slot(kText, 292),         // text
};
constexpr engine::Param kFromPosParams[] = {
    engine::slot(kNumber, 280, 0.0),  // position
    engine::slot(kText, 292),         // text
};
constexpr engine::Param kMidPartParams[] = {
    engine::slot(kNumber, 282, 0.0),  // position
    engine::slot(kNumber, 283, 1.0),  // count
    engine::slot(kText, 292),         // text
};
constexpr engine::Param kLineOfParams[] = {
    engine::slot(kNumber, 382, 0.0),  // line number
    engine::slot(kText, 292),         // text
};

template <ResultKind K, typename F>
engine::Translation of_one(int32_t id, F handler) {
  return engine::params(id, kText, handler, engine::one_child<K>());
}

const engine::Translation kTable[] = {
    engine::nary(285, kText, text_add, engine::forward_value<Text>, kText),
    of_one<kNumber>(287, text_format),
    of_one<kText>(289, text_lower_case),
    of_one<kText>(290, text_upper_case),
    of_one<kNumber>(297, text_char),
    of_one<kNumber>(512, text_2digits),
    of_one<kNumber>(513, text_hex),
    engine::params(277, kText, text_left_part, kLeftPartParams),
    engine::params(279, kText, text_from_pos, kFromPosParams),
    engine::params(281, kText, text_mid_part, kMidPartParams),
    engine::params(381, kText, text_line_of, kLineOfParams),
    engine::leaf(523, kText, text_crlf),
    engine::leaf(717, kText, text_empty),
    engine::leaf(718, kText, text_empty),
};

}  // namespace

void register_text_translations() { engine::add_translations(kTable); }

}  // namespace expressions
