// Conversions from numbers to integers: the rounding rules, scaling,
// clamping and the integer-indefinite value, and the parameter forms that
// evaluate the next item first.
#include "engine/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/palette.h"
#include "core/process_constants.h"
#include "engine/compiler.h"
#include "engine/exec.h"

using namespace core;
using namespace values;
using namespace engine;
using namespace board;

namespace {

// The tests cover two layers of conversion. Converters such as round_to_int take a double and are
// run over tables of inputs and expected results. Readers such as int_param take no argument: they
// evaluate the item at engine::ep and move ep past it, so their tests build a short code array,
// point ep at its start, and check both the result and the new position. The array, code_count and
// ep are globals shared by all of these tests, so code_count goes back to 0 before anything is
// appended and a SavedEp is held while ep is changed.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class ParamsTest : public ::testing::Test {
 protected:
  // Runs once, before the first TEST_F of this suite. The plain TEST cases below belong to another
  // suite, so this call is not made for them.
  static void SetUpTestSuite() { set_floating_point_mode(); }
};

template <typename R>
struct Case {
  double value;
  R expected;
};

// R cannot be deduced from a nested braced list, so callers name it; F comes from the function
// passed. A failed row prints its input and the remaining rows still run.
template <typename R, typename F>
void expect_cases(F convert, std::initializer_list<Case<R>> cases) {
  for (const Case<R>& c : cases) EXPECT_EQ(convert(c.value), c.expected) << c.value;
}

TEST_F(ParamsTest, RoundToIntTiesToEvenAndGivesTheIndefiniteValueOutOfRange) {
  // 0.49999999999999994 is the largest double below 0.5: adding 0.5 and truncating would give 1,
  // not 0. The range applies after rounding: 2147483647.5 ties to 2147483648 and does not fit,
  // while -2147483648.4 rounds to INT32_MIN as a genuine result.
  expect_cases<int32_t>(round_to_int, {{2.5, 2},
                                       {3.5, 4},
                                       {-0.5, 0},
                                       {-2.5, -2},
                                       {-3.5, -4},
                                       {0.49999999999999994, 0},
                                       {2147483647.0, 2147483647},
                                       {2147483647.5, INT32_MIN},
                                       {-2147483648.4, INT32_MIN},
                                       {-2147483649.0, INT32_MIN},
                                       {3e9, INT32_MIN},
                                       {kNaN, INT32_MIN},
                                       {-kInf, INT32_MIN}});
}

TEST_F(ParamsTest, DirectedRoundings) {
  // Only the truncated value has to fit, so 2147483647.9 is still valid and 2147483648.0 is not.
  expect_cases<int32_t>(trunc_to_int, {{-2.7, -2},
                                       {2.7, 2},
                                       {2147483647.9, 2147483647},
                                       {-2147483648.9, INT32_MIN},
                                       {2147483648.0, INT32_MIN},
                                       {kNaN, INT32_MIN}});
  // Rounding up moves the upper limit: 2147483646.5 becomes the largest int32_t, and 2147483647.5
  // becomes 2147483648, which is out of range.
  expect_cases<int32_t>(ceil_to_int, {{2.1, 3},
                                      {-2.9, -2},
                                      {-0.5, 0},
                                      {2147483646.5, 2147483647},
                                      {2147483647.5, INT32_MIN},
                                      {kInf, INT32_MIN}});
  expect_cases<int32_t>(floor_to_int, {{2.9, 2},
                                       {-2.1, -3},
                                       {-2147483647.5, INT32_MIN},  // -2147483648 itself fits
                                       {-2147483648.5, INT32_MIN},
                                       {2147483647.5, 2147483647},
                                       {kNaN, INT32_MIN}});
}

TEST_F(ParamsTest, BitsKeepTheLow32BitsOfThe64BitRounding) {
  // 4294967297 is 2^32 + 1, so its low half is 1. The 64-bit indefinite value is 2^63, whose low
  // half is zero; overflow and NaN therefore look the same as a real 0.
  expect_cases<uint32_t>(to_bits, {{-1, 4294967295u},
                                   {2.5, 2},
                                   {3.5, 4},
                                   {4294967295.0, 4294967295u},
                                   {4294967296.0, 0},
                                   {4294967297.0, 1},
                                   {-4294967297.0, 4294967295u},
                                   {9223372036854774784.0, 4294966272u},  // just below 2^63
                                   {9223372036854775808.0, 0},            // 2^63: indefinite
                                   {1e19, 0},
                                   {kNaN, 0}});
}

