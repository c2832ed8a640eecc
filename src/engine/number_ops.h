// The steps of the number operators, shared by the operator elements and
// the fused executors: each is computed in extended precision and rounded
// to a double.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/fusion.h"
#include "engine/operands.h"

namespace tobik {

// Extended precision and a store to a double round twice. Where the double
// step alone provably gives the same result it runs alone: a sum that is
// exact, a product of short significands, a whole number over a small whole
// divisor. The rest take the x87 step and its store in place, a few
// instructions more, which costs less than proving that one rounding would
// do (and counting loops, made of exact steps, keep the short latency).

// Whether s = a + b exactly. The difference of s and the larger operand is
// exact (Dekker), so it equals the other operand just when nothing was
// rounded off: two short chains instead of the whole error, side by side in
// one vector. False for infinities and NaNs.
[[gnu::always_inline]] inline bool ExactSum(double a, double b, double s) {
#ifdef __SSE2__
  __m128d d = _mm_sub_pd(_mm_set1_pd(s), _mm_set_pd(b, a));
  return _mm_movemask_pd(_mm_cmpeq_pd(d, _mm_set_pd(a, b))) == 3;
#else
  return s - a == b && s - b == a;
#endif
}

// Whether a and b have at most 32 significant bits each (Veltkamp's split
// at 32 leaves nothing below): their product is then exact in extended
// precision, so the store is its only rounding, also when it overflows or
// underflows. False for infinities and NaNs.
[[gnu::always_inline]] inline bool ShortSignificands(double a, double b) {
#ifdef __SSE2__
  __m128d v = _mm_set_pd(b, a);
  __m128d c = _mm_mul_pd(_mm_set1_pd(0x1p21 + 1), v);
  __m128d low = _mm_sub_pd(v, _mm_sub_pd(c, _mm_sub_pd(c, v)));
  return _mm_movemask_pd(_mm_cmpeq_pd(low, _mm_setzero_pd())) == 3;
#else
  double ca = (0x1p21 + 1) * a, cb = (0x1p21 + 1) * b;
  return a - (ca - (ca - a)) == 0 && b - (cb - (cb - b)) == 0;
#endif
}

[[gnu::always_inline]] inline double Add(double a, double b) {
  double s = a + b;
  if (ExactSum(a, b, s)) [[likely]]
    return s;
  return double((long double)a + b);
}
// Not Add(a, -b): a NaN b keeps its sign.
[[gnu::always_inline]] inline double Subtract(double a, double b) {
  double s = a - b;
  if (ExactSum(a, -b, s)) [[likely]]
    return s;
  return double((long double)a - b);
}
[[gnu::always_inline]] inline double Multiply(double a, double b) {
  double p = a * b;
  if (ShortSignificands(a, b)) [[likely]]
    return p;
  return double((long double)a * b);
}

// Whether a and b are whole, |a| < 2^53 and 1 <= |b| <= 2048. Their exact
// quotient then lies at least half a unit / |b| from any midpoint between
// doubles (the difference is a whole multiple of a unit's half over b), or
// on one, which would need more significant bits than a has: never within
// an extended unit of it, so one rounding is both.
[[gnu::always_inline]] inline bool SmallWholeQuotient(double a, double b) {
  if (!(std::fabs(a) < 0x1p53 && std::fabs(b) <= 2048 && std::fabs(b) >= 1)) return false;
  return double(int64_t(a)) == a && double(int64_t(b)) == b;
}

// Whether b is a normal power of two: the exact quotient then has a's
// significand, and storing it rounds once, like the double division.
[[gnu::always_inline]] inline bool PowerOfTwo(double b) {
  uint64_t bits;
  std::memcpy(&bits, &b, sizeof bits);
  uint64_t exponent = bits & 0x7FF0000000000000u;
  return (bits & 0x000FFFFFFFFFFFFFu) == 0 && exponent != 0 && exponent != 0x7FF0000000000000u;
}

// Equal operands, or a NaN on either side, give exactly 1 (0 / 0 too);
// whole operands take the short way (equal ones give 1 by dividing).
[[gnu::always_inline]] inline double Divide(double a, double b) {
  if (SmallWholeQuotient(a, b)) [[likely]]
    return a / b;
  if (a == b || std::isnan(a) || std::isnan(b)) return 1;
  return double((long double)a / b);
}

// The remainder with the sign of a (fmod).
double RemainderWide(double a, double b);
// Whole operands within 32 bits, the usual case, divide as 32-bit integers
// in place (the quotient and remainder are exact, |a| < 2^31 cannot
// overflow); a zero remainder keeps the sign of a, as fmod's does.
[[gnu::always_inline]] inline double Remainder(double a, double b) {
  if (std::fabs(a) < 2147483648.0 && std::fabs(b) < 2147483648.0) {
    int32_t ia = int32_t(a), ib = int32_t(b);
    if (double(ia) == a && double(ib) == b && ib != 0) [[likely]] {
      int32_t r = ia % ib;
      return r == 0 ? std::copysign(0.0, a) : double(r);
    }
  }
  return RemainderWide(a, b);
}

// Truncated toward zero; outside the 32-bit range the low 32 bits of the
// truncated 64-bit value, read as signed.
inline double IntegerPart(double x) { return int32_t(uint32_t(uint64_t(TruncToInt64(x)))); }
inline double Absolute(double x) { return std::fabs(x); }

// A two-operand operator whose operands are simple, read in place.
template <double (*Combine)(double, double)>
struct FusedNumber {
  template <Simple A, Simple B>
  static double Run() {
    ExecItem* s = Self();
    double a = SimpleValue<A>(s[1]);
    double b = SimpleValue<B>(s[2]);
    CurrentItem = s + 3;
    return Combine(a, b);
  }
};

}  // namespace tobik
