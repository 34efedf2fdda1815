// The date and time functions of programs, compiled from small item trees
// and run as the engine runs them, under fixed time zones.
#include "expressions/date_time_functions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/translation_modules.h"
#include "core/process_constants.h"
#include "engine/exec.h"
#include "expressions/tree_fixture.h"
#include "values/date_fixture.h"
#include "values/language.h"
#include "values/text.h"

using namespace core;
using namespace values;
using namespace engine;
using namespace app;

namespace {

using namespace fixture;

// ---- Trees of the date functions ----------------------------------------

using tree::Compiled;
using tree::F;
using tree::N;
using tree::Node;

// date_make with its parts in their slots; parts left NaN are left out.
Node make(double year, double month = kNaN, double day = kNaN, double hour = kNaN,
          double minute = kNaN, double second = kNaN, double msec = kNaN) {
  Node n = F(487);
  const double parts[] = {year, month, day, hour, minute, second, msec};
  for (int32_t i = 0; i < 7; ++i)
    if (!std::isnan(parts[i])) n.children.push_back(F(488 + i, {N(parts[i])}));
  return n;
}

// The result as a program stores it.
double number(Node expression) {
  Compiled c(ResultKind::kNumber, std::move(expression));
  EXPECT_TRUE(c.compiled());
  double result = kNaN;
  if (c.compiled()) result = c.run_number();
  return result;
}

std::string text(Node expression) {
  Compiled c(ResultKind::kText, std::move(expression));
  EXPECT_TRUE(c.compiled());
  std::string result = "(not compiled)";
  if (c.compiled()) {
    c.run([&] {
      Text t = TextBlock::empty_block();
      engine::run_value(t);
      result.assign(text_chars(t), static_cast<size_t>(text_length(t)));
      text_release(t);
    });
  }
  return result;
}

class DateTimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_floating_point_mode();
    register_builtin_translations();
  }
  void SetUp() override { select_language(kEnglishRow); }
  void TearDown() override { select_language(kEnglishRow); }
};

// ---- Making dates --------------------------------------------------------

TEST_F(DateTimeTest, DateMakeClampsPartsAndFallsBackFromThe31st) {
  struct Case {
    Node tree;
    double expected;
  };
  std::vector<Case> cases = {
      {make(2024, 3, 5), k2024_03_05},
      {make(2024, 2, 31), k2024_02_29},
      {make(2023, 2, 31), k2023_02_28},
      {make(2023, 2, 30), 0},
      {make(2023, 2, 29), 0},
      {make(2023, 4, 31), k2023_04_30},
      {make(1500, 13, 0), k1601_12_01},
      {make(1500), 0},
      {make(kNaN), 0},                    // no slot: every part at its default
      {make(10000, 1, 1), 265015238400},  // 9999-01-01
      {make(1e12, 1, 1), 0},              // too large for 32 bits: indefinite, the least
      {make(2024, 3, 5, 25, -1, 60, 1000), k2024_03_05 + 23 * kHour + 59 + 0.999},
      {make(2024, 3, 5, 9, 7, 5, 250), k2024_03_05 + 9 * kHour + 7 * 60 + 5.25},
      {make(2024, 3, 4.5), k2024_03_05 - 86400},  // parts round ties to even
      {make(2024, 3, 5.5), k2024_03_05 + 86400},
      {make(2024, 3, 5, kNaN, kNaN, 30), k2024_03_05 + 30},
      {make(2024, 3, 5, 12, 0, 0, kNaN), k2024_03_05 + 12 * kHour},
  };
  for (Case& c : cases) {
    std::string slots;
    for (const Node& s : c.tree.children)
      slots += std::to_string(tree::g_number_constants[s.children[0].data_index]) + " ";
    EXPECT_EQ(number(std::move(c.tree)), c.expected) << slots;
  }
  // A NaN part is the integer-indefinite value, clamped to the least.
  EXPECT_EQ(number(F(487, {F(488, {N(2024)}), F(489, {N(kNaN)}), F(490, {N(5)})})),
            13348886400);  // 2024-01-05
}

// ---- Taking dates apart --------------------------------------------------

