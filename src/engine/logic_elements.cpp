// Logical expressions: number comparisons and the connectives. Comparisons
// and "and"/"or" stop as soon as the answer is known and jump over the
// remaining operands.
#include <cmath>

#include "engine/comparisons.h"
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"

namespace tobik {

namespace {

// The next operand's first item holds the distance to the element's end.
inline void SkipRest() { CurrentItem += CurrentItem->jump; }

// Every operand against its neighbour (against the first for equality).
template <bool (*Holds)(double, double), bool kAgainstFirst>
uint8_t Compare() {
  // Param is the number of operands less one, so n is also the number of comparisons. For 3 < 5 <
  // 4, n is 2: the first pair holds, 5 becomes the left side, and 5 < 4 gives 0.
  int32_t n = Self()->param;
  double previous = RunNumber();
  if (n == 1) {
    // Two operands of any kind: nothing to skip.
    double next = RunNumber();
    return Holds(previous, next);
  }
  for (int32_t i = 0; i < n; ++i) {
    double next = RunNumber();
    if (!Holds(previous, next)) {
      // After the last operand CurrentItem is already past the element, and a jump from there
      // would skip items that belong to something else.
      if (i + 1 < n) SkipRest();
      return 0;
    }
    // Equality keeps the first operand as its left side. The others move on, so 1 <> 2 <> 1 holds
    // although the outer two are equal.
    if (!kAgainstFirst) previous = next;
  }
  return 1;
}

// Either side may be kNotSimple (any number operand), not both.
template <bool (*Holds)(double, double)>
AnyFn FuseCompare(uint8_t a, uint8_t b) {
  using C = CompareWithSimple<Holds>;
  // With one simple side, only that side is read in place and the other still runs as an ordinary
  // operand. A pair without a fused form gives null.
  if (a == kNotSimple) {
    switch (b) {
      case kSimpleGlobal: return AsAny(&C::template AnyFirst<kSimpleGlobal>);
      case kSimpleLocal: return AsAny(&C::template AnyFirst<kSimpleLocal>);
      case kSimpleConst: return AsAny(&C::template AnyFirst<kSimpleConst>);
      default: return nullptr;
    }
  }
  if (b == kNotSimple) {
    switch (a) {
      case kSimpleGlobal: return AsAny(&C::template SimpleFirst<kSimpleGlobal>);
      case kSimpleLocal: return AsAny(&C::template SimpleFirst<kSimpleLocal>);
      case kSimpleConst: return AsAny(&C::template SimpleFirst<kSimpleConst>);
      default: return nullptr;
    }
  }
  // Here both sides are simple, so neither operand is dispatched.
  return PickFused<FusedCompare<Holds>>(Simple(a), Simple(b));
}

// The form for a single operand, with zero as the right side.
template <bool (*Holds)(double, double)>
uint8_t CompareWithZero() {
  return Holds(RunNumber(), 0);
}

// Runs n + 1 operands at most. Those after the first false one never run, so calls inside them do
// not happen: with three operands and the second false, i is 1 and the third is skipped.
uint8_t ExecAnd() {
  int32_t n = Self()->param;
  for (int32_t i = 0; i <= n; ++i)
    if (!RunLogical()) {
      if (i < n) SkipRest();
      return 0;
    }
  return 1;
}

// The mirror of ExecAnd: the first true operand decides, and reaching the end means none was true.
uint8_t ExecOr() {
  int32_t n = Self()->param;
  for (int32_t i = 0; i <= n; ++i)
    if (RunLogical()) {
      if (i < n) SkipRest();
      return 1;
    }
  return 0;
}

// Every operand can still turn the answer round, so none is skipped. The result is true for an odd
// number of true operands: three true ones give true, two give false.
uint8_t ExecXor() {
  int32_t n = Self()->param;
  uint8_t r = 0;
  for (int32_t i = 0; i <= n; ++i) r ^= RunLogical();
  return r;
}

// A lone operand of "and", "or" or "exclusive or" is itself the answer.
uint8_t ExecFirst() { return RunLogical(); }
uint8_t ExecNot() { return !RunLogical(); }

constexpr Operand kNumber[] = {{Kind::Number}};
constexpr Operand kLogical[] = {{Kind::Logical}};

// HOLDS must be the same test in all three executors, or the fused and one-operand forms would
// disagree with the plain one.
#define COMPARISON(ID, HOLDS, FIRST, MEANING)                                                                \
  ElementRow {                                                                                               \
    .id = ID, .kind = Kind::Logical, .shape = Shape::Nary, .fn = AsAny(Compare<HOLDS, FIRST>),               \
    .operands = kNumber, .oneFn = AsAny(CompareWithZero<HOLDS>), .meaning = MEANING,     \
    .fuse = FuseCompare<HOLDS>                                                                               \
  }

// Only the comparisons have a fused form; the connectives always dispatch their operands.
const ElementRow kLogicElements[] = {
    COMPARISON(kEqual, Equal, true, "all equal the first; one: x = 0"),
    COMPARISON(kDiffer, Differ, false, "each differs from the one before; one: x <> 0"),
    COMPARISON(kGreaterOrEqual, GreaterOrEqual, false, "non-increasing; one: x >= 0"),
    COMPARISON(kLessOrEqual, LessOrEqual, false, "non-decreasing; one: x <= 0"),
    COMPARISON(kGreater, Greater, false, "strictly decreasing; one: x > 0"),
    COMPARISON(kLess, Less, false, "strictly increasing; one: x < 0"),
    {.id = kAnd, .kind = Kind::Logical, .shape = Shape::Nary, .fn = AsAny(ExecAnd), .operands = kLogical, .oneFn = AsAny(ExecFirst), .meaning = "and"},
    {.id = kOr, .kind = Kind::Logical, .shape = Shape::Nary, .fn = AsAny(ExecOr), .operands = kLogical, .oneFn = AsAny(ExecFirst), .meaning = "or"},
    {.id = kXor, .kind = Kind::Logical, .shape = Shape::Nary, .fn = AsAny(ExecXor), .operands = kLogical, .oneFn = AsAny(ExecFirst), .meaning = "exclusive or of all operands"},
    {.id = kNot, .kind = Kind::Logical, .shape = Shape::Positional, .fn = AsAny(ExecNot), .operands = kLogical, .meaning = "negation"},
};

}  // namespace

void RegisterLogicElements() { RegisterElements(kLogicElements); }

}  // namespace tobik
