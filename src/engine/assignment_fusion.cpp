// Assignments to number variables outside lists that run as one item: a
// variable changed by itself plus or minus an operand, and a simple or
// fused operand stored in place.
#include "engine/assignment_fusion.h"

#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/expression_fusion.h"
#include "engine/number_ops.h"
#include "engine/number_sources.h"
#include "engine/self_assignment.h"

namespace tobik {

namespace {

// $v := $v + (a op b) with simple a and b: the whole line in one item.
template <Form F, double (*Combine)(double, double), double (*Inner)(double, double), Simple A, Simple B>
void AssignCombineSelfFused() {
  ExecItem* s = Self();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, Values.numbers, false, l);
  double v = i >= 0 ? Values.numbers[i] : 0;
  double a = SimpleValue<A>(s[4]), b = SimpleValue<B>(s[5]);
  double r = Combine(v, Inner(a, b));
  CurrentItem = s + 6;
  if (i >= 0) Values.numbers[i] = r;
}

template <Form F, double (*Combine)(double, double), double (*Inner)(double, double)>
struct AssignFusedOf {
  template <Simple A, Simple B>
  static void Run() {
    AssignCombineSelfFused<F, Combine, Inner, A, B>();
  }
};

// The one-item form of "$v := $v + (a op b)" for the fused operator item
// `inner`, or null.
template <Form F, double (*Combine)(double, double)>
AnyFn PickAssignFused(AnyFn inner) {
  static const Simple kKinds[] = {kSimpleGlobal, kSimpleLocal, kSimpleConst};
  for (Simple a : kKinds)
    for (Simple b : kKinds) {
#define TOBIK_INNER_CASE(OP) \
  if (inner == PickFused<FusedNumber<OP>>(a, b)) return PickFused<AssignFusedOf<F, Combine, OP>>(a, b);
      TOBIK_INNER_CASE(Add)
      TOBIK_INNER_CASE(Subtract)
      TOBIK_INNER_CASE(Multiply)
      TOBIK_INNER_CASE(Divide)
#undef TOBIK_INNER_CASE
    }
  return nullptr;
}

// $v := $v + x where x is a fused expression: it calls nothing and so
// cannot change $v, which is then read after it, with nothing kept across
// the call.
template <Form F, double (*Combine)(double, double)>
void AssignCombineSelfPure() {
  ExecItem* s = Self();
  CurrentItem = s + 3;
  double x = RunNumber();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, Values.numbers, false, l);
  if (i >= 0) Values.numbers[i] = Combine(Values.numbers[i], x);
}

template <Form F, double (*Combine)(double, double)>
AnyFn PickAssignCombine(Simple b) {
  switch (b) {
    case kSimpleGlobal: return AsAny(AssignCombineSelf<F, Combine, kSimpleGlobal>);
    case kSimpleLocal: return AsAny(AssignCombineSelf<F, Combine, kSimpleLocal>);
    case kSimpleConst: return AsAny(AssignCombineSelf<F, Combine, kSimpleConst>);
    default: return AsAny(AssignCombineSelf<F, Combine, kNotSimple>);
  }
}

// An assignment of a simple or fused operand to a number variable outside
// lists.
template <Form F>
struct AssignNumberFromOf {
  template <class Source>
  struct Exec {
    static void Run() {
      ExecItem* s = Self();
      ListRecord* l;
      int32_t i = EntryOf<F>(s, Values.numbers, false, l);
      double v = Source::Get(s + 1);
      CurrentItem = s + 1 + Source::kItems;
      if (i >= 0) Values.numbers[i] = v;
    }
  };
};

// An assignment at item `at` whose value is "the same variable + x" or
// "- x" (the operator with exactly two operands, the first a read of the
// assigned variable) runs as one item.
void FuseSelfAssignment(int32_t index, int32_t at, Form form) {
  const ProgItem& value = Program.Tree(kSecProgram)[size_t(index) + 1];
  if (value.refSection == kSecGlobal || value.refSection == kSecLocal) return;
  int32_t op = value.elementId;
  if ((op != 39 && op != 40) || Items.count < at + 4) return;
  const ExecItem* items = Items.items + at;
  const ExecItem& self = items[0];
  const ExecItem& read = items[2];
  AnyFn readFn = kNumberAccess.read[int(form)];
  if (items[1].param != 1 || read.fn != readFn || read.param != self.param) return;
  Simple b = Items.count == at + 4 ? SimpleOperandOf(items[3]) : kNotSimple;
  AnyFn fused = form == Form::Global ? (op == 39 ? PickAssignCombine<Form::Global, Add>(b)
                                      : PickAssignCombine<Form::Global, Subtract>(b))
                          : (op == 39 ? PickAssignCombine<Form::Local, Add>(b)
                                      : PickAssignCombine<Form::Local, Subtract>(b));
  // The second operand a fused operator of two simple operands: all in one.
  if (Items.count == at + 6)
    if (AnyFn whole = form == Form::Global ? (op == 39 ? PickAssignFused<Form::Global, Add>(items[3].fn)
                                            : PickAssignFused<Form::Global, Subtract>(items[3].fn))
                                : (op == 39 ? PickAssignFused<Form::Local, Add>(items[3].fn)
                                            : PickAssignFused<Form::Local, Subtract>(items[3].fn)))
      fused = whole;
  if (b == kNotSimple && IsNumberExpression(items[3].fn))
    fused = form == Form::Global ? (op == 39 ? AsAny(AssignCombineSelfPure<Form::Global, Add>)
                                             : AsAny(AssignCombineSelfPure<Form::Global, Subtract>))
                                 : (op == 39 ? AsAny(AssignCombineSelfPure<Form::Local, Add>)
                                             : AsAny(AssignCombineSelfPure<Form::Local, Subtract>));
  Items.items[at].fn = fused;
  NameExecutor(fused, "number := itself +/- x (fused)");
}

}  // namespace

void FuseNumberAssignment(int32_t index, int32_t at, Form form) {
  // "$v := $v + x" reads $v once; other simple or fused values in place.
  FuseSelfAssignment(index, at, form);
  if (Items.items[at].fn != kNumberAccess.assign[int(form)]) return;
  AnyFn fused = form == Form::Global ? PickFromSource<AssignNumberFromOf<Form::Global>::Exec>(at + 1)
                                     : PickFromSource<AssignNumberFromOf<Form::Local>::Exec>(at + 1);
  if (fused) {
    Items.items[at].fn = fused;
    NameExecutor(fused, "number := x (fused)");
  }
}

}  // namespace tobik
