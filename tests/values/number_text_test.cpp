/*
 * Checks both directions between numbers and text: number_to_text writes at most fifteen
 * significant digits with the separator of the selected language, and text_to_number reads a
 * lenient syntax into extended precision. The writing tests use a fixture that selects English
 * before and after each test, since the separator comes from global state. One test joins the two
 * directions by reading back what was written.
 */
#include "values/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "values/language.h"

using namespace values;

namespace {

// The text must be initialized before number_to_text, which replaces what it holds. The characters
// are copied into the string before the release, after which they may be gone.
std::string written(double x) {
  Text t;
  text_init(t);
  number_to_text(t, x);
  std::string s(text_chars(t), text_length(t));
  text_release(t);
  return s;
}

class NumberToText : public ::testing::Test {
 protected:
  void SetUp() override { select_language(kEnglishRow); }
  void TearDown() override { select_language(kEnglishRow); }
};

struct Written {
  double x;
  const char* text;
};

TEST_F(NumberToText, WritesShortestTextOfFifteenDigits) {
  // The volatile operands make the sums and quotients happen at run time and not in the compiler.
  // The sum of 0.1 and 0.2 is slightly above 0.3, a difference that fifteen digits no longer show.
  volatile double tenth = 0.1, fifth = 0.2, two = 2, three = 3, one = 1;
  // Whole numbers of up to fifteen digits are written out, and 1e15, with sixteen, takes an
  // exponent. At the small end 0.001 stays plain and 0.0001 becomes 1e-4.
  const Written cases[] = {
      {tenth + fifth, "0.3"},
      {two / three, "0.666666666666667"},
      {one / three, "0.333333333333333"},
      {1000, "1000"},
      {123.45, "123.45"},
      {-2.5, "-2.5"},
      {1, "1"},
      {10, "10"},
      {0.5, "0.5"},
      {123456789012345, "123456789012345"},
      {99999999999999.9, "99999999999999.9"},
      {1e15, "1e15"},
      {1234567890123456, "1.23456789012346e15"},
      {0.001, "0.001"},
      {0.00123, "0.00123"},
      {0.0001, "1e-4"},
      {1.5e-10, "1.5e-10"},
      {1e100, "1e100"},
      {-1e100, "-1e100"},
      {1e-300, "1e-300"},
      {1.7976931348623157e308, "1.79769313486232e308"},
      {4.9406564584124654e-324, "4.94065645841247e-324"},
      {2147483648.0, "2147483648"},
      {0.1, "0.1"},
      // Rounding up across every digit carries into the exponent.
      {999999999999999.9, "1e15"},
      {0.99999999999999999, "1"},
  };
  for (const Written& c : cases) EXPECT_EQ(written(c.x), c.text) << c.text;
}

// Not-a-number and negative zero are both written as a plain 0, so neither can be recovered from
// the text.
TEST_F(NumberToText, SpecialValues) {
  EXPECT_EQ(written(0.0), "0");
  EXPECT_EQ(written(-0.0), "0");
  EXPECT_EQ(written(std::nan("")), "0");
  EXPECT_EQ(written(std::numeric_limits<double>::infinity()), "1#INF");
  EXPECT_EQ(written(-std::numeric_limits<double>::infinity()), "-1#INF");
}

TEST_F(NumberToText, UsesTheSeparatorOfTheLanguage) {
  select_language(language_row_of_id(7));  // German
  EXPECT_EQ(written(123.45), "123,45");
  EXPECT_EQ(written(0.001), "0,001");
  EXPECT_EQ(written(1.5e-10), "1,5e-10");
  EXPECT_EQ(written(1000), "1000");
}

// The target gives up its share of the old block and does not write into it, so the other holder
// keeps "old" and is left with the only reference.
TEST_F(NumberToText, ReplacesTheTargetText) {
  Text t = text_from_chars("old");
  Text other = text_copy(t);
  number_to_text(t, 42);
  EXPECT_STREQ(text_chars(t), "42");
  EXPECT_STREQ(text_chars(other), "old");
  EXPECT_EQ(other->refs, 1);
  text_release(t);
  text_release(other);
}

TEST_F(NumberToText, ReadsBackWhatItWrites) {
  const double values[] = {0.3, 2.0 / 3, 123.45, 1e-300, 1e300, 6.02214076e23, -0.0625};
  for (double x : values) {
    std::string s = written(x);
    double back = static_cast<double>(text_to_number(s.c_str()));
    // Fifteen digits can be off by up to 5e-15 of the value, so the way back is exact only within
    // a tolerance, here twice that.
    EXPECT_NEAR(back, x, std::fabs(x) * 1e-14) << s;
  }
}

struct Read {
  const char* text;
  double value;
};

// Reading stops at the first character that does not fit and keeps the value so far: %1012 is
// binary 101, or 5. Minus signs before a decimal number cancel in pairs, so -+-7 is 7, while a
// sign before a $ number has no effect and -$10 is 16. Spaces and repeated signs are also accepted
// in the exponent.
TEST(TextToNumber, ReadsTheForgivingSyntax) {
  const Read cases[] = {
      {"  -12,5", -12.5},
      {"1.5e3", 1500},
      {"1.5 E - 3", 0.0015},
      {"1.5E+-+3", 0.0015},
      {"2e0", 2},
      {"2e", 2},
      {"--7", 7},
      {"-+-7", 7},
      {"\t- 7", -7},
      {"abc", 0},
      {"12abc", 12},
      {"12.5.3", 12.5},
      {".5", 0.5},
      {"123.45", 123.45},
      {"0.1", 0.1},
      {"$ff", 255},
      {"$FF", 255},
      {"$ \t1A", 26},
      {"-$10", 16},
      {"%1011", 11},
      {"%1012", 5},
      {"$", 0},
      {"$g1", 0},
      {"2#INF", 2},
      {"1e22", 1e22},
      {"1e-5", 1e-5},
      {"", 0},
  };
  for (const Read& c : cases)
    EXPECT_EQ(static_cast<double>(text_to_number(c.text)), c.value) << '"' << c.text << '"';
}

TEST(TextToNumber, InfinityAndSignedZero) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(static_cast<double>(text_to_number("1#INF")), inf);
  EXPECT_EQ(static_cast<double>(text_to_number("-1#INF")), inf);
  EXPECT_EQ(static_cast<double>(text_to_number("#INF")), inf);
  EXPECT_EQ(static_cast<double>(text_to_number("1 #INF")), inf);
  EXPECT_EQ(static_cast<double>(text_to_number("1#IN")), 1);
  // A lone minus gives negative zero. It compares equal to 0, so only signbit can show the sign.
  long double minus_zero = text_to_number("-");
  EXPECT_EQ(minus_zero, 0);
  EXPECT_TRUE(std::signbit(minus_zero));
}

TEST(TextToNumber, ExponentAbove511ActsAs511) {
  EXPECT_EQ(text_to_number("1e600"), text_to_number("1e511"));
  EXPECT_EQ(text_to_number("1e-600"), text_to_number("1e-511"));
  // 1e500 is beyond the range of a double, so the comparison must stay in long double; the cast on
  // the next line gives infinity.
  EXPECT_GT(text_to_number("1e511"), 1e500L);  // held in extended precision
  EXPECT_TRUE(std::isinf(static_cast<double>(text_to_number("1e511"))));
}

// The exponent is 2 to the power 32 plus 2, and the wrap comes before the limit of 511. In the
// other order the result would be infinity and not 300.
TEST(TextToNumber, ExponentWrapsAsA32BitInteger) {
  // 4294967298 wraps to 2.
  EXPECT_EQ(static_cast<double>(text_to_number("3e4294967298")), 300);
}

}  // namespace