TEST_F(ParamsTest, ScaledConversionsRoundTheExtendedProduct) {
  // The factor is 32: 0.046875 gives 1.5, which ties to 2. The range is checked on the product, so
  // 1e9 overflows although it would fit unscaled.
  expect_cases<int32_t>(to_coord, {{1.5, 48},
                                   {-1, -32},
                                   {0.015625, 0},  // half a pixel: ties to even
                                   {0.046875, 2},
                                   {1e9, INT32_MIN}});
  // The factor is 64 here, so half a unit is 0.0078125 rather than 0.015625.
  expect_cases<int32_t>(to_coord64, {{1.5, 96}, {0.0078125, 0}, {0.0234375, 2}, {-0.5, -32}});
  // The double nearest 0.0025 lies above it, and so does its product with
  // 1000 while it stays extended: 3, not the tie 2.5 -> 2.
  expect_cases<int32_t>(
      to_ms,
      {{1.5, 1500}, {0.0625, 62}, {0.1875, 188}, {0.0025, 3}, {-0.0014, -1}, {3e6, INT32_MIN}});
  // The long row pins down the rate: 3600 * 18.2 would be 65520, so 65543 needs a factor near
  // 18.2065. Short rows only show the rounding, as 0.03 gives about 0.55 and then 1.
  expect_cases<int32_t>(to_ticks, {{1, 18},
                                   {0.05, 1},
                                   {0.02, 0},
                                   {0.03, 1},
                                   {-1, -18},
                                   {10, 182},
                                   {3600, 65543},
                                   {kNaN, INT32_MIN}});
}

TEST_F(ParamsTest, ColourPartsClampToAByte) {
  // The factor is 255. With 1e12 the product is far beyond 32 bits; a 32-bit indefinite value is
  // negative and would clamp to 0 instead of 255.
  expect_cases<uint8_t>(to_colour_part, {{0, 0},
                                         {1, 255},
                                         {0.5, 128},  // 127.5 ties to even
                                         {0.2, 51},
                                         {-0.1, 0},
                                         {2, 255},
                                         {1e12, 255},
                                         {-1e12, 0},
                                         {kNaN, 0}});
}

TEST_F(ParamsTest, FileTimesCount100NanosecondUnitsAndNeverGoNegative) {
  expect_cases<uint64_t>(to_filetime, {{1, 10000000u},
                                       {12345.6789, 123456789000u},
                                       {13e9, 130000000000000000u},
                                       {0.00390625, 39062},  // 39062.5: ties to even
                                       {0.01171875, 117188},
                                       {0.00000015, 1},  // 1.4999999999999999
                                       {-1, 0},
                                       {-0.00000001, 0},
                                       {1e12, 0},  // beyond 64 bits
                                       {kNaN, 0}});
}

// A handler whose extended result is not a double: just above 2.5, but 2.5
// once stored.
long double just_above_two_and_a_half() { return 2.5L + 0x1p-60L; }
// The added 2^-66 fits the 64-bit significand of an x87 long double but is lost in a double. Times
// 32, the extended value lies just above 0.5 and would round to 1; the stored double gives the
// tie, and so 0.
long double just_above_half_a_pixel() { return 0.015625L + 0x1p-66L; }

// Runs a parameter conversion on the one item that append puts into an
// empty code array, and checks that it consumed the item.
template <typename Append, typename Convert>
auto convert_after(Append append, Convert convert) {
  // Makes append write at index 0, where ep will point.
  engine::code_count = 0;
  append();
  engine::SavedEp saved;
  engine::ep = engine::code;
  auto result = convert();
  const engine::ExecItem* end = engine::ep;
  EXPECT_EQ(end, engine::code + 1);
  return result;
}

// Appends a bare handler, so a long double result can reach the reader; code_append_number is
// given a double here, which could not carry the extra bits.
template <typename Convert>
auto convert_item(AnyHandler item, Convert convert) {
  return convert_after([&] { engine::code_append(item); }, convert);
}

// A number_constant item followed by a reader.
int32_t ticks_of(double seconds) {
  return convert_after([&] { engine::code_append_number(seconds); }, tick_param);
}

