// The translation table of the generic numeric functions.
#include "expressions/numeric.h"

#include <array>

#include "expressions/domain_entries.h"
#include "expressions/numeric_handlers.h"

namespace {

using exec::nary;
using exec::params;

constexpr ResultKind kNumber = ResultKind::kNumber;

// random with a first child scales the generator's fraction by it; without
// one (or when it does not compile) it is the fraction itself.
constexpr exec::Param kRandomRange = exec::child(kNumber);

constexpr exec::Param kTextPosParams[] = {
    exec::slot(ResultKind::kText, 293),  // pattern
    exec::slot(ResultKind::kText, 292),  // text searched
};

template <typename F>
exec::Translation number_of_number(int32_t id, F handler) {
  return params(id, kNumber, handler, exec::one_child<kNumber>());
}

template <typename F>
exec::Translation number_of_text(int32_t id, F handler) {
  return params(id, kNumber, handler, exec::one_child<ResultKind::kText>());
}

const exec::Translation kTable[] = {
    // Operators; the second handler serves the single operand.
    nary(39, kNumber, numeric::add, exec::forward_number, kNumber, numeric::refine_add),
    nary(40, kNumber, numeric::subtract, numeric::negate, kNumber, numeric::refine_subtract),
    nary(41, kNumber, numeric::multiply, exec::forward_number, kNumber, numeric::refine_multiply),
    nary(42, kNumber, numeric::divide, numeric::reciprocal, kNumber, numeric::refine_divide),
    nary(89, kNumber, numeric::remainder, exec::forward_number, kNumber, numeric::refine_remainder),
    nary(111, kNumber, numeric::power, exec::forward_number, kNumber, numeric::refine_power),
    nary(733, kNumber, numeric::bit_and, numeric::bit_and, kNumber),
    nary(734, kNumber, numeric::bit_or, numeric::bit_or, kNumber),
    nary(735, kNumber, numeric::bit_xor, numeric::bit_xor, kNumber),
    // Functions of one number.
    number_of_number(90, numeric::sine),
    number_of_number(91, numeric::cosine),
    number_of_number(92, numeric::tangent),
    number_of_number(93, numeric::cotangent),
    number_of_number(94, numeric::arcsine),
    number_of_number(95, numeric::arccosine),
    number_of_number(96, numeric::arctangent),
    number_of_number(97, numeric::arccotangent),
    number_of_number(99, numeric::integer_part),
    number_of_number(100, numeric::fraction_part),
    number_of_number(101, numeric::absolute),
    number_of_number(102, numeric::square_root),
    number_of_number(103, numeric::factorial),
    domain_entries::with_or_without(104, kNumber, kRandomRange, exec::any(numeric::random_scaled),
                                    exec::any(numeric::random_unit)),
    number_of_number(106, numeric::to_radians),
    number_of_number(107, numeric::to_degrees),
    number_of_number(108, numeric::log10),
    number_of_number(109, numeric::ln),
    number_of_number(110, numeric::exp),
    number_of_number(424, numeric::square),
    number_of_number(683, numeric::increment),
    number_of_number(684, numeric::decrement),
    number_of_number(736, numeric::bit_not),
    number_of_number(738, numeric::bit_rol),
    number_of_number(739, numeric::bit_ror),
    // Numbers from texts.
    number_of_text(284, numeric::text_len),
    number_of_text(286, numeric::text_num),
    params(291, kNumber, numeric::text_pos, kTextPosParams),
    number_of_text(296, numeric::text_code),
    number_of_text(380, numeric::text_lines),
};

// The key-code constants vk_f1 (134) to vk_space (233): the codes the
// keyboard functions give for those keys.
constexpr int32_t kFirstKeyConstant = 134;
constexpr uint8_t kKeyCodes[] = {
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,  // F1 ... F12
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,
    78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  // A ... Z
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105,                // keypad 0 ... 9
    110, 107, 109, 106, 111,                                         // keypad . + - * /
    173,                                                             // keypad Enter
    144,                                                             // Num Lock
    49,  50,  51,  52,  53,  54,  55,  56,  57,  48,                 // 1 ... 9, 0
    192, 189, 187, 220, 219, 221, 186, 222, 188, 190, 191,           // ` - = \ [ ] ; ' , . /
    27,  9,   20,  91,  8,   13,  93,  // Esc, Tab, Caps Lock, Windows, Backspace, Enter, menu
    37,  39,  38,  40,                 // Left, Right, Up, Down
    45,  46,  36,  35,  33,  34,       // Insert, Delete, Home, End, Page Up, Page Down
    42,  145, 19,                      // Print, Scroll Lock, Pause
    16,  17,  18,  32,                 // Shift, Ctrl, Alt, Space
};
constexpr int32_t kKeyConstantCount = sizeof kKeyCodes;
static_assert(kFirstKeyConstant + kKeyConstantCount - 1 == 233);

std::array<exec::Translation, kKeyConstantCount> key_constants() {
  std::array<exec::Translation, kKeyConstantCount> table;
  for (int32_t i = 0; i < kKeyConstantCount; ++i) {
    int32_t data1, data2;
    exec::split_double(kKeyCodes[i], data1, data2);
    table[i] = exec::leaf(kFirstKeyConstant + i, kNumber, exec::number_constant, data1, data2);
  }
  return table;
}

const std::array<exec::Translation, kKeyConstantCount> kKeyTable = key_constants();

}  // namespace

void register_numeric_translations() {
  numeric::mark_rounded_operators();
  exec::add_translations(kTable);
  exec::add_translations(kKeyTable);
  domain_entries::add_ready(numeric_domain_entries());
}
