// Local and universal time by the rules of the user's time zone (TZ).
#pragma once
#include <cstdint>

namespace tobik {

// Seconds since 1970. A local time is counted as if it were universal: the
// wall clock's date and time. Each conversion takes the zone's offset for
// that moment (daylight saving time included); false when the system
// cannot convert it.
bool PlatformLocalToUniversal(int64_t local, int64_t& universal);
bool PlatformUniversalToLocal(int64_t universal, int64_t& local);

}  // namespace tobik
