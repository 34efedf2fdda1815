// Helpers of the date and time tests: days as date-time values, a time zone
// set for one scope, and dates taken apart shown as text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "values/date_time.h"

namespace fixture {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Date-time values of midnight UTC on some days, worked out from Unix times.
inline constexpr double k1970_01_01 = 11644473600;
inline constexpr double k2024_03_05 = 13354070400;
inline constexpr double k2024_02_29 = 13353638400;
inline constexpr double k2023_02_28 = 13322016000;
inline constexpr double k2023_04_30 = 13327286400;
inline constexpr double k1601_12_01 = 28857600;
inline constexpr double kHour = 3600;

// Sets TZ for the life of the object, then restores it; tzset makes the C
// library's own state follow.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

inline values::DateParts parts_of(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                                  int32_t minute = 0, int32_t second = 0, int32_t millisecond = 0) {
  return {year, month, 0, day, hour, minute, second, millisecond};
}

inline std::string show(const values::DateParts& p) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d (%d) %02d:%02d:%02d.%03d", p.year, p.month,
                p.day, p.weekday, p.hour, p.minute, p.second, p.millisecond);
  return buffer;
}

}  // namespace fixture
