/*
 * Converts between time values, the platform's seconds since 1970 and calendar fields, with
 * integer ticks since 1601 as the common form. A zone conversion splits off whole seconds, has the
 * platform convert them and joins the rest back, so fractions of a second pass through unchanged.
 * Calendar fields go through TicksOfCalendar instead, which can refuse a date.
 */
#include "system/time_values.h"

#include "engine/calendar.h"
#include "engine/operands.h"
#include "platform/platform.h"
#include "platform/platform_time.h"

namespace tobik {

namespace {

// Whole seconds since 1970 and the ticks of the second begun.
void SplitTicks(int64_t ticks, int64_t& seconds1970, int64_t& subTicks) {
  seconds1970 = ticks / kTimeUnitsPerSecond - kSecondsTo1970;
  subTicks = ticks % kTimeUnitsPerSecond;
}

// Ticks since 1601 of whole seconds since 1970 and the ticks after them;
// times before 1601 become 0.
bool TicksOfSeconds(int64_t seconds1970, int64_t subTicks, int64_t& ticks) {
  int64_t s = seconds1970 + kSecondsTo1970;
  if (s < 0) {
    s = 0;
    subTicks = 0;
  }
  // Tested before the multiplication, whose result must stay below the int64_t maximum of about
  // 9.22e18.
  if (s > int64_t(9.2e18) / kTimeUnitsPerSecond) return false;
  ticks = s * kTimeUnitsPerSecond + subTicks;
  return true;
}

bool Convert(double value, bool (*convert)(int64_t, int64_t&), double& out) {
  int64_t seconds, sub, converted, ticks;
  SplitTicks(TicksOf(value), seconds, sub);
  if (!convert(seconds, converted) || !TicksOfSeconds(converted, sub, ticks)) return false;
  out = SecondsOf(ticks);
  return true;
}

// Rounds first and limits afterwards: a month of 12.7 becomes 13 and then 12.
int32_t Clamped(double v, int32_t lo, int32_t hi) {
  int32_t i = RoundToInt32(v);
  return i < lo ? lo : i > hi ? hi : i;
}

}  // namespace

double CurrentTimeValue() {
  LocalTime now = PlatformLocalTime();
  CalendarTime c = {now.year, now.month, now.day, 0, now.hour, now.minute, now.second, now.millisecond};
  int64_t ticks;
  return TicksOfCalendar(c, ticks) ? SecondsOf(ticks) : 0;
}

bool LocalToUniversalValue(double local, double& universal) { return Convert(local, PlatformLocalToUniversal, universal); }
bool UniversalToLocalValue(double universal, double& local) { return Convert(universal, PlatformUniversalToLocal, local); }

bool LocalTimeValueOf(const FileStamp& stamp, double& local) {
  int64_t seconds, ticks;
  // A tick is 100 nanoseconds: 1234567 ns become 12345 ticks and the last 67 ns are lost.
  if (!PlatformUniversalToLocal(stamp.seconds, seconds) || !TicksOfSeconds(seconds, stamp.nanoseconds / 100, ticks))
    return false;
  local = SecondsOf(ticks);
  return true;
}

bool UniversalStampOf(double local, FileStamp& stamp) {
  int64_t seconds, sub, universal;
  SplitTicks(TicksOf(local), seconds, sub);
  if (!PlatformLocalToUniversal(seconds, universal)) return false;
  stamp = {universal, int32_t(sub * 100)};
  return true;
}

double ComposeTimeValue(double year, double month, double day, double hour, double minute, double second,
                        double millisecond) {
  CalendarTime c = {Clamped(year, 1601, 9999), Clamped(month, 1, 12), Clamped(day, 1, 31), 0,
                    Clamped(hour, 0, 23),      Clamped(minute, 0, 59), Clamped(second, 0, 59),
                    Clamped(millisecond, 0, 999)};
  int64_t ticks;
  if (TicksOfCalendar(c, ticks)) return SecondsOf(ticks);
  // Only day 31 is moved back: 31 February 2023 fails for 30 and 29 and ends as the 28th, while 30
  // February gives 0.
  if (c.day != 31) return 0;
  for (c.day = 30; c.day >= 28; --c.day)
    if (TicksOfCalendar(c, ticks)) return SecondsOf(ticks);
  return 0;
}

}  // namespace tobik
