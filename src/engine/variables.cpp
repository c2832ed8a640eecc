// Variables of the value tables in their four forms (global, global list,
// local, local list), list parts, and the frame items of calls.
#include "engine/variables.h"
#include "engine/element_ids.h"

#include <cstdio>

#include "engine/calls.h"
#include "engine/compiler.h"
#include "engine/number_ops.h"
#include "engine/number_sources.h"
#include "engine/operands.h"
#include "engine/value_tables.h"

namespace tobik {

int32_t PendingEntries[kKindCount] = {};
int32_t PendingLists = 0;
bool FusionEnabled = true;

namespace {

enum class Form { Global, GlobalList, Local, LocalList };

// The table entry an item addresses. With `advance` the list moves on at
// once (a read); otherwise `list` is left for the caller to advance after
// storing (an assignment). Entries outside the table (only a malformed
// program can address them) come back as -1.
template <Form F, class Table>
inline int32_t EntryOf(const ExecItem* s, Table& table, bool advance, ListRecord*& list) {
  int32_t i;
  list = nullptr;
  if constexpr (F == Form::Global) {
    i = s->param;
  } else if constexpr (F == Form::GlobalList) {
    ListRecord& r = Values.lists[s->data];
    i = s->param + (advance ? UseListIndex(r) : r.index);
    list = &r;
  } else if constexpr (F == Form::Local) {
    i = table.Count() - s->param;
  } else {
    int32_t l = Values.lists.Count() - s->data;
    if (l < 0 || l >= Values.lists.Count()) return -1;
    ListRecord& r = Values.lists[l];
    i = table.Count() + (advance ? UseListIndex(r) : r.index) - s->param;
    list = &r;
  }
  return i >= 0 && i < table.Count() ? i : -1;
}

template <Form F>
double ReadNumber() {
  ListRecord* l;
  int32_t i = EntryOf<F>(Self(), Values.numbers, true, l);
  return i >= 0 ? Values.numbers[i] : 0;
}

template <Form F>
uint8_t ReadLogical() {
  ListRecord* l;
  int32_t i = EntryOf<F>(Self(), Values.logicals, true, l);
  return i >= 0 ? Values.logicals[i] : 0;
}

template <Form F>
void ReadText(Text& out) {
  ListRecord* l;
  int32_t i = EntryOf<F>(Self(), Values.texts, true, l);
  if (i >= 0) out = Values.texts[i];
  else out.Clear();
}

// Assignments choose the element before the value is evaluated, store it,
// then advance the list. The value's evaluation can call functions, which
// grow the tables and move them: entries are held by index, not address.
template <Form F, class Table, class Evaluate>
inline void AssignWith(Table& table, Evaluate evaluate) {
  ExecItem* s = Self();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, table, false, l);
  auto v = evaluate();
  if (i >= 0) table[i] = v;
  if (l) UseListIndex(*l);
}

template <Form F>
void AssignNumber() {
  AssignWith<F>(Values.numbers, RunNumber);
}

template <Form F, double (*Combine)(double, double), Simple B>
void AssignCombineSelfExact();
template <Form F, double (*Combine)(double, double), double (*Inner)(double, double), Simple A, Simple B>
void AssignCombineSelfFusedExact();

// $v := $v + x (or - x) for a number variable outside lists: the read of
// $v and the operator's item are taken in place. The variable is read
// before x is evaluated, as the operator would.
template <Form F, double (*Combine)(double, double), Simple B, bool kQuick = B != kNotSimple>
void AssignCombineSelf() {
  ExecItem* s = Self();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, Values.numbers, false, l);
  double v = i >= 0 ? Values.numbers[i] : 0;
  double x, r;
  if constexpr (B == kNotSimple) {
    CurrentItem = s + 3;
    x = RunNumber();
  } else {
    x = SimpleValue<B>(s[3]);
  }
  if constexpr (kQuick) {
    if (!QuickStep<Combine>(v, x, r)) [[unlikely]]
      return AssignCombineSelfExact<F, Combine, B>();
  } else {
    r = Combine(v, x);
  }
  if constexpr (B != kNotSimple) CurrentItem = s + 4;
  // Calls in the operand push and release their frames: the entry's index
  // is the same afterwards, though the table may have moved.
  if (i >= 0) Values.numbers[i] = r;
}

// The exact form of the fused executors above and below, reached by a jump.
template <Form F, double (*Combine)(double, double), Simple B>
[[gnu::noinline]] void AssignCombineSelfExact() {
  AssignCombineSelf<F, Combine, B, false>();
}

