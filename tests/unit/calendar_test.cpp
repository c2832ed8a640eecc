// Time values and calendar fields: days, leap years and weekdays of the
// proleptic Gregorian calendar from 1601, and composed times that come
// back with the fields they were made of.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/calendar.h"

namespace tobik {
namespace {

// 100 ns units since 1601-01-01 and the weekday, worked out with Python's
// datetime.
struct CalendarCase {
  CalendarTime fields;
  int64_t units;
};
const CalendarCase kCases[] = {
    {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
    {{1970, 1, 1, 4, 0, 0, 0, 0}, 116444736000000000},
    {{2000, 2, 29, 2, 23, 59, 59, 999}, 125963423999990000},
    {{2024, 3, 1, 5, 12, 34, 56, 789}, 133537700967890000},
    {{9999, 12, 31, 5, 23, 59, 59, 999}, 2650467743999990000},
    {{1900, 3, 1, 4, 0, 0, 0, 0}, 94405824000000000},
    {{2001, 2, 28, 3, 0, 0, 0, 0}, 126277920000000000},
};

TEST(Calendar, FieldsAndUnitsBothWays) {
  for (const CalendarCase& c : kCases) {
    int64_t units = -1;
    ASSERT_TRUE(TicksOfCalendar(c.fields, units)) << c.fields.year;
    EXPECT_EQ(units, c.units) << c.fields.year;
    CalendarTime back = CalendarOf(c.units);
    const CalendarTime& f = c.fields;
    EXPECT_EQ((std::vector<int32_t>{back.year, back.month, back.day, back.weekday, back.hour, back.minute, back.second,
                                    back.millisecond}),
              (std::vector<int32_t>{f.year, f.month, f.day, f.weekday, f.hour, f.minute, f.second, f.millisecond}))
        << f.year;
  }
}

TEST(Calendar, DaysOfMonthsAndLeapYears) {
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  int64_t units;
  EXPECT_FALSE(TicksOfCalendar({2023, 2, 29, 0, 0, 0, 0, 0}, units));
  EXPECT_FALSE(TicksOfCalendar({2023, 4, 31, 0, 0, 0, 0, 0}, units));
  EXPECT_FALSE(TicksOfCalendar({2023, 1, 0, 0, 0, 0, 0, 0}, units));
}

TEST(Calendar, UnitsOfValues) {
  EXPECT_EQ(TicksOf(0), 0);
  EXPECT_EQ(TicksOf(-5), 0);
  EXPECT_EQ(TicksOf(NAN), 0);
  EXPECT_EQ(TicksOf(1e300), int64_t(9.2e18));
  // Small values keep their 100 ns steps.
  EXPECT_EQ(TicksOf(0.00005), 500);
  EXPECT_EQ(TicksOf(1.23456789), 12345679);
}

// Each millisecond of a few seconds in 2024 and in 9999, composed, stored
// as a double and split again: the double lies up to a microsecond below
// the composed time, which must not take a millisecond away.
TEST(Calendar, ComposedMillisecondsComeBack) {
  for (int32_t year : {2024, 9999}) {
    for (int32_t second = 58; second <= 59; ++second) {
      for (int32_t ms = 0; ms < 1000; ++ms) {
        CalendarTime c = {year, 12, 31, 0, 23, 59, second, ms};
        int64_t units;
        ASSERT_TRUE(TicksOfCalendar(c, units));
        CalendarTime back = CalendarOf(TicksOf(SecondsOf(units)));
        ASSERT_EQ(back.millisecond, ms) << year << " " << second;
        ASSERT_EQ(back.second, second) << year << " " << ms;
      }
    }
  }
}

}  // namespace
}  // namespace tobik