TEST_F(DateTimeTest, PartsOfADate) {
  double value = k2024_03_05 + 13 * kHour + 4 * 60 + 9.25;
  struct Case {
    int32_t id;
    double value;
    double expected;
  };
  const Case cases[] = {
      {495, value, 2024},    {496, value, 3},      {497, value, 5}, {498, value, 2},  // Tuesday
      {499, value, 13},      {500, value, 4},      {501, value, 9}, {502, value, 250},
      {495, 0, 1601},        {498, 0, 1},         // 1601-01-01 was a Monday
      {495, -5, 1601},                            // negative values are taken as 0
      {499, -5, 0},          {495, 1e300, 1601},  // beyond 64 bits: the indefinite value, negative
      {495, kNaN, 1601},     {502, 0.9999, 999},  // milliseconds are truncated
      {502, 0.99999999, 0},                       // ... after rounding to 100 ns
      {501, 0.99999999, 1},  {495, 9.2e11, 30754},  // beyond 9999 as the file time gives it
      {498, k1970_01_01, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number(F(c.id, {N(c.value)})), c.expected) << c.id << " of " << c.value;
  }
}

TEST_F(DateTimeTest, TakingApartRewritesTheSharedRecord) {
  number(F(495, {N(k2024_03_05 + 1.5)}));
  EXPECT_EQ(show(g_date_parts), "2024-03-05 (2) 00:00:01.500");
  number(F(502, {N(0)}));
  EXPECT_EQ(show(g_date_parts), "1601-01-01 (1) 00:00:00.000");
}

// ---- Texts ---------------------------------------------------------------

struct TextCase {
  int32_t id;
  double value;
  const char* expected;
};

const TextCase kTextCases[] = {
    {503, k2024_03_05, " 5.03.2024"},
    {504, k2024_03_05, " 3/05/2024"},
    {505, k2024_03_05, "2024-03-05"},
    {503, k2023_04_30, "30.04.2023"},
    {504, k2023_04_30 + 214 * 86400, "11/30/2023"},
    {505, 0, "1601-01-01"},
    {505, 9.2e11, "9999-08-23"},  // four digits at most
    {506, 9 * kHour + 7 * 60 + 5, " 9:07:05"},
    {506, 23 * kHour + 59 * 60 + 59.9, "23:59:59"},
    {506, 0, " 0:00:00"},
    {507, 30 * 60, "12:30:00a"},
    {507, 12 * kHour + 5 * 60, "12:05:00p"},
    {507, 13 * kHour, " 1:00:00p"},
    {507, 11 * kHour + 59 * 60 + 59, "11:59:59a"},
    {507, 23 * kHour + 1, "11:00:01p"},
    {507, 9 * kHour + 7 * 60 + 5, " 9:07:05a"},
};

void expect_texts() {
  for (const TextCase& c : kTextCases)
    EXPECT_EQ(text(F(c.id, {N(c.value)})), c.expected) << c.id << " of " << c.value;
}

TEST_F(DateTimeTest, DateAndTimeTexts) { expect_texts(); }

// The texts are built of digits and fixed separators, the same in every
// language, while numbers take the language's decimal separator.
TEST_F(DateTimeTest, DateAndTimeTextsInAnotherLanguage) {
  select_language(language_row_of_id(7));  // German
  ASSERT_EQ(g_language.decimal_separator, ',');
  expect_texts();
  select_language(language_row_of_id(5));  // Czech, code page 1250
  expect_texts();
}

TEST_F(DateTimeTest, FunctionsWithoutTheirDateDoNotCompile) {
  for (int32_t id : {485, 486, 495, 498, 502}) {
    Compiled c(ResultKind::kNumber, F(id));
    EXPECT_FALSE(c.compiled()) << id;
  }
  for (int32_t id : {503, 507}) {
    Compiled c(ResultKind::kText, F(id));
    EXPECT_FALSE(c.compiled()) << id;
  }
}

// ---- Time zones ----------------------------------------------------------

struct ZoneCase {
  double local;
  double utc;
};

void expect_zone(const char* zone, const std::vector<ZoneCase>& cases) {
  ZoneScope scope(zone);
  for (const ZoneCase& c : cases) {
    EXPECT_EQ(number(F(485, {N(c.local)})), c.utc) << zone << " local " << c.local;
    EXPECT_EQ(number(F(486, {N(c.utc)})), c.local) << zone << " utc " << c.utc;
  }
}

TEST_F(DateTimeTest, LocalAndUniversalTimeFollowTheZoneRulesOfTheDate) {
  ASSERT_EQ(access("/usr/share/zoneinfo/Europe/Prague", R_OK), 0) << "tzdata is missing";
  const double jan = k2024_03_05 - 50 * 86400 + 12 * kHour;
  const double jul = k2024_03_05 + 132 * 86400 + 12 * kHour;
  expect_zone("Europe/Prague", {
                                   {jan, jan - kHour},
                                   {jul, jul - 2 * kHour},
                                   {jul + 0.25, jul - 2 * kHour + 0.25},  // fractions pass through
                                   {k1970_01_01, k1970_01_01 - kHour},
                                   {k1601_12_01, k1601_12_01 - 3464},  // local mean time, +0:57:44
                               });
  expect_zone("America/New_York", {
                                      {jan, jan + 5 * kHour},
                                      {jul, jul + 4 * kHour},
                                  });
  expect_zone("UTC", {{jan, jan}, {jul, jul}, {0, 0}});
}

