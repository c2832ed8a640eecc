// Time values (seconds since 1601 as doubles, local time unless said
// otherwise) to and from the system's times, through the time zone.
#pragma once
#include <cstdint>

#include "platform/platform_file_system.h"

namespace tobik {

// The local time now, to the millisecond.
double CurrentTimeValue();
// Each false when the zone's rules cannot convert the time.
bool LocalToUniversalValue(double local, double& universal);
bool UniversalToLocalValue(double universal, double& local);
// A file's stamp as a local time value, and a local time value as a stamp.
bool LocalTimeValueOf(const FileStamp& stamp, double& local);
bool UniversalStampOf(double local, FileStamp& stamp);

// The time value of calendar fields, each rounded and limited to its range;
// a day past the month's end tries days 30, 29 and 28 when it is 31. An
// invalid date gives 0.
double ComposeTimeValue(double year, double month, double day, double hour, double minute, double second,
                        double millisecond);

}  // namespace tobik