// $v := $v + (a op b) with simple a and b: the whole line in one item.
template <Form F, double (*Combine)(double, double), double (*Inner)(double, double), Simple A, Simple B,
          bool kQuick = true>
void AssignCombineSelfFused() {
  ExecItem* s = Self();
  ListRecord* l;
  int32_t i = EntryOf<F>(s, Values.numbers, false, l);
  double v = i >= 0 ? Values.numbers[i] : 0;
  double a = SimpleValue<A>(s[4]), b = SimpleValue<B>(s[5]);
  double x, r;
  if constexpr (kQuick) {
    if (!QuickStep<Inner>(a, b, x) || !QuickStep<Combine>(v, x, r)) [[unlikely]]
      return AssignCombineSelfFusedExact<F, Combine, Inner, A, B>();
  } else {
    x = Inner(a, b);
    r = Combine(v, x);
  }
  CurrentItem = s + 6;
  if (i >= 0) Values.numbers[i] = r;
}

template <Form F, double (*Combine)(double, double), double (*Inner)(double, double), Simple A, Simple B>
[[gnu::noinline]] void AssignCombineSelfFusedExact() {
  AssignCombineSelfFused<F, Combine, Inner, A, B, false>();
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

template <Form F, double (*Combine)(double, double)>
AnyFn PickAssignCombine(Simple b) {
  switch (b) {
    case kSimpleGlobal: return AsAny(AssignCombineSelf<F, Combine, kSimpleGlobal>);
    case kSimpleLocal: return AsAny(AssignCombineSelf<F, Combine, kSimpleLocal>);
    case kSimpleConst: return AsAny(AssignCombineSelf<F, Combine, kSimpleConst>);
    default: return AsAny(AssignCombineSelf<F, Combine, kNotSimple>);
  }
}

template <Form F>
void AssignLogical() {
  AssignWith<F>(Values.logicals, RunLogical);
}

template <Form F>
void AssignText() {
  AssignWith<F>(Values.texts, [] {
    Text v;
    RunText(v);
    return v;
  });
}

// The executors of one kind in the four forms.
struct AccessFns {
  AnyFn read[4];
  AnyFn assign[4];
};

const AccessFns kNumberAccess = {
    {AsAny(ReadNumber<Form::Global>), AsAny(ReadNumber<Form::GlobalList>), AsAny(ReadNumber<Form::Local>),
     AsAny(ReadNumber<Form::LocalList>)},
    {AsAny(AssignNumber<Form::Global>), AsAny(AssignNumber<Form::GlobalList>), AsAny(AssignNumber<Form::Local>),
     AsAny(AssignNumber<Form::LocalList>)}};
const AccessFns kLogicalAccess = {
    {AsAny(ReadLogical<Form::Global>), AsAny(ReadLogical<Form::GlobalList>), AsAny(ReadLogical<Form::Local>),
     AsAny(ReadLogical<Form::LocalList>)},
    {AsAny(AssignLogical<Form::Global>), AsAny(AssignLogical<Form::GlobalList>), AsAny(AssignLogical<Form::Local>),
     AsAny(AssignLogical<Form::LocalList>)}};
const AccessFns kTextAccess = {
    {AsAny(ReadText<Form::Global>), AsAny(ReadText<Form::GlobalList>), AsAny(ReadText<Form::Local>),
     AsAny(ReadText<Form::LocalList>)},
    {AsAny(AssignText<Form::Global>), AsAny(AssignText<Form::GlobalList>), AsAny(AssignText<Form::Local>),
     AsAny(AssignText<Form::LocalList>)}};

const AccessFns* AccessOf(Kind kind) {
  switch (kind) {
    case Kind::Number: return &kNumberAccess;
    case Kind::Logical: return &kLogicalAccess;
    case Kind::Text: return &kTextAccess;
    default: return nullptr;  // the media kinds join with their value types
  }
}

// ---- List parts: size, index and auto-increment of a list.

ListRecord* ListOf(const ExecItem* s) {
  int32_t l = s->param == 0 ? s->data : Values.lists.Count() - s->data;
  return l >= 0 && l < Values.lists.Count() ? &Values.lists[l] : nullptr;
}

void ExecSetListIndex() {
  ListRecord* r = ListOf(Self());
  int32_t v = ReadInt32Operand();
  if (r) r->index = WrapListIndex(v, r->size);
}
double ExecListIndex() {
  ListRecord* r = ListOf(Self());
  return r ? r->index : 0;
}

void ExecSetListIncrement() {
  ListRecord* r = ListOf(Self());
  int64_t v = ReadInt32Operand();
  if (!r) return;
  if (v < 0 || v > r->size - 1) {
    while (v > r->size - 1) v -= r->size;
    while (v < -(r->size - 1)) v += r->size;
  }
  r->increment = int32_t(v);
}
double ExecListIncrement() {
  ListRecord* r = ListOf(Self());
  return r ? r->increment : 0;
}

bool CompileListPart(Kind kind, int32_t index, const ProgItem& item, const ItemInfo& decl, bool local) {
  if (decl.list < 0 || decl.list >= Values.lists.Count()) return false;
  int32_t id = item.elementId;
  if (id == kListSize) {
    if (kind != Kind::Number) return false;
    EmitNumberConstant(Values.lists[decl.list].size);
    return true;
  }
  // param 0: data is the list's record; param 1: data counts from the top.
  int32_t param = local ? 1 : 0;
  int32_t data = local ? decl.listOrdinal + PendingLists : decl.list;
  if (local && decl.listOrdinal < 1) return false;
  if (kind == Kind::Number) {
    EmitItem(id == kListIndex ? AsAny(ExecListIndex) : AsAny(ExecListIncrement), param, data);
    return true;
  }
  if (kind != Kind::Command) return false;
  return EmitWithOperand(Kind::Number, index, id == kListIndex ? AsAny(ExecSetListIndex) : AsAny(ExecSetListIncrement),
                         param, data);
}

// ---- Frames of calls.

void ExecPushNumberValue() {
  double v = RunNumber();
  Values.numbers.Append(v);
}
// A push whose value is a simple or fused operand, evaluated in place.
template <class Source>
struct PushNumberFrom {
  template <bool kQuick = true>
  static void Run() {
    ExecItem* s = Self();
    double v;
    if (!Source::template Get<kQuick>(s + 1, v)) [[unlikely]]
      return Exact();
    CurrentItem = s + 1 + Source::kItems;
    Values.numbers.Append(v);
  }
  [[gnu::noinline]] static void Exact() { Run<false>(); }
};

// An assignment of a simple or fused operand to a number variable outside
// lists.
template <Form F>
struct AssignNumberFromOf {
  template <class Source>
  struct Exec {
    template <bool kQuick = true>
    static void Run() {
      ExecItem* s = Self();
      ListRecord* l;
      int32_t i = EntryOf<F>(s, Values.numbers, false, l);
      double v;
      if (!Source::template Get<kQuick>(s + 1, v)) [[unlikely]]
        return Exact();
      CurrentItem = s + 1 + Source::kItems;
      if (i >= 0) Values.numbers[i] = v;
    }
    [[gnu::noinline]] static void Exact() { Run<false>(); }
  };
};

void ExecPushLogicalValue() {
  uint8_t v = RunLogical();
  Values.logicals.Append(v);
}
void ExecPushTextValue() {
  Text v;
  RunText(v);
  Values.texts.Append(v);
}

// One copy of entry param (an empty value when it is out of range).
template <class Table>
inline void PushCopy(Table& table) {
  int32_t i = Self()->param;
  table.Append(i >= 0 && i < table.Count() ? table[i] : typename std::remove_reference_t<decltype(table[0])>());
}
void ExecPushNumber() { PushCopy(Values.numbers); }
void ExecPushLogical() { PushCopy(Values.logicals); }
void ExecPushText() { PushCopy(Values.texts); }

template <class Table>
void PushCopies(Table& table) {
  const ExecItem* s = Self();
  table.AppendCopies(s->param, s->data);
}
void ExecPushNumbers() { PushCopies(Values.numbers); }
void ExecPushLogicals() { PushCopies(Values.logicals); }
void ExecPushTexts() { PushCopies(Values.texts); }

void ExecPushList() {
  int32_t l = Self()->param;
  Values.lists.Append(l >= 0 && l < Values.lists.Count() ? ListRecord(Values.lists[l]) : ListRecord());
}

void ExecReleaseNumbers() { Values.numbers.RemoveLast(Self()->param); }
void ExecReleaseLogicals() { Values.logicals.RemoveLast(Self()->param); }
void ExecReleaseTexts() { Values.texts.RemoveLast(Self()->param); }
void ExecReleaseLists() { Values.lists.RemoveLast(Self()->param); }

// The frame entries of one declaration of the callee: its argument's value,
// or copies of its initial value.
template <Kind K>
int32_t EmitPush(int32_t declaration, int32_t argument) {
  const ItemInfo& info = Program.Info(kSecLocal)[size_t(declaration)];
  int32_t size = info.list >= 0 && info.list < Values.lists.Count() ? Values.lists[info.list].size : 1;
  if (size == 1 && argument >= 0) {
    AnyFn push = K == Kind::Number    ? AsAny(ExecPushNumberValue)
                 : K == Kind::Logical ? AsAny(ExecPushLogicalValue)
                                      : AsAny(ExecPushTextValue);
    int32_t start = EmitItem(push, 0, int32_t(K));
    if (CompileAs(K, argument)) {
      if (K == Kind::Number && FusionEnabled)
        if (AnyFn fused = PickFromSource<PushNumberFrom>(start + 1)) {
          Items.items[start].fn = fused;
          NameExecutor(fused, "push number value (fused)");
        }
      return 1;
    }
    RollbackTo(start);
  }
  AnyFn fn;
  if (size == 1)
    fn = K == Kind::Number ? AsAny(ExecPushNumber) : K == Kind::Logical ? AsAny(ExecPushLogical) : AsAny(ExecPushText);
  else
    fn = K == Kind::Number    ? AsAny(ExecPushNumbers)
         : K == Kind::Logical ? AsAny(ExecPushLogicals)
                              : AsAny(ExecPushTexts);
  EmitItem(fn, info.dataIndex, size);
  return size;
}

// An assignment at item `at` whose value is "the same variable + x" or
// "- x" (the operator with exactly two operands, the first a read of the
// assigned variable) runs as one item.
void FuseSelfAssignment(int32_t index, int32_t at, int32_t form) {
  const ProgItem& value = Program.Tree(kSecProgram)[size_t(index) + 1];
  if (value.refSection == kSecGlobal || value.refSection == kSecLocal) return;
  int32_t op = value.elementId;
  if ((op != 39 && op != 40) || Items.count < at + 4) return;
  const ExecItem* items = Items.items + at;
  const ExecItem& self = items[0];
  const ExecItem& read = items[2];
  AnyFn readFn = kNumberAccess.read[form];
  if (items[1].param != 1 || read.fn != readFn || read.param != self.param) return;
  Simple b = Items.count == at + 4 ? SimpleOperandOf(items[3]) : kNotSimple;
  AnyFn fused = form == 0 ? (op == 39 ? PickAssignCombine<Form::Global, Add>(b)
                                      : PickAssignCombine<Form::Global, Subtract>(b))
                          : (op == 39 ? PickAssignCombine<Form::Local, Add>(b)
                                      : PickAssignCombine<Form::Local, Subtract>(b));
  // The second operand a fused operator of two simple operands: all in one.
  if (Items.count == at + 6)
    if (AnyFn whole = form == 0 ? (op == 39 ? PickAssignFused<Form::Global, Add>(items[3].fn)
                                            : PickAssignFused<Form::Global, Subtract>(items[3].fn))
                                : (op == 39 ? PickAssignFused<Form::Local, Add>(items[3].fn)
                                            : PickAssignFused<Form::Local, Subtract>(items[3].fn)))
      fused = whole;
  Items.items[at].fn = fused;
  NameExecutor(fused, "number := itself +/- x (fused)");
}

}  // namespace

