#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "engine/number_ops.h"

namespace tobik {
namespace {

// The language's rule: the step in extended precision, stored as a double.
double WideAdd(double a, double b) { return double((long double)a + b); }
double WideSubtract(double a, double b) { return double((long double)a - b); }
double WideMultiply(double a, double b) { return double((long double)a * b); }
double WideDivide(double a, double b) {
  if (a == b || std::isnan(a) || std::isnan(b)) return 1;
  return double((long double)a / b);
}

uint64_t Bits(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
double FromBits(uint64_t u) {
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// Counts the pairs where one rounding in double precision differs from the
// twice rounded result, so the test shows it met the hard cases.
struct Checker {
  int naiveDiffers = 0, naiveQuotients = 0;
  void Check(double a, double b) {
    ASSERT_EQ(Bits(Add(a, b)), Bits(WideAdd(a, b))) << a << " + " << b;
    ASSERT_EQ(Bits(Subtract(a, b)), Bits(WideSubtract(a, b))) << a << " - " << b;
    ASSERT_EQ(Bits(Multiply(a, b)), Bits(WideMultiply(a, b))) << a << " * " << b;
    ASSERT_EQ(Bits(Divide(a, b)), Bits(WideDivide(a, b))) << a << " / " << b;
    volatile double va = a, vb = b;
    if (!std::isnan(a) && !std::isnan(b) && a != b && Bits(va / vb) != Bits(WideDivide(a, b))) ++naiveQuotients;
    if (Bits(va + vb) != Bits(WideAdd(a, b)) || Bits(va * vb) != Bits(WideMultiply(a, b))) ++naiveDiffers;
  }
};

TEST(NumberSteps, EdgeValuesMatchExtendedPrecision) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.1,
                           3.0,
                           1e308,
                           -1e308,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(),
                           0x1p-900,
                           0x1.8p-901,
                           0x1p-537,
                           0x1p996,
                           0x1.fffffffffffffp1000,
                           1e-200,
                           inf,
                           -inf,
                           nan,
                           1.0 + 0x1p-52,
                           0x1p-53 + 0x1p-105,
                           9007199254740993.0,
                           4294967296.0};
  Checker c;
  for (double a : values)
    for (double b : values) c.Check(a, b);
}

// The exact sums and products that land a hair above a midpoint between two
// doubles: extended precision rounds them onto the midpoint, and the store
// then rounds to even, away from the once rounded double.
TEST(NumberSteps, DoubleRoundingCasesTakeTheExtendedResult) {
  EXPECT_EQ(Add(1.0, 0x1p-53 + 0x1p-105), 1.0);
  volatile double one = 1.0, tiny = 0x1p-53 + 0x1p-105;
  EXPECT_NE(one + tiny, 1.0);
  EXPECT_EQ(Subtract(1.0, -(0x1p-53 + 0x1p-105)), 1.0);
  Checker c;
  std::mt19937_64 random(7);
  // Products of two 40-bit significands have up to 80 bits: more than the
  // extended 64, so some round onto a midpoint.
  for (int i = 0; i < 200000; ++i) {
    double a = double((random() >> 24) | 1) * 0x1p-20;
    double b = double((random() >> 24) | 1) * 0x1p-25;
    c.Check(a, b);
    c.Check(a * 0x1p-30, b);
    c.Check(a, -b * 0x1p-3);
  }
  EXPECT_GT(c.naiveDiffers, 0);
}

TEST(NumberSteps, RandomOperandsMatchExtendedPrecision) {
  Checker c;
  std::mt19937_64 random(11);
  for (int i = 0; i < 300000; ++i) {
    // Any bit pattern: every exponent, subnormals, infinities and NaNs.
    c.Check(FromBits(random()), FromBits(random()));
    // Operands of similar size, where sums cancel and round.
    double a = std::ldexp(double(random() >> 11), int(random() % 40) - 60);
    double b = std::ldexp(double(random() >> 11), int(random() % 40) - 60);
    c.Check(a, b);
    c.Check(a, -b);
    // Around the underflow limit of the fast product.
    c.Check(a * 0x1p-850, b * 0x1p-20);
  }
  EXPECT_GT(c.naiveDiffers, 0);
}

// Differences of quotients often lie exactly on a midpoint between two
// doubles (one rounding and two agree there), and sums that grow past them.
TEST(NumberSteps, ExactMidpointsMatchExtendedPrecision) {
  Checker c;
  double s = 0;
  for (int i = 0; i < 200000; ++i) {
    double a = double(i) / 7, b = double(i) / 3;
    c.Check(a, b);
    c.Check(a, -b);
    c.Check(s, a - b);
    s = Add(s, Subtract(a, b));
  }
  for (double one : {1.0, 0x1p30, -0x1p-30}) {
    c.Check(one, one * 0x1p-53);
    c.Check(one, -one * 0x1p-54);
    c.Check(one * (1 + 0x1p-52), one * 0x1p-53);
    c.Check(one, one * 0x1p-54);
  }
  EXPECT_GT(c.naiveDiffers, 0);
}

// A sum a hair below the overflow limit (the largest double and half its
// unit): extended precision rounds it onto the limit and the store
// overflows, where one rounding stays on the largest double.
TEST(NumberSteps, SumsNearTheOverflowLimitTakeTheExtendedResult) {
  const double max = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Add(max, 0x1p970 - 0x1p958), inf);
  EXPECT_EQ(Subtract(-max, 0x1p970 - 0x1p958), -inf);
  Checker c;
  for (double d : {0x1p970, 0x1p970 - 0x1p958, 0x1p970 - 0x1p900, 0x1p969, 0x1p971, 0x1p958})
    for (double sign : {1.0, -1.0}) {
      c.Check(sign * max, sign * d);
      c.Check(sign * d, sign * max);
    }
  EXPECT_GT(c.naiveDiffers, 0);
}

// Sums just below a power of two, where the unit below is half the unit
// above and the midpoint lies a quarter of the upper unit down.
TEST(NumberSteps, SumsBelowAPowerOfTwoTakeTheExtendedResult) {
  Checker c;
  for (int scale = -40; scale <= 40; scale += 8)
    for (double d : {0.0, 0x1p-100, -0x1p-100, 0x1p-80, -0x1p-80, 0x1p-66, -0x1p-66, 0x1p-64, -0x1p-64}) {
      double one = std::ldexp(1.0, scale);
      c.Check(one, std::ldexp(-0x1p-54 + d, scale));
      c.Check(one, std::ldexp(-0x1p-53 + d, scale));
      c.Check(one, std::ldexp(-0x1.8p-54 + d, scale));
      c.Check(one, std::ldexp(0x1p-53 + d, scale));
      c.Check(-one, std::ldexp(0x1p-54 + d, scale));
    }
  EXPECT_GT(c.naiveDiffers, 0);
}

// Quotients a hair off a midpoint between two doubles: a = m b exactly for
// a midpoint m of 34 significant bits and b of 19, then a moved by a unit.
TEST(NumberSteps, QuotientsNearMidpointsTakeTheExtendedResult) {
  Checker c;
  std::mt19937_64 random(5);
  for (int i = 0; i < 300000; ++i) {
    double m = double((random() >> 30) | 1) * 0x1p-34 + 1;  // 1 + odd / 2^34
    double b = double((random() >> 45) | 1);
    double a = m * b;
    c.Check(std::nextafter(a, 0.0), b);
    c.Check(std::nextafter(a, 1e300), b);
    c.Check(a, b);
    c.Check(-a * 0x1p-700, b * 0x1p300);
  }
  EXPECT_GT(c.naiveQuotients, 0);
  // Whole numbers over small whole divisors, up to the limits of that rule.
  std::mt19937_64 more(9);
  for (int i = 0; i < 300000; ++i) {
    double a = double(int64_t(more() >> 11) - (int64_t(1) << 52));
    double b = double(int64_t(more() % 4097) - 2048);
    c.Check(a, b);
    c.Check(a, b * 2);
    c.Check(double(int64_t(more() % 100000)), b);
    // Powers of two, down into the subnormals and up to overflow.
    double p = std::ldexp(1.0, int(more() % 2100) - 1075);
    c.Check(FromBits(more()), p);
    c.Check(FromBits(more()), -p);
  }
}

}  // namespace
}  // namespace tobik

