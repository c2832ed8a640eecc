// The steps of the number operators, shared by the operator elements and
// the fused executors: each is computed in extended precision and rounded
// to a double.
#pragma once
#include <cmath>

#include "engine/fusion.h"

namespace tobik {

inline double Add(double a, double b) { return double((long double)a + b); }
inline double Subtract(double a, double b) { return double((long double)a - b); }
inline double Multiply(double a, double b) { return double((long double)a * b); }
// Equal operands, or a NaN on either side, give exactly 1 (0 / 0 too).
inline double Divide(double a, double b) {
  if (a == b || std::isnan(a) || std::isnan(b)) return 1;
  return double((long double)a / b);
}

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