int32_t TableCount(Kind kind) {
  switch (kind) {
    case Kind::Number: return Values.numbers.Count();
    case Kind::Logical: return Values.logicals.Count();
    case Kind::Text: return Values.texts.Count();
    default: return 0;
  }
}


Simple SimpleOperandOf(const ExecItem& item) {
  if (item.fn == AsAny(ExecNumberConstant)) return kSimpleConst;
  if (item.fn == kNumberAccess.read[0]) return kSimpleGlobal;
  if (item.fn == kNumberAccess.read[2]) return kSimpleLocal;
  return kNotSimple;
}

bool CompileVariable(Kind kind, int32_t index) {
  const ProgItem& item = Program.Tree(kSecProgram)[size_t(index)];
  bool local = item.refSection == kSecLocal;
  const auto& tree = Program.Tree(item.refSection);
  if (item.refIndex < 0 || size_t(item.refIndex) >= tree.size()) return false;
  const ItemInfo& decl = Program.Info(item.refSection)[size_t(item.refIndex)];
  if (item.elementId >= kListSize && item.elementId <= kListStep) return CompileListPart(kind, index, item, decl, local);

  // The item's element says the type; icon expressions also take element 0.
  Kind type = item.elementId == kIconAlias ? Kind::Icon : KindOfVariable(item.elementId);
  if (type == Kind::Command || (kind != Kind::Command && kind != type)) return false;
  const AccessFns* fns = AccessOf(type);
  if (!fns) return false;

  int32_t form, param, data = -1;
  if (!local) {
    bool inList = decl.list >= 0;
    if (inList && decl.list >= Values.lists.Count()) return false;
    int32_t size = inList ? Values.lists[decl.list].size : 1;
    if (decl.dataIndex < 0 || decl.dataIndex + size > TableCount(type)) return false;
    form = inList ? 1 : 0;
    param = decl.dataIndex;
    if (inList) data = decl.list;
  } else {
    if (decl.localSlot < 1) return false;
    bool inList = decl.list >= 0;
    if (inList && decl.listOrdinal < 1) return false;
    form = inList ? 3 : 2;
    param = decl.localSlot + PendingEntries[int(type)];
    if (inList) data = decl.listOrdinal + PendingLists;
  }
  if (kind == Kind::Command) {
    int32_t at = Items.count;
    if (!EmitWithOperand(type, index, fns->assign[form], param, data)) return false;
    if (FusionEnabled && type == Kind::Number && (form == 0 || form == 2)) {
      // "$v := $v + x" reads $v once; other simple or fused values in place.
      FuseSelfAssignment(index, at, form);
      if (Items.items[at].fn == fns->assign[form]) {
        AnyFn fused = form == 0 ? PickFromSource<AssignNumberFromOf<Form::Global>::Exec>(at + 1)
                                : PickFromSource<AssignNumberFromOf<Form::Local>::Exec>(at + 1);
        if (fused) {
          Items.items[at].fn = fused;
          NameExecutor(fused, "number := x (fused)");
        }
      }
    }
    return true;
  }
  EmitItem(fns->read[form], param, data);
  return true;
}