namespace tobik {
namespace {

// The remainder is fmod's, sign of a zero result included, on both sides of
// the 32-bit and 2^53 limits where its integer short ways end.
TEST(NumberSteps, RemainderMatchesFmodBitForBit) {
  const double edges[] = {0, -0.0, 1, -1, 2, 3, 7, -7, 0.5, -2.5, 1e-310, 2147483647.0, -2147483647.0,
                          2147483648.0, -2147483648.0, 2147483649.0, 4294967296.0, 9007199254740991.0,
                          9007199254740992.0, -9007199254740993.0, 1e300, HUGE_VAL, -HUGE_VAL, std::nan("")};
  for (double a : edges)
    for (double b : edges) {
      double want = std::fmod(a, b);
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(Remainder(a, b))) << a << " mod " << b;
      else EXPECT_EQ(Bits(Remainder(a, b)), Bits(want)) << a << " mod " << b;
    }
  std::mt19937_64 random(46);
  for (int k = 0; k < 200000; ++k) {
    int shift = int(random() % 60);
    double a = double(int64_t(random()) >> shift), b = double(int64_t(random()) >> (shift + int(random() % 4)));
    if (k % 3 == 0) a += 0.25;
    double want = std::fmod(a, b);
    if (std::isnan(want)) ASSERT_TRUE(std::isnan(Remainder(a, b)));
    else ASSERT_EQ(Bits(Remainder(a, b)), Bits(want)) << a << " mod " << b;
  }
}

}  // namespace
}  // namespace tobik
