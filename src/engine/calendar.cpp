/*
 * Converts between seconds, 100 ns ticks and calendar fields, with ticks as the middle form:
 * TicksOf and then CalendarOf lead from seconds to fields, TicksOfCalendar and then SecondsOf lead
 * back. Both calendar directions count years from 1 March, which puts the leap day at the end of a
 * counted year, and use kDay1601 to shift between that count and days since 1601.
 */
#include "engine/calendar.h"

#include <cmath>

namespace tobik {

namespace {

// Days since 0000-03-01 of the proleptic Gregorian calendar: 1601-01-01
// is 134774 days before 1970-01-01, which is day 719468.
constexpr int64_t kDay1601 = 719468 - 134774;

// January and February count as months 10 and 11 of the year before. For 1970-01-01, y becomes
// 1969, era 4, yoe 369, doy 306 and doe 135080, giving 4 * 146097 + 135080 = 719468.
int64_t DayNumber(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

}  // namespace

int64_t TicksOf(double seconds) {
  long double exact = (long double)seconds * kTimeUnitsPerSecond;
  long double ticks = std::nearbyint(exact);
  if (!(ticks >= 0)) return 0;  // NaN too
  if (ticks > 9.2e18L) return int64_t(9.2e18L);
  int64_t t = int64_t(ticks);
  // Half the gap to the next double, in ticks.
  long double slack = ((long double)std::nextafter(seconds, INFINITY) - seconds) * kTimeUnitsPerSecond / 2;
  int64_t up = (t + kTimeUnitsPerMillisecond - 1) / kTimeUnitsPerMillisecond * kTimeUnitsPerMillisecond;
  // Near 1.3e10 seconds doubles lie about 19 ticks apart, so slack is about 9.5: a time 9 ticks
  // short of a millisecond is raised to it, one 10 ticks short stays.
  if (up - t <= slack) t = up;
  return t;
}

double SecondsOf(int64_t ticks) { return double((long double)ticks / kTimeUnitsPerSecond); }

CalendarTime CalendarOf(int64_t t) {
  if (t < 0) t = 0;
  int64_t days = t / kTimeUnitsPerDay;
  int64_t inDay = t % kTimeUnitsPerDay;
  int64_t z = days + kDay1601;
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  int64_t s = inDay / kTimeUnitsPerSecond;
  // 1 January 1601 was a Monday.
  return {int32_t(y),      int32_t(m),          int32_t(d),     int32_t((days + 1) % 7),
          int32_t(s / 3600), int32_t(s / 60 % 60), int32_t(s % 60), int32_t(inDay % kTimeUnitsPerSecond / kTimeUnitsPerMillisecond)};
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool TicksOfCalendar(const CalendarTime& c, int64_t& ticks) {
  // A month outside 1 to 12 fails here too, as DaysInMonth gives 0 for it. The time of day is not
  // checked.
  if (c.day < 1 || c.day > DaysInMonth(c.year, c.month)) return false;
  int64_t days = DayNumber(c.year, c.month, c.day) - kDay1601;
  if (days < 0) return false;
  ticks = days * kTimeUnitsPerDay + (int64_t(c.hour) * 3600 + c.minute * 60 + c.second) * kTimeUnitsPerSecond +
          int64_t(c.millisecond) * kTimeUnitsPerMillisecond;
  return true;
}

}  // namespace tobik
