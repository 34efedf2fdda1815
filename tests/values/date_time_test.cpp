// Dates and times: the calendar against the C library's, and the
// conversions between Unix times and date-time values under a fixed zone.
#include "values/date_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/process_constants.h"
#include "values/date_fixture.h"
#include "values/language.h"

using namespace core;
using namespace values;

namespace {

using namespace fixture;

// The floating-point mode is set once for the suite, before the first test. English is selected
// before and after each test, so a language chosen in one does not reach the next.
class DateTimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { set_floating_point_mode(); }
  void SetUp() override { select_language(kEnglishRow); }
  void TearDown() override { select_language(kEnglishRow); }
};

// ---- Calendar ------------------------------------------------------------

// Every 13th day from 1601 to 9999 against the C library's own calendar:
// date, weekday, and back to the same file time.
TEST_F(DateTimeTest, CalendarAgreesWithTheCLibraryFrom1601To9999) {
  const int64_t last_day = 3'074'323;  // 9999-12-31, days since 1601-01-01
  // The first 2000 days are taken one by one, which covers the leap day of 1604. As 13 and 7 have
  // no common factor, the longer steps still meet every weekday.
  for (int64_t day = 0; day <= last_day; day += day < 2000 ? 1 : 13) {
    int64_t seconds = day * 86400 + 45296;  // 12:34:56
    time_t unix_time = static_cast<time_t>(seconds - kUnixEpochSeconds);
    tm expected{};
    ASSERT_NE(gmtime_r(&unix_time, &expected), nullptr);
    // A file time counts units of 100 ns, 10,000,000 to the second. The part added is 789 ms and
    // 1,234 units more, the remainder that the way back loses.
    uint64_t units = static_cast<uint64_t>(seconds) * 10'000'000 + 7'891'234;
    DateParts p = filetime_to_parts(units);
    ASSERT_EQ(show(p), show({expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_wday,
                             expected.tm_mday, 12, 34, 56, 789}))
        << "day " << day;
    uint64_t back = 0;
    ASSERT_TRUE(filetime_from_parts(p, back));
    ASSERT_EQ(back, units - 1'234) << show(p);  // below a millisecond is dropped
  }
}

TEST_F(DateTimeTest, PartsOutOfRangeMakeNoFileTime) {
  struct Case {
    DateParts parts;
    bool valid;
  };
  // parts_of leaves the weekday at 0, yet 1601-01-01, a Monday, is accepted: the weekday is not
  // checked. The years accepted run from 1601 to 30827.
  const Case cases[] = {
      {parts_of(1601, 1, 1), true},
      {parts_of(1600, 12, 31), false},
      {parts_of(2000, 2, 29), true},  // divisible by 400
      {parts_of(1900, 2, 29), false},
      {parts_of(2100, 2, 29), false},
      {parts_of(2024, 2, 29), true},
      {parts_of(2023, 2, 29), false},
      {parts_of(2023, 4, 31), false},
      {parts_of(2023, 6, 31), false},
      {parts_of(2023, 7, 31), true},
      {parts_of(2023, 12, 31, 23, 59, 59, 999), true},
      {parts_of(2023, 0, 1), false},
      {parts_of(2023, 13, 1), false},
      {parts_of(2023, 1, 0), false},
      {parts_of(2023, 1, 1, 24), false},
      {parts_of(2023, 1, 1, 0, 60), false},
      {parts_of(2023, 1, 1, 0, 0, 60), false},
      {parts_of(2023, 1, 1, 0, 0, 0, 1000), false},
      {parts_of(2023, 1, 1, -1), false},
      {parts_of(30827, 12, 31, 23, 59, 59, 999), true},
      {parts_of(30828, 1, 1), false},
  };
  for (const Case& c : cases) {
    uint64_t units = 0;
    EXPECT_EQ(filetime_from_parts(c.parts, units), c.valid) << show(c.parts);
  }
}

TEST_F(DateTimeTest, EndsOfTheFileTimeRange) {
  EXPECT_EQ(show(filetime_to_parts(0)), "1601-01-01 (1) 00:00:00.000");
  // The largest file time lies in the year 30828, which filetime_from_parts refuses, so parts made
  // from times this late cannot be turned back.
  EXPECT_EQ(show(filetime_to_parts(INT64_MAX)), "30828-09-14 (4) 02:48:05.477");
  EXPECT_EQ(show(filetime_to_parts(116'444'736'000'000'000)), "1970-01-01 (4) 00:00:00.000");
}

// ---- Unix times ----------------------------------------------------------

TEST_F(DateTimeTest, UnixTimesAreUniversalAndDateTimesLocal) {
  ZoneScope scope("Europe/Prague");
  timespec epoch{0, 0};
  EXPECT_EQ(static_cast<double>(datetime_from_unix(epoch)), k1970_01_01 + kHour);
  // 132 days after 2024-03-05 is 15 July, when Prague is two hours ahead of UTC; in January, as at
  // the epoch above, it is one hour ahead.
  timespec summer{1709596800 + 132 * 86400, 123'456'789};
  // The 123,456,789 ns are cut, not rounded, to 1,234,567 units of 100 ns.
  EXPECT_EQ(filetime_from_unix(summer),
            (static_cast<int64_t>(summer.tv_sec) + kUnixEpochSeconds) * 10'000'000 + 1'234'567);
  long double local = datetime_from_unix(summer);
  EXPECT_DOUBLE_EQ(static_cast<double>(local), k2024_03_05 + 132 * 86400 + 2 * kHour + 0.1234567);
  timespec back = datetime_to_unix(static_cast<double>(local));
  EXPECT_EQ(back.tv_sec, summer.tv_sec);
  EXPECT_NEAR(back.tv_nsec, 123'456'700, 1000);  // a double holds about 2 us here
  // Before 1970 and a negative value, taken as 1601-01-01 local.
  timespec early = datetime_to_unix(-1);
  // For dates this early the zone uses Prague's local mean time, 57 minutes 44 seconds or 3464 s
  // ahead of UTC, so local midnight comes that much earlier in Unix time.
  EXPECT_EQ(early.tv_sec, -kUnixEpochSeconds - 3464);
  EXPECT_EQ(early.tv_nsec, 0);
  // One unit before 1601 rounds down to the second below, and the rest is counted upwards: -1 s
  // plus 999,999,900 ns. The nanoseconds so stay from 0 to 999,999,999.
  EXPECT_EQ(filetime_to_unix(-1).tv_sec, -kUnixEpochSeconds - 1);
  EXPECT_EQ(filetime_to_unix(-1).tv_nsec, 999'999'900);
}

}  // namespace
