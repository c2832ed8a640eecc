// Time zones through the C library's localtime_r and mktime.
#include <time.h>

#include "platform/platform_time.h"

namespace tobik {

bool PlatformUniversalToLocal(int64_t universal, int64_t& local) {
  time_t t = time_t(universal);
  struct tm tm;
  if (int64_t(t) != universal || !localtime_r(&t, &tm)) return false;
  local = universal + tm.tm_gmtoff;
  return true;
}

bool PlatformLocalToUniversal(int64_t local, int64_t& universal) {
  time_t t = time_t(local);
  struct tm tm;
  if (int64_t(t) != local || !gmtime_r(&t, &tm)) return false;
  tm.tm_isdst = -1;
  tm.tm_wday = -1;  // stays so when mktime fails
  time_t u = mktime(&tm);
  if (tm.tm_wday < 0) return false;
  universal = int64_t(u);
  return true;
}

}  // namespace tobik
