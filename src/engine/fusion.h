// Superinstructions: an element whose operands are all simple (a number
// variable outside lists, or a constant) runs them itself instead of
// dispatching each. The items stay as compiled; a fused executor reads its
// operand items in place and moves CurrentItem past them, so results,
// evaluation order and jumps are exactly those of the plain executors.
#pragma once
#include <cstdint>

#include "engine/exec_item.h"
#include "engine/value_tables.h"

namespace tobik {

// A start-up option (--no-fusion, TOBIK_NO_FUSION=1): the program tests
// run both ways.
extern bool FusionEnabled;

enum Simple : uint8_t { kNotSimple = 0, kSimpleGlobal = 1, kSimpleLocal = 2, kSimpleConst = 3 };

Simple SimpleOperandOf(const ExecItem& item);

template <Simple S>
inline double SimpleValue(const ExecItem& it) {
  if constexpr (S == kSimpleConst) {
    return it.Constant();
  } else if constexpr (S == kSimpleGlobal) {
    return Values.numbers[it.param];
  } else {
    // Slot p addresses entry count - p: there when 1 <= p <= count.
    int32_t count = Values.numbers.Count();
    return uint32_t(it.param - 1) < uint32_t(count) ? Values.numbers[count - it.param] : 0;
  }
}

// The fused executor of a two-operand element, picked by operand kinds:
// T::template Run<A, B> for simple kinds A and B.
template <class T>
AnyFn PickFused(Simple a, Simple b) {
#define TOBIK_FUSED_CASE(X, Y) \
  if (a == X && b == Y) return AsAny(&T::template Run<X, Y>);
  TOBIK_FUSED_CASE(kSimpleGlobal, kSimpleGlobal)
  TOBIK_FUSED_CASE(kSimpleGlobal, kSimpleLocal)
  TOBIK_FUSED_CASE(kSimpleGlobal, kSimpleConst)
  TOBIK_FUSED_CASE(kSimpleLocal, kSimpleGlobal)
  TOBIK_FUSED_CASE(kSimpleLocal, kSimpleLocal)
  TOBIK_FUSED_CASE(kSimpleLocal, kSimpleConst)
  TOBIK_FUSED_CASE(kSimpleConst, kSimpleGlobal)
  TOBIK_FUSED_CASE(kSimpleConst, kSimpleLocal)
  TOBIK_FUSED_CASE(kSimpleConst, kSimpleConst)
#undef TOBIK_FUSED_CASE
  return nullptr;
}

}  // namespace tobik
