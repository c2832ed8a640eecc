// Number operands that a fused executor evaluates in place: a simple
// operand (one item), or a fused operator of two simple operands (three
// items). PickFromSource gives Exec<Source>::Run for the operand that
// starts at item `at`, or null when it is neither.
#pragma once

#include "engine/compiler.h"
#include "engine/number_ops.h"

namespace tobik {

template <Simple S>
struct SimpleSource {
  static constexpr int32_t kItems = 1;
  static double Get(const ExecItem* first) { return SimpleValue<S>(first[0]); }
};

template <double (*Op)(double, double), Simple A, Simple B>
struct FusedSource {
  static constexpr int32_t kItems = 3;
  static double Get(const ExecItem* first) { return Op(SimpleValue<A>(first[1]), SimpleValue<B>(first[2])); }
};

// `end`: the item after the operand, when it is not the last emitted.
template <template <class> class Exec>
AnyFn PickFromSource(int32_t at, int32_t end = -1) {
  static const Simple kKinds[] = {kSimpleGlobal, kSimpleLocal, kSimpleConst};
  const ExecItem& first = Items.items[at];
  int32_t items = (end < 0 ? Items.count : end) - at;
  if (items == 1) {
    switch (SimpleOperandOf(first)) {
      case kSimpleGlobal: return AsAny(&Exec<SimpleSource<kSimpleGlobal>>::Run);
      case kSimpleLocal: return AsAny(&Exec<SimpleSource<kSimpleLocal>>::Run);
      case kSimpleConst: return AsAny(&Exec<SimpleSource<kSimpleConst>>::Run);
      default: return nullptr;
    }
  }
  if (items != 3) return nullptr;
  for (Simple a : kKinds)
    for (Simple b : kKinds) {
#define TOBIK_SOURCE_CASE(OP, A, B)                                 \
  if (a == A && b == B && first.fn == PickFused<FusedNumber<OP>>(a, b)) \
    return AsAny(&Exec<FusedSource<OP, A, B>>::Run);
#define TOBIK_SOURCE_OPS(A, B)         \
  TOBIK_SOURCE_CASE(Add, A, B)         \
  TOBIK_SOURCE_CASE(Subtract, A, B)    \
  TOBIK_SOURCE_CASE(Multiply, A, B)    \
  TOBIK_SOURCE_CASE(Divide, A, B)
      TOBIK_SOURCE_OPS(kSimpleGlobal, kSimpleGlobal)
      TOBIK_SOURCE_OPS(kSimpleGlobal, kSimpleLocal)
      TOBIK_SOURCE_OPS(kSimpleGlobal, kSimpleConst)
      TOBIK_SOURCE_OPS(kSimpleLocal, kSimpleGlobal)
      TOBIK_SOURCE_OPS(kSimpleLocal, kSimpleLocal)
      TOBIK_SOURCE_OPS(kSimpleLocal, kSimpleConst)
      TOBIK_SOURCE_OPS(kSimpleConst, kSimpleGlobal)
      TOBIK_SOURCE_OPS(kSimpleConst, kSimpleLocal)
      TOBIK_SOURCE_OPS(kSimpleConst, kSimpleConst)
#undef TOBIK_SOURCE_OPS
#undef TOBIK_SOURCE_CASE
    }
  return nullptr;
}

}  // namespace tobik
