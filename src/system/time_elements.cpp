// Elements of time values: the current time, conversions between local and
// universal time, and composing and splitting calendar fields.
#include "engine/calendar.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "system/files.h"
#include "system/time_values.h"

namespace tobik {

namespace {

double ExecCurrentTime() { return CurrentTimeValue(); }

// The machine's clock is not the program's to change.
void ExecSetClock() {
  // The operand is still run although its value is dropped; beyond that, the error flag is the
  // whole effect.
  RunNumber();
  Files.fileError = true;
}

// The conversion is a template argument, so both directions share this body and yet each instance
// is a parameterless function that the table's fn can hold. A time the zone cannot convert sets
// fileError and gives 0.
template <bool (*kConvert)(double, double&)>
double ExecConvert() {
  double out = 0;
  if (!kConvert(RunNumber(), out)) {
    Files.fileError = true;
    return 0;
  }
  return out;
}

double ExecCompose() {
  double f[7];
  // The loop fixes the order in which the operands run, year first and millisecond last. Calls
  // written straight into the argument list below would run in an unspecified order.
  for (double& v : f) v = RunNumber();
  return ComposeTimeValue(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
}

// Goes from seconds to ticks to calendar fields and picks one through the member pointer, which is
// fixed at compile time.
template <int32_t CalendarTime::*kField>
double ExecField() {
  return CalendarOf(TicksOf(RunNumber())).*kField;
}

constexpr Operand kNumber[] = {{Kind::Number}};
// The length must match the seven values that ExecCompose runs.
constexpr Operand kSevenNumbers[] = {{Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number},
                                     {Kind::Number}, {Kind::Number}, {Kind::Number}};

// MEANING has to be a string literal, as it is joined with the words after it at compile time.
#define FIELD(ID, MEMBER, MEANING)                                                                    \
  {.id = ID, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecField<&CalendarTime::MEMBER>), \
   .operands = kNumber, .meaning = MEANING " of a time value"}

// kCurrentTime has two rows, told apart by kind: as a Number it reads the time, as a Command it
// takes an operand.
const ElementRow kTimeElements[] = {
    {.id = kCurrentTime, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(ExecCurrentTime), .meaning = "current local time"},
    {.id = kCurrentTime, .kind = Kind::Command, .shape = Shape::Operand, .fn = AsAny(ExecSetClock), .operands = kNumber, .meaning = "set the system clock (refused)"},
    {.id = kToUniversalTime, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecConvert<LocalToUniversalValue>), .operands = kNumber, .meaning = "local time to universal time"},
    {.id = kToLocalTime, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecConvert<UniversalToLocalValue>), .operands = kNumber, .meaning = "universal time to local time"},
    {.id = kComposeTime, .kind = Kind::Number, .shape = Shape::Positional, .fn = AsAny(ExecCompose), .operands = kSevenNumbers, .meaning = "time value of a date and time"},
    FIELD(kTimeYear, year, "year"),
    FIELD(kTimeMonth, month, "month"),
    FIELD(kTimeDay, day, "day"),
    FIELD(kTimeWeekday, weekday, "day of the week"),
    FIELD(kTimeHour, hour, "hour"),
    FIELD(kTimeMinute, minute, "minute"),
    FIELD(kTimeSecond, second, "second"),
    FIELD(kTimeMillisecond, millisecond, "millisecond"),
};

}  // namespace

void RegisterTimeElements() { RegisterElements(kTimeElements); }

}  // namespace tobik