TEST(ParamConversions, IntParamRoundsToNearestEvenAndFlagsOverflow) {
  // Hides the Case template inside this test.
  struct Case {
    double value;
    int32_t expected;
  };
  const Case cases[] = {{2.5, 2},
                        {3.5, 4},
                        {-2.5, -2},
                        {-0.5, 0},
                        {2147483647.0, 2147483647},
                        {2147483647.5, INT32_MIN},
                        {-2147483648.0, INT32_MIN},
                        {-2147483649.0, INT32_MIN},
                        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
                        {std::numeric_limits<double>::infinity(), INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(round_to_int(c.value), c.expected) << c.value;
}

TEST(ParamConversions, TickParamCountsNominalTicks) {
  EXPECT_EQ(ticks_of(1), 18);
  EXPECT_EQ(ticks_of(0.05), 1);
  EXPECT_EQ(ticks_of(0.02), 0);
  EXPECT_EQ(ticks_of(0.03), 1);
  EXPECT_EQ(ticks_of(-1), -18);
}

TEST_F(ParamsTest, ParametersAreRoundedToADoubleBeforeTheyAreConverted) {
  AnyHandler above = engine::any(just_above_two_and_a_half);
  // Rounding the extended value directly would give 3; storing it as a double first leaves the tie
  // 2.5, which goes to 2.
  EXPECT_EQ(convert_item(above, int_param), 2);
  EXPECT_EQ(convert_item(above, bits_param), 2u);
  EXPECT_EQ(convert_item(engine::any(just_above_half_a_pixel), coord_param), 0);
}

TEST_F(ParamsTest, EachParameterFormConvertsTheNextItem) {
  // Held for the whole test, because number() must leave ep set for the reader called after it
  // returns.
  engine::SavedEp saved;
  auto number = [](double v) {
    engine::code_count = 0;
    engine::code_append_number(v);
    engine::code_append_number(-999);  // must stay unread
    engine::ep = engine::code;
  };
  auto consumed_one = [] {
    const engine::ExecItem* end = engine::ep;
    EXPECT_EQ(end, engine::code + 1);
  };
  // Keep the order in each group: number() rebuilds the array, the reader moves ep, and
  // consumed_one() checks the position that reader left.
  number(3.5);
  EXPECT_EQ(int_param(), 4);
  consumed_one();
  number(-1);
  EXPECT_EQ(bits_param(), 4294967295u);
  consumed_one();
  number(0.5);
  // The same input gives 16 here and 32 from coord64_param, which tells the two scales apart.
  EXPECT_EQ(coord_param(), 16);
  consumed_one();
  number(0.5);
  EXPECT_EQ(coord64_param(), 32);
  consumed_one();
  number(0.25);
  EXPECT_EQ(ms_param(), 250);
  consumed_one();
  number(2);
  EXPECT_EQ(tick_param(), 36);
  consumed_one();
  number(0.2);
  EXPECT_EQ(colour_part_param(), 51);
  consumed_one();
  number(2.5);
  EXPECT_EQ(filetime_param(), 25000000u);
  consumed_one();
}

TEST_F(ParamsTest, ColourParamLooksUpTheRoundedColourNumber) {
  // Ends the test on failure, so no lookup below runs without a started palette.
  ASSERT_TRUE(palette_start());
  auto index_of = [](double colour) {
    engine::code_count = 0;
    engine::code_append_number(colour);
    // Can live inside this lambda, unlike in the test above, because the reader also runs here;
    // the result is computed before the guard is destroyed.
    engine::SavedEp saved;
    engine::ep = engine::code;
    return colour_param();
  };
  EXPECT_EQ(index_of(16777215), kPaletteWhite);
  EXPECT_EQ(index_of(255), kPaletteRed);  // red is byte 0
  EXPECT_EQ(index_of(colour_number(0, 0, 255)), kPaletteBlue);
  EXPECT_EQ(index_of(16777214.6), kPaletteWhite);  // rounds to 16777215
  // The top byte plays no part in the lookup: 0xFFFFFFFF finds the same entry as 0x00FFFFFF.
  EXPECT_EQ(index_of(-1), kPaletteWhite);          // bytes FF FF FF
  EXPECT_EQ(index_of(16777215.5), kPaletteBlack);  // 2^24: bytes 0, 0, 0
  // Shows that the number goes through the signed 32-bit conversion. Its low 32 bits would be
  // 0xB2D05E00, whose lower three bytes are not all zero.
  EXPECT_EQ(index_of(3e9), kPaletteBlack);         // indefinite: 0x80000000
}

}  // namespace