void RegisterVariables() {
  static const char* const kForms[4] = {"global", "global list", "local", "local list"};
  static char names[3][2][4][48];
  const AccessFns* kinds[3] = {&kNumberAccess, &kLogicalAccess, &kTextAccess};
  const char* kindNames[3] = {"number", "logical", "text"};
  for (int k = 0; k < 3; ++k)
    for (int f = 0; f < 4; ++f) {
      std::snprintf(names[k][0][f], sizeof names[k][0][f], "%s %s", kindNames[k], kForms[f]);
      std::snprintf(names[k][1][f], sizeof names[k][1][f], "%s %s :=", kindNames[k], kForms[f]);
      NameExecutor(kinds[k]->read[f], names[k][0][f]);
      NameExecutor(kinds[k]->assign[f], names[k][1][f]);
    }
  NameExecutor(AsAny(ExecPushNumberValue), "push number value");
  NameExecutor(AsAny(ExecPushLogicalValue), "push logical value");
  NameExecutor(AsAny(ExecPushTextValue), "push text value");
  NameExecutor(AsAny(ExecPushNumber), "push number copy");
  NameExecutor(AsAny(ExecPushLogical), "push logical copy");
  NameExecutor(AsAny(ExecPushText), "push text copy");
  NameExecutor(AsAny(ExecPushNumbers), "push number copies");
  NameExecutor(AsAny(ExecPushLogicals), "push logical copies");
  NameExecutor(AsAny(ExecPushTexts), "push text copies");
  NameExecutor(AsAny(ExecPushList), "push list");
  NameExecutor(AsAny(ExecReleaseNumbers), "release numbers");
  NameExecutor(AsAny(ExecReleaseLogicals), "release logicals");
  NameExecutor(AsAny(ExecReleaseTexts), "release texts");
  NameExecutor(AsAny(ExecReleaseLists), "release lists");
  NameExecutor(AsAny(ExecListIndex), "list index");
  NameExecutor(AsAny(ExecSetListIndex), "list index :=");
  NameExecutor(AsAny(ExecListIncrement), "list step");
  NameExecutor(AsAny(ExecSetListIncrement), "list step :=");
  CompileVariableHook = CompileVariable;
  SetFrameOps(Kind::Number, {EmitPush<Kind::Number>, AsAny(ExecReleaseNumbers)});
  SetFrameOps(Kind::Logical, {EmitPush<Kind::Logical>, AsAny(ExecReleaseLogicals)});
  SetFrameOps(Kind::Text, {EmitPush<Kind::Text>, AsAny(ExecReleaseTexts)});
  SetListFrameOps(AsAny(ExecPushList), AsAny(ExecReleaseLists));
}

}  // namespace tobik