TEST_F(DateTimeTest, SummerTimeStartsAndEndsAtTheZonesInstants) {
  ZoneScope scope("Europe/Prague");
  const double change = 13356316800 + kHour;                       // 2024-03-31 01:00 UTC
  EXPECT_EQ(number(F(486, {N(change - 1)})), change - 1 + kHour);  // 01:59:59 CET
  EXPECT_EQ(number(F(486, {N(change)})), change + 2 * kHour);      // 03:00:00 CEST
  const double back = 13374460800 + kHour;                         // 2024-10-27 01:00 UTC
  EXPECT_EQ(number(F(486, {N(back - 1)})), back - 1 + 2 * kHour);  // 02:59:59 CEST
  EXPECT_EQ(number(F(486, {N(back)})), back + kHour);              // 02:00:00 CET
  // The skipped hour has a universal time near it; the repeated hour gives
  // one of its two instants.
  double skipped = number(F(485, {N(change + 1.5 * kHour)}));  // 02:30 local
  EXPECT_LE(std::abs(skipped - change), kHour);
  double repeated = number(F(485, {N(back + 1.5 * kHour)}));  // 02:30 local
  EXPECT_TRUE(repeated == back - 0.5 * kHour || repeated == back + 0.5 * kHour) << repeated;
}

TEST_F(DateTimeTest, AChangedZoneIsSeenAtTheNextConversion) {
  const double jan = k2024_03_05 - 50 * 86400;
  ZoneScope prague("Europe/Prague");
  EXPECT_EQ(number(F(486, {N(jan)})), jan + kHour);
  {
    ZoneScope tokyo("Asia/Tokyo");
    EXPECT_EQ(number(F(486, {N(jan)})), jan + 9 * kHour);
  }
  EXPECT_EQ(number(F(486, {N(jan)})), jan + kHour);
}

// ---- The clock -----------------------------------------------------------

// Whole seconds of the clock that the run-time reads. (std::time reads a
// coarser clock that can still show the previous second just after the
// precise one has passed it.)
double realtime_seconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec);
}

TEST_F(DateTimeTest, ClockGivesTheLocalTimeToTheMillisecond) {
  ZoneScope scope("Asia/Tokyo");  // no summer time
  double before = realtime_seconds();
  double value = number(F(484));
  double after = realtime_seconds();
  double local_unix = value - k1970_01_01 - 9 * kHour;
  EXPECT_GE(local_unix, before);
  EXPECT_LT(local_unix, after + 1);
  double ms = (value - std::floor(value)) * 1000;
  EXPECT_NEAR(ms, std::round(ms), 1e-3);
}

std::vector<timespec> g_clock_settings;
void record_clock(const timespec& utc) { g_clock_settings.push_back(utc); }

TEST_F(DateTimeTest, ClockCommandSetsTheUniversalTimeOfTheLocalValue) {
  ClockSetter saved = g_clock_setter;
  g_clock_setter = record_clock;
  g_clock_settings.clear();
  {
    ZoneScope scope("Europe/Prague");
    Compiled c(ResultKind::kCommand, F(484, {make(2024, 3, 5, 9, 7, 5, 250)}));
    ASSERT_TRUE(c.compiled());
    c.run(engine::run_command);
    Compiled negative(ResultKind::kCommand, F(484, {N(-100)}));
    negative.run(engine::run_command);
    // Without a date there is nothing to set.
    EXPECT_FALSE(Compiled(ResultKind::kCommand, F(484)).compiled());
  }
  g_clock_setter = saved;
  ASSERT_EQ(g_clock_settings.size(), 2u);
  EXPECT_EQ(g_clock_settings[0].tv_sec, 1709596800 + 8 * 3600 + 7 * 60 + 5);
  EXPECT_EQ(g_clock_settings[0].tv_nsec, 250'000'000);
  EXPECT_EQ(g_clock_settings[1].tv_sec, -kUnixEpochSeconds - 3464);
  EXPECT_EQ(show(g_date_parts), "1601-01-01 (1) 00:00:00.000");
}

}  // namespace
