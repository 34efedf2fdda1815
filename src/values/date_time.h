// Dates and times.
//
// A date-time value is a number: seconds since 1601-01-01 00:00:00 with a
// fraction for parts of a second, in local time unless stated otherwise. A
// file time is the same instant as a signed 64-bit count of 100-nanosecond
// units since 1601-01-01; to_filetime (and filetime_param, engine/params.h)
// turn a value into one (negative values give 0), datetime_from_filetime
// turns it back.
//
// The calendar is the proleptic Gregorian one, computed here. Local time
// follows the C library's time zone rules for the instant in question (the
// TZ variable is honoured and re-read at every conversion), so a date in
// summer converts with the summer offset whatever the season is now.
#pragma once

#include <cstdint>
#include <ctime>

namespace values {

// The parts of a date-time. All fields are in range for any file time from
// 0 to 2^63 - 1 (years 1601 to 30828).
struct DateParts {
  int32_t year;
  int32_t month;    // 1 to 12
  int32_t weekday;  // 0 = Sunday to 6 = Saturday
  int32_t day;      // 1 to 31
  int32_t hour;     // 0 to 23
  int32_t minute;
  int32_t second;
  int32_t millisecond;
};

constexpr int64_t kFiletimeUnitsPerSecond = 10'000'000;
// Seconds from 1601-01-01 to the Unix epoch, 1970-01-01.
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;

// The parts of the date-time converted last. The functions that take a
// date apart rewrite it before they read it.
extern DateParts g_date_parts;

// ---- Calendar ------------------------------------------------------------

// The file time of the parts (the weekday is ignored); false when a part is
// out of range: year outside 1601 ... 30827, a day the month does not have,
// hour, minute, second or millisecond beyond 23, 59, 59, 999.
bool filetime_from_parts(const DateParts& parts, uint64_t& units);

// The parts of a file time; milliseconds are truncated.
DateParts filetime_to_parts(uint64_t units);

// ---- Values --------------------------------------------------------------

// Date-time seconds to 100-nanosecond units, rounded to nearest with ties to
// even; negative values, and values beyond the 64-bit range, give 0.
uint64_t to_filetime(double seconds);

// Seconds from a signed count of 100-nanosecond units, in extended precision.
long double datetime_from_filetime(int64_t units);

// ---- Time zone -----------------------------------------------------------

// The same instant in universal time and in local time. Local times that a
// change to summer time skips are read as the C library's mktime reads
// them; repeated ones as it chooses. Results beyond the 64-bit range stop at
// its ends.
int64_t filetime_local_to_utc(int64_t local_units);
int64_t filetime_utc_to_local(int64_t utc_units);

// The current local time, to the millisecond.
int64_t filetime_local_now();

// ---- Unix time -----------------------------------------------------------

// Between universal file times and Unix times (both in universal time);
// the file time keeps 100-nanosecond units, and stops at the ends of the
// 64-bit range.
int64_t filetime_from_unix(const timespec& time);
timespec filetime_to_unix(int64_t utc_units);

// A universal instant (a file's time, say) as a local date-time value, and a
// local date-time value (negative taken as 0) as a universal instant.
long double datetime_from_unix(const timespec& time);
timespec datetime_to_unix(double value);

// ---- Setting the clock ---------------------------------------------------

// Sets the computer's clock to a local date-time value, taken apart into
// g_date_parts first (milliseconds are kept, finer parts dropped). Failure,
// the usual case for a user without the right to set the clock, is ignored.
void datetime_set_clock(double value);

// Sets the clock to a universal time, ignoring failure; by default the
// system call. Tests replace it so that they never change the clock
// of the machine they run on.
using ClockSetter = void (*)(const timespec& utc);
extern ClockSetter g_clock_setter;

}  // namespace values
