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

namespace tobik {

// Extended precision and a store to a double round twice, which differs
// from one rounding only when the exact result lies within an extended unit
// of a midpoint between two doubles. An x87 step with its store and reload
// is several times the latency of a double step, and counting loops are
// made of these, so the steps run in double precision and check that the
// twice rounded result would be the same; the checks are floating-point
// work beside the integer work of the interpreter. The rest take the longer
// way in number_ops.cpp.

// The exact error of s = a + b, when s is finite.
[[gnu::always_inline]] inline double SumError(double a, double b, double s) {
  double bb = s - a;
  return (a - (s - bb)) + (b - bb);
}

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

// Whether the double result `s` with the exact error `e` is also what
// extended precision and the store give. They differ only when the exact
// result lies within an extended unit (2^-11 of s's unit) of a midpoint
// between doubles: half a unit from s, or a quarter below a power of two,
// where the unit below is finer. Errors clear of those by 2^-9 of the
// distance are safe, and so is an exact result on the midpoint itself: it
// has 54 significant bits, so extended precision holds it and the store
// rounds it to even, as one rounding does (e must be exact for this). An
// infinite s is right: the exact result was past the overflow limit. A NaN
// gives false; a subnormal s comes only from an exact sum, e = 0.
[[gnu::always_inline]] inline bool RoundedOnce(double s, double e) {
  uint64_t bits;
  std::memcpy(&bits, &s, sizeof bits);
  uint64_t exponent = bits & 0x7FF0000000000000u;
  if (exponent < 0x0400000000000000u) return std::fabs(e) <= std::fabs(s) * 0x1p-55;  // tiny: the old rule
  double power;
  std::memcpy(&power, &exponent, sizeof power);
  double half = (bits & 0x000FFFFFFFFFFFFFu) ? power * 0x1p-53 : power * 0x1p-54;
  double distance = std::fabs(e);
  return distance < half * (1 - 0x1p-9) || distance == half;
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

double AddWide(double a, double b);
double SubtractWide(double a, double b);
double MultiplyRest(double a, double b, double p);
// The remainder with the sign of a (fmod).
double Remainder(double a, double b);

// The exact error of s = a + b from the larger operand (Dekker's fast
// sum: two steps instead of six); a NaN when s is not finite.
[[gnu::always_inline]] inline double FastSumError(double a, double b, double s) {
  return std::fabs(a) >= std::fabs(b) ? b - (s - a) : a - (s - b);
}

// The sum is checked by its exact error in place: none, or clear of a
// midpoint; only the few near one take the extended step, out of line.
[[gnu::always_inline]] inline double Add(double a, double b) {
  double s = a + b;
  double e = FastSumError(a, b, s);
  if (e == 0 || RoundedOnce(s, e)) [[likely]]
    return s;
  return AddWide(a, b);
}
// Not Add(a, -b): a NaN b keeps its sign.
[[gnu::always_inline]] inline double Subtract(double a, double b) {
  double s = a - b;
  double e = FastSumError(a, -b, s);
  if (e == 0 || RoundedOnce(s, e)) [[likely]]
    return s;
  return SubtractWide(a, b);
}
[[gnu::always_inline]] inline double Multiply(double a, double b) {
  double p = a * b;
  if (ShortSignificands(a, b)) [[likely]]
    return p;
  return MultiplyRest(a, b, p);
}

// Whether q = a / b rounded once is the twice rounded quotient. Rounding
// twice differs only when the exact quotient lies within an extended unit
// of a midpoint between two doubles, half a unit of q away from q; the
// exact remainder a - q b (q b split exactly by Dekker's product; a minus
// its high part is exact, as they lie within a few units of each other)
// tells how far the quotient is from q. A q that is a power of two has a
// finer unit below it: it takes the long way, as do operands and quotients
// outside the range where no step overflows or loses bits.
[[gnu::always_inline]] inline bool QuotientRoundedOnce(double a, double b, double q) {
  double fa = std::fabs(a), fb = std::fabs(b), fq = std::fabs(q);
  if (!(fa >= 0x1p-400 && fa <= 0x1p400 && fb >= 0x1p-400 && fb <= 0x1p400 && fq >= 0x1p-400 && fq <= 0x1p400))
    return false;
  uint64_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  if ((bits & 0x000FFFFFFFFFFFFFu) == 0) return false;
  uint64_t power = bits & 0x7FF0000000000000u;
  double unit;
  std::memcpy(&unit, &power, sizeof unit);
  constexpr double kSplit = 0x1p27 + 1;
  double cq = kSplit * q, qh = cq - (cq - q), ql = q - qh;
  double cb = kSplit * b, bh = cb - (cb - b), bl = b - bh;
  double p = q * b;
  double e = ((qh * bh - p) + qh * bl + ql * bh) + ql * bl;
  double r = (a - p) - e;
  // |a / b - q| = |r| / |b| under half a unit of q (2^e 2^-53), with room.
  return std::fabs(r) < fb * unit * (0x1p-53 - 0x1p-62);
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

double DivideRest(double a, double b);

// Equal operands, or a NaN on either side, give exactly 1 (0 / 0 too).
// Whole operands take the short way here (equal ones give 1 by dividing);
// the rest is out of line.
[[gnu::always_inline]] inline double Divide(double a, double b) {
  if (SmallWholeQuotient(a, b)) [[likely]]
    return a / b;
  return DivideRest(a, b);
}

// The double step of Op alone: false when it may differ from Op's result.
// A fused executor that gets false starts again in its exact form, which
// it reaches by a jump: its fast form then needs no frame for a call.
template <double (*Op)(double, double)>
struct Quick {
  [[gnu::always_inline]] static bool Step(double a, double b, double& r) {
    r = Op(a, b);
    return true;
  }
};
template <>
struct Quick<Add> {
  [[gnu::always_inline]] static bool Step(double a, double b, double& r) {
    r = a + b;
    return ExactSum(a, b, r);
  }
};
template <>
struct Quick<Subtract> {
  [[gnu::always_inline]] static bool Step(double a, double b, double& r) {
    r = a - b;
    return ExactSum(a, -b, r);
  }
};
template <>
struct Quick<Multiply> {
  [[gnu::always_inline]] static bool Step(double a, double b, double& r) {
    r = a * b;
    return ShortSignificands(a, b);
  }
};
template <double (*Op)(double, double)>
[[gnu::always_inline]] inline bool QuickStep(double a, double b, double& r) {
  return Quick<Op>::Step(a, b, r);
}

// A two-operand operator whose operands are simple, read in place.
template <double (*Combine)(double, double)>
struct FusedNumber {
  template <Simple A, Simple B, bool kQuick = true>
  static double Run() {
    ExecItem* s = Self();
    double a = SimpleValue<A>(s[1]);
    double b = SimpleValue<B>(s[2]);
    double r;
    if constexpr (kQuick) {
      if (!QuickStep<Combine>(a, b, r)) [[unlikely]]
        return Exact<A, B>();
    } else {
      r = Combine(a, b);
    }
    CurrentItem = s + 3;
    return r;
  }
  template <Simple A, Simple B>
  [[gnu::noinline]] static double Exact() {
    return Run<A, B, false>();
  }
};

}  // namespace tobik
