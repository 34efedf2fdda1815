// The calendar, time zone and clock conversions behind the date and time
// functions.
#include "values/date_time.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace values {

DateParts g_date_parts = {1601, 1, 1, 1, 0, 0, 0, 0};

namespace {

constexpr int64_t kSecondsPerDay = 86'400;
constexpr int64_t kUnitsPerMillisecond = 10'000;
constexpr int64_t kUnitsPerDay = kSecondsPerDay * kFiletimeUnitsPerSecond;
constexpr int64_t kUnixEpochDays = kUnixEpochSeconds / kSecondsPerDay;
constexpr int32_t kLastYear = 30827;

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// seconds x 10^7 + units, held at the ends of the 64-bit range.
int64_t units_of(int64_t seconds, int64_t units) {
  int64_t scaled;
  if (__builtin_mul_overflow(seconds, kFiletimeUnitsPerSecond, &scaled))
    return seconds < 0 ? INT64_MIN : INT64_MAX;
  int64_t sum;
  if (__builtin_add_overflow(scaled, units, &sum)) return units < 0 ? INT64_MIN : INT64_MAX;
  return sum;
}

// Splits a file time into whole seconds since 1601 and the units beyond.
void split_units(int64_t units, int64_t& seconds, int64_t& rest) {
  seconds = floor_div(units, kFiletimeUnitsPerSecond);
  rest = units - seconds * kFiletimeUnitsPerSecond;
}

bool is_leap_year(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t days_in_month(int64_t year, int32_t month) {
  constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to a date of the proleptic Gregorian calendar, in
// 400-year eras that start on 1 March so that the leap day ends a year.
int64_t days_from_civil(int64_t year, int32_t month, int32_t day) {
  year -= month <= 2;
  int64_t era = floor_div(year, 400);
  int64_t year_of_era = year - era * 400;
  int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 days lie from 0000-03-01 to 1970-01-01.
  return era * 146097 + day_of_era - 719468 + kUnixEpochDays;
}

void civil_from_days(int64_t days, DateParts& parts) {
  int64_t z = days - kUnixEpochDays + 719468;
  int64_t era = floor_div(z, 146097);
  int64_t day_of_era = z - era * 146097;
  int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int64_t month_from_march = (5 * day_of_year + 2) / 153;
  parts.day = static_cast<int32_t>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  parts.month =
      static_cast<int32_t>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  parts.year = static_cast<int32_t>(year_of_era + era * 400 + (parts.month <= 2));
}

}  // namespace

bool filetime_from_parts(const DateParts& parts, uint64_t& units) {
  if (parts.year < 1601 || parts.year > kLastYear || parts.month < 1 || parts.month > 12 ||
      parts.day < 1 || parts.day > days_in_month(parts.year, parts.month) || parts.hour < 0 ||
      parts.hour > 23 || parts.minute < 0 || parts.minute > 59 || parts.second < 0 ||
      parts.second > 59 || parts.millisecond < 0 || parts.millisecond > 999)
    return false;
  int64_t seconds = days_from_civil(parts.year, parts.month, parts.day) * kSecondsPerDay +
                    parts.hour * 3600 + parts.minute * 60 + parts.second;
  units = static_cast<uint64_t>(seconds * kFiletimeUnitsPerSecond +
                                parts.millisecond * kUnitsPerMillisecond);
  return true;
}

DateParts filetime_to_parts(uint64_t units) {
  DateParts parts;
  auto days = static_cast<int64_t>(units / kUnitsPerDay);
  auto in_day = static_cast<int64_t>(units % kUnitsPerDay);
  civil_from_days(days, parts);
  parts.weekday = static_cast<int32_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  int64_t seconds = in_day / kFiletimeUnitsPerSecond;
  parts.hour = static_cast<int32_t>(seconds / 3600);
  parts.minute = static_cast<int32_t>(seconds / 60 % 60);
  parts.second = static_cast<int32_t>(seconds % 60);
  parts.millisecond = static_cast<int32_t>(in_day % kFiletimeUnitsPerSecond / kUnitsPerMillisecond);
  return parts;
}

uint64_t to_filetime(double seconds) {
  const long double units = std::nearbyint(seconds * 10000000.0L);
  // Negative and not-a-number values give 0, and so do values beyond the
  // 64-bit range, which the integer conversion would make negative.
  if (!(units >= 0.0L && units < 9223372036854775808.0L)) return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(units));
}

// Dividing by 10^7 gives the quotient correctly rounded to extended
// precision, so whole seconds and milliseconds come out exact.
long double datetime_from_filetime(int64_t units) {
  return static_cast<long double>(units) / static_cast<long double>(kFiletimeUnitsPerSecond);
}

// The local wall-clock time is taken apart with gmtime_r, which only splits
// a count of seconds, and mktime finds the universal instant that the zone's
// rules give it. tzset makes both see a TZ that changed since the last call.
int64_t filetime_local_to_utc(int64_t local_units) {
  int64_t seconds;
  int64_t rest;
  split_units(local_units, seconds, rest);
  time_t wall = static_cast<time_t>(seconds - kUnixEpochSeconds);
  tm parts{};
  if (!gmtime_r(&wall, &parts)) return local_units;
  parts.tm_isdst = -1;
  tzset();
  errno = 0;
  time_t instant = mktime(&parts);
  if (instant == static_cast<time_t>(-1) && errno != 0) return local_units;
  return units_of(static_cast<int64_t>(instant) + kUnixEpochSeconds, rest);
}

int64_t filetime_utc_to_local(int64_t utc_units) {
  int64_t seconds;
  int64_t rest;
  split_units(utc_units, seconds, rest);
  time_t instant = static_cast<time_t>(seconds - kUnixEpochSeconds);
  tm parts{};
  tzset();
  if (!localtime_r(&instant, &parts)) return utc_units;
  return units_of(seconds + parts.tm_gmtoff, rest);
}

int64_t filetime_local_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  now.tv_nsec -= now.tv_nsec % 1'000'000;
  return filetime_utc_to_local(filetime_from_unix(now));
}

int64_t filetime_from_unix(const timespec& time) {
  int64_t seconds;
  if (__builtin_add_overflow(static_cast<int64_t>(time.tv_sec), kUnixEpochSeconds, &seconds))
    return INT64_MAX;
  return units_of(seconds, time.tv_nsec / 100);
}

timespec filetime_to_unix(int64_t utc_units) {
  int64_t seconds;
  int64_t rest;
  split_units(utc_units, seconds, rest);
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds - kUnixEpochSeconds);
  time.tv_nsec = static_cast<long>(rest * 100);
  return time;
}

long double datetime_from_unix(const timespec& time) {
  return datetime_from_filetime(filetime_utc_to_local(filetime_from_unix(time)));
}

timespec datetime_to_unix(double value) {
  return filetime_to_unix(filetime_local_to_utc(static_cast<int64_t>(to_filetime(value))));
}

namespace {

void set_system_clock(const timespec& utc) { clock_settime(CLOCK_REALTIME, &utc); }

}  // namespace

ClockSetter g_clock_setter = set_system_clock;

void datetime_set_clock(double value) {
  g_date_parts = filetime_to_parts(to_filetime(value));
  uint64_t local_units;
  // The parts of a file time beyond the last year cannot be set.
  if (!filetime_from_parts(g_date_parts, local_units)) return;
  g_clock_setter(filetime_to_unix(filetime_local_to_utc(static_cast<int64_t>(local_units))));
}

}  // namespace values
