// "$v := $v + x" and "$v := $v - x" for a number variable outside lists
// in one item, shared by the assignments and the loops that run such a
// step themselves.
#pragma once

#include "engine/fusion.h"
#include "engine/number_ops.h"
#include "engine/variable_forms.h"

namespace tobik {

// $v := $v + x (or - x) for a number variable outside lists: the read of
// $v and the operator's item are taken in place. The variable is read
// before x is evaluated, as the operator would.
template <Form F, double (*Combine)(double, double), Simple B>
[[gnu::always_inline]] inline void AssignCombineSelf() {
  ExecItem* s = Self();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, Values.numbers, false, l);
  double v = i >= 0 ? Values.numbers[i] : 0;
  double x;
  if constexpr (B == kNotSimple) {
    CurrentItem = s + 3;
    x = RunNumber();
  } else {
    x = SimpleValue<B>(s[3]);
  }
  double r = Combine(v, x);
  if constexpr (B != kNotSimple) CurrentItem = s + 4;
  // Calls in the operand push and release their frames: the entry's index
  // is the same afterwards, though the table may have moved.
  if (i >= 0) Values.numbers[i] = r;
}

}  // namespace tobik
