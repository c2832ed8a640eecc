// Time values: seconds since 1 January 1601 00:00 as doubles, counted in
// 100 ns ticks like the system's file times, split into calendar fields of
// the proleptic Gregorian calendar. No time zones here.
#pragma once
#include <cstdint>

namespace tobik {

constexpr int64_t kTimeUnitsPerSecond = 10000000;
constexpr int64_t kTimeUnitsPerMillisecond = 10000;
constexpr int64_t kTimeUnitsPerDay = 86400 * kTimeUnitsPerSecond;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kSecondsTo1970 = 11644473600;

struct CalendarTime {
  int32_t year, month, day, weekday;  // weekday 0 = Sunday
  int32_t hour, minute, second, millisecond;
};

// The ticks of a time value: rounded, negative and NaN giving 0, at most
// 9.2e18. A value within the double's own imprecision below a whole
// millisecond counts as that millisecond, so that composed times come back
// with the fields they were composed of.
int64_t TicksOf(double seconds);
double SecondsOf(int64_t ticks);

CalendarTime CalendarOf(int64_t ticks);
int32_t DaysInMonth(int32_t year, int32_t month);
// The ticks of a date and time whose fields are in range; false when the
// day is not in the month.
bool TicksOfCalendar(const CalendarTime& c, int64_t& ticks);

}  // namespace tobik
