// The date and time functions of programs, the clock command and their
// translations.
#include "expressions/date_time_functions.h"

#include <algorithm>
#include <initializer_list>

#include "engine/exec.h"
#include "engine/params.h"
#include "expressions/domain_entries.h"
#include "values/date_time.h"
#include "values/text.h"

using namespace values;
using namespace engine;

namespace expressions {

namespace {

constexpr ResultKind kNumber = ResultKind::kNumber;
constexpr int32_t kClockDatetimeId = 484;

// The date-time parameter taken apart into the shared record.
const DateParts& take_apart() {
  g_date_parts = filetime_to_parts(filetime_param());
  return g_date_parts;
}

long double clock_datetime_function() { return datetime_from_filetime(filetime_local_now()); }

long double date_to_utc_function() {
  return datetime_from_filetime(filetime_local_to_utc(static_cast<int64_t>(filetime_param())));
}

long double date_to_local_function() {
  return datetime_from_filetime(filetime_utc_to_local(static_cast<int64_t>(filetime_param())));
}

// Parts out of range are clamped; a day the month does not have is 0,
// except that the 31st falls back to the month's last day.
long double date_make_function() {
  DateParts parts{};
  parts.year = std::clamp(int_param(), 1601, 9999);
  parts.month = std::clamp(int_param(), 1, 12);
  parts.day = std::clamp(int_param(), 1, 31);
  parts.hour = std::clamp(int_param(), 0, 23);
  parts.minute = std::clamp(int_param(), 0, 59);
  parts.second = std::clamp(int_param(), 0, 59);
  parts.millisecond = std::clamp(int_param(), 0, 999);
  uint64_t units;
  bool made = filetime_from_parts(parts, units);
  if (!made && parts.day == 31) {
    for (int32_t last_day : {30, 29, 28}) {
      parts.day = last_day;
      made = filetime_from_parts(parts, units);
      if (made) break;
    }
  }
  return made ? datetime_from_filetime(static_cast<int64_t>(units)) : 0.0L;
}

template <int32_t DateParts::*field>
long double date_part_function() {
  return take_apart().*field;
}

// One number of a date text: the year with four digits, the number that
// leads a day-first or month-first date with a space before one digit, the
// others with two digits.
void append_date_part(Text& result, const DateParts& parts, int32_t DateParts::*part,
                      bool leading) {
  if (part == &DateParts::year)
    text_append_4digits(result, parts.year);
  else if (leading)
    text_append_2digits_space(result, parts.*part);
  else
    text_append_2digits(result, parts.*part);
}

// A date as three numbers with a separator between them.
template <int32_t DateParts::*first, char separator, int32_t DateParts::*second,
          int32_t DateParts::*third>
void date_text_function(Text& result) {
  const DateParts& parts = take_apart();
  text_clear(result);
  append_date_part(result, parts, first, true);
  text_append_char(result, separator);
  append_date_part(result, parts, second, false);
  text_append_char(result, separator);
  append_date_part(result, parts, third, false);
}

void append_minutes_seconds(Text& result, const DateParts& parts) {
  text_append_char(result, ':');
  text_append_2digits(result, parts.minute);
  text_append_char(result, ':');
  text_append_2digits(result, parts.second);
}

void date_text_hms_function(Text& result) {
  const DateParts& parts = take_apart();
  text_clear(result);
  text_append_2digits_space(result, parts.hour);
  append_minutes_seconds(result, parts);
}

// Midnight and noon are 12; "a" marks the hours before noon.
void date_text_hms12_function(Text& result) {
  const DateParts& parts = take_apart();
  int32_t hour = parts.hour % 12;
  text_clear(result);
  text_append_2digits_space(result, hour == 0 ? 12 : hour);
  append_minutes_seconds(result, parts);
  text_append_char(result, parts.hour < 12 ? 'a' : 'p');
}

void clock_datetime_command() { datetime_set_clock(engine::double_param()); }

template <typename F>
engine::Translation text_of_date(int32_t id, F handler) {
  return engine::params(id, ResultKind::kText, handler, engine::one_child<kNumber>());
}

const engine::Translation kTable[] = {
    text_of_date(503,
                 date_text_function<&DateParts::day, '.', &DateParts::month, &DateParts::year>),
    text_of_date(504,
                 date_text_function<&DateParts::month, '/', &DateParts::day, &DateParts::year>),
    text_of_date(505,
                 date_text_function<&DateParts::year, '-', &DateParts::month, &DateParts::day>),
    text_of_date(506, date_text_hms_function),
    text_of_date(507, date_text_hms12_function),
    engine::params(kClockDatetimeId, ResultKind::kCommand, clock_datetime_command,
                   engine::one_child<kNumber>()),
};

constexpr engine::Param kDateMakeParams[] = {
    engine::slot(kNumber, 488, 1601.0),  // year
    engine::slot(kNumber, 489, 1.0),     // month
    engine::slot(kNumber, 490, 1.0),     // day
    engine::slot(kNumber, 491, 0.0),     // hour
    engine::slot(kNumber, 492, 0.0),     // minute
    engine::slot(kNumber, 493, 0.0),     // second
    engine::slot(kNumber, 494, 0.0),     // millisecond
};

// A date-time value as the one parameter.
template <typename F>
engine::Translation of_date(int32_t id, F handler) {
  return entry_child<kNumber>(id, kNumber, engine::any(handler));
}

const engine::Translation kNumericTable[] = {
    entry_leaf(kClockDatetimeId, kNumber, engine::any(clock_datetime_function)),
    of_date(485, date_to_utc_function),
    of_date(486, date_to_local_function),
    entry_slots(487, kNumber, kDateMakeParams, engine::any(date_make_function)),
    of_date(495, date_part_function<&DateParts::year>),
    of_date(496, date_part_function<&DateParts::month>),
    of_date(497, date_part_function<&DateParts::day>),
    of_date(498, date_part_function<&DateParts::weekday>),
    of_date(499, date_part_function<&DateParts::hour>),
    of_date(500, date_part_function<&DateParts::minute>),
    of_date(501, date_part_function<&DateParts::second>),
    of_date(502, date_part_function<&DateParts::millisecond>),
};

}  // namespace

void register_date_time_translations() {
  entries_register(kNumericTable);
  engine::add_translations(kTable);
}

}  // namespace expressions
