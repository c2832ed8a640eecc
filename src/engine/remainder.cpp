// The remainder of whole numbers beyond the 32-bit range, and of the rest.
#include <cmath>
#include <cstdint>

#include "engine/number_ops.h"

namespace tobik {

// Whole numbers below 2^53 are exact as 64-bit integers, whose remainder
// is then the exact one, many times faster than the general case.
double RemainderWide(double a, double b) {
  constexpr double kExact = 9007199254740992.0;
  if (std::fabs(a) < kExact && std::fabs(b) < kExact) {
    int64_t ia = int64_t(a), ib = int64_t(b);
    if (double(ia) == a && double(ib) == b && ib != 0) {
      int64_t r = ia % ib;
      return r == 0 ? std::copysign(0.0, a) : double(r);
    }
  }
  return std::fmod(a, b);
}

}  // namespace tobik
