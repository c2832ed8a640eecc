// Number comparisons, shared by the comparison elements and the loops that
// fuse them. A NaN on either side counts as both equal and less: each test
// is the one floating-point comparison that comes out that way for NaN.
#pragma once

#include "engine/fusion.h"

namespace tobik {

inline bool Equal(double a, double b) { return !(a < b || a > b); }
inline bool Differ(double a, double b) { return a < b || a > b; }
inline bool Less(double a, double b) { return !(a >= b); }
inline bool LessOrEqual(double a, double b) { return !(a > b); }
inline bool Greater(double a, double b) { return a > b; }
inline bool GreaterOrEqual(double a, double b) { return a >= b; }

// A comparison of two simple operands, read in place.
template <bool (*Holds)(double, double)>
struct FusedCompare {
  template <Simple A, Simple B>
  static uint8_t Run() {
    ExecItem* s = Self();
    double a = SimpleValue<A>(s[1]);
    double b = SimpleValue<B>(s[2]);
    CurrentItem = s + 3;
    return Holds(a, b);
  }
};

// A comparison of any number operand with a simple one, in either order:
// the simple one is read at its place in the order of evaluation (a call
// in the other may change it).
template <bool (*Holds)(double, double)>
struct CompareWithSimple {
  template <Simple B>
  static uint8_t AnyFirst() {
    double a = RunNumber();
    const ExecItem* b = CurrentItem++;
    return Holds(a, SimpleValue<B>(*b));
  }
  template <Simple A>
  static uint8_t SimpleFirst() {
    ExecItem* s = Self();
    double a = SimpleValue<A>(s[1]);
    CurrentItem = s + 2;
    double b = RunNumber();
    return Holds(a, b);
  }
};

}  // namespace tobik
