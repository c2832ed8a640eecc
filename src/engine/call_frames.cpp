// The frames of calls: the items that push a callee's locals (argument
// values or copies of initial values) and release them afterwards.
#include "engine/call_frames.h"

#include "engine/calls.h"
#include "engine/compiler.h"
#include "engine/kind_ops.h"
#include "engine/number_sources.h"
#include "engine/value_tables.h"

namespace tobik {

namespace {

void ExecPushNumberValue() {
  // Evaluated before anything is appended, because the argument may itself make calls that push
  // and release entries in this same table.
  double v = RunNumber();
  Values.numbers.Append(v);
}
// A push whose value is a simple or fused operand, evaluated in place.
template <class Source>
struct PushNumberFrom {
  static void Run() {
    ExecItem* s = Self();
    double v = Source::Get(s + 1);
    // Steps past this item and the operand items that Get was handed, so that execution resumes
    // after the whole push.
    CurrentItem = s + 1 + Source::kItems;
    Values.numbers.Append(v);
  }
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
  // A bad index still appends one entry: the release count is fixed when the call is compiled and
  // has to match.
  int32_t i = Self()->param;
  table.Append(i >= 0 && i < table.Count() ? table[i] : typename std::remove_reference_t<decltype(table[0])>());
}
void ExecPushLogical() { PushCopy(Values.logicals); }
void ExecPushText() { PushCopy(Values.texts); }

template <class Table>
void PushCopies(Table& table) {
  // param is the first entry to copy and data the number of entries, as EmitPush stores them.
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

// In each release, param is the frame's total for that table, added up by CompileCallTo from what
// the pushes report.
void ExecReleaseNumbers() { Values.numbers.RemoveLast(Self()->param); }
void ExecReleaseLogicals() { Values.logicals.RemoveLast(Self()->param); }
void ExecReleaseTexts() { Values.texts.RemoveLast(Self()->param); }
void ExecReleaseLists() { Values.lists.RemoveLast(Self()->param); }

// The frame entries of one declaration of the callee: its argument's value,
// or copies of its initial value.
template <Kind K>
int32_t EmitPush(int32_t declaration, int32_t argument) {
  const ItemInfo& info = Program.Info(kSecLocal)[size_t(declaration)];
  // A variable in a list takes one entry per list element, any other variable exactly one. Only
  // the single-entry case can take an argument; a list of 10 gets 10 copies of initial values.
  int32_t size = info.list >= 0 && info.list < Values.lists.Count() ? Values.lists[info.list].size : 1;
  if (size == 1 && argument >= 0) {
    AnyFn push = K == Kind::Number    ? AsAny(ExecPushNumberValue)
                 : K == Kind::Logical ? AsAny(ExecPushLogicalValue)
                                      : AsAny(ExecPushTextValue);
    // The push item goes first and its operand is compiled right behind it, which is why the fused
    // form looks for its source at start + 1.
    int32_t start = EmitItem(push, 0, int32_t(K));
    if (CompileAs(K, argument)) {
      if (K == Kind::Number && FusionEnabled)
        if (AnyFn fused = PickFromSource<PushNumberFrom>(start + 1)) {
          // Only the executor changes. The operand items stay where they are, so the item count
          // and the links between commands hold.
          Items.items[start].fn = fused;
          NameExecutor(fused, "push number value (fused)");
        }
      return 1;
    }
    // The argument did not compile as kind K: drop the push and whatever was emitted after it,
    // then fall through to a copy of the initial value.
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
  // CompileCallTo adds this to the release count and to PendingEntries, so it must equal the
  // number of entries the emitted item appends at run time.
  return size;
}

}  // namespace

// Visible outside this file because calls.cpp compares push items with it: LeanCall does this copy
// in place, and a first push of this kind is not treated as an argument to evaluate.
void ExecPushNumber() { PushCopy(Values.numbers); }

void RegisterCallFrames() {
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
  KindOpsOf(Kind::Number).emitPush = EmitPush<Kind::Number>;
  // CompileCallTo also compares with this executor to recognise a frame of numbers only, which is
  // then released with a single RemoveLast.
  KindOpsOf(Kind::Number).releaseFn = AsAny(ExecReleaseNumbers);
  KindOpsOf(Kind::Logical).emitPush = EmitPush<Kind::Logical>;
  KindOpsOf(Kind::Logical).releaseFn = AsAny(ExecReleaseLogicals);
  KindOpsOf(Kind::Text).emitPush = EmitPush<Kind::Text>;
  KindOpsOf(Kind::Text).releaseFn = AsAny(ExecReleaseTexts);
  SetListFrameOps(AsAny(ExecPushList), AsAny(ExecReleaseLists));
}

}  // namespace tobik
