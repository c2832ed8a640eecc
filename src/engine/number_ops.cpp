// The longer way of the number steps: results near a midpoint between two
// doubles, infinities and NaNs take the x87 step itself; long products
// check the exact error of the double step first.
#include <cmath>

#include "engine/number_ops.h"

namespace tobik {

namespace {

// The exact error of p = a * b by halves of 26 bits (no fused multiply-add
// on every x86-64): when nothing overflows or underflows, so products below
// 2^-900 are not asked; an overflow gives a NaN error.
double ProductError(double a, double b, double p) {
  constexpr double kSplit = 0x1p27 + 1;
  double ca = kSplit * a, ah = ca - (ca - a), al = a - ah;
  double cb = kSplit * b, bh = cb - (cb - b), bl = b - bh;
  return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

}  // namespace

// Whole numbers below 2^53 are exact as 64-bit integers, whose remainder
// is then the exact one, many times faster than the general case.
double Remainder(double a, double b) {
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

double AddWide(double a, double b) { return double((long double)a + b); }

double SubtractWide(double a, double b) { return double((long double)a - b); }

double DivideRest(double a, double b) {
  if (a == b || std::isnan(a) || std::isnan(b)) return 1;
  double q = a / b;
  if (PowerOfTwo(b) || QuotientRoundedOnce(a, b, q)) [[likely]]
    return q;
  return double((long double)a / b);
}

double MultiplyRest(double a, double b, double p) {
  if (std::fabs(p) >= 0x1p-900 && RoundedOnce(p, ProductError(a, b, p))) return p;
  return double((long double)a * b);
}

}  // namespace tobik
