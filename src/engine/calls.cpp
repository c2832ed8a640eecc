#include "engine/calls.h"

#include "engine/call_frames.h"
#include "engine/call_run.h"
#include "engine/element_ids.h"
#include "engine/fusion.h"
#include "engine/kind_ops.h"
#include "engine/number_sources.h"

#include <type_traits>
#include <vector>

#include "engine/compiler.h"
#include "engine/main_loop.h"
#include "engine/value_tables.h"
#include "engine/variables.h"

namespace tobik {

int32_t CallDepth = kMaxCallDepth;

namespace {

// Frames are released in this order.
const Kind kReleaseOrder[] = {Kind::Number, Kind::Text,   Kind::Logical, Kind::Icon, Kind::Map,
                              Kind::Picture, Kind::Sprite, Kind::Sound,   Kind::Music};

AnyFn pushListFn = nullptr;
AnyFn releaseListsFn = nullptr;

// The executors of calls whose frame holds numbers only (below).
template <bool kNumbersOnly>
double CallNumber();
template <bool kNumbersOnly>
void CallProcedure();
template <bool kResult, class First>
std::conditional_t<kResult, double, void> LeanCall();
template <class Source>
struct LeanNumberCall {
  static double Run() { return LeanCall<true, Source>(); }
};
template <class Source>
struct LeanProcedureCall {
  static void Run() { LeanCall<false, Source>(); }
};

const std::vector<ProgItem>& LocalTree() { return Program.image.trees[1]; }
const std::vector<ProgItem>& CodeTree() { return Program.image.trees[2]; }

// The result variable of the callee for a call of result kind R: the first
// variable of R's element in the output group.
int32_t ResultSlot(Kind kind, int32_t localRoot) {
  const auto& locals = LocalTree();
  const auto& info = Program.Info(kSecLocal);
  int32_t end = localRoot + info[size_t(localRoot)].subtreeSize;
  for (int32_t c = localRoot + 1; c < end; c += info[size_t(c)].subtreeSize) {
    if (locals[size_t(c)].elementId != kOparam) continue;
    int32_t groupEnd = c + info[size_t(c)].subtreeSize;
    for (int32_t v = c + 1; v < groupEnd; ++v)
      if (locals[size_t(v)].elementId == VariableElementOf(kind)) return info[size_t(v)].localSlot;
    return -1;
  }
  return -1;
}


// The direct child of the call item that is the argument of `declaration`.
int32_t FindArgument(int32_t callIndex, int32_t declaration) {
  int32_t found = -1;
  ForEachChild(callIndex, [&](int32_t c) {
    const ProgItem& child = CodeTree()[size_t(c)];
    if (found >= 0 || child.refSection != kSecLocal || child.refIndex != declaration) return;
    NoteUsed(c);
    if (child.HasChildren() && Program.Info(kSecProgram)[size_t(c)].subtreeSize > 1) found = c + 1;
  });
  return found;
}

// Emits the call item and the two frame headers for the function whose
// local tree starts at `localRoot`.
bool CompileCallTo(Kind kind, int32_t localRoot, int32_t callIndex) {
  const auto& locals = LocalTree();
  if (localRoot < 0 || size_t(localRoot) >= locals.size()) return false;
  const ProgItem& root = locals[size_t(localRoot)];
  int32_t codeRoot = Program.Info(kSecLocal)[size_t(localRoot)].dataIndex;
  if (root.dataSection != kSecProgram || codeRoot < 0 || size_t(codeRoot) >= CodeTree().size()) return false;
  // Only roots of PROGRAM get a code start.
  if (Program.Info(kSecProgram)[size_t(codeRoot)].parent != -1) return false;
  AnyFn callFn = kind == Kind::Command ? AsAny(ExecCallProcedure) : KindOpsOf(kind).callFn;
  int32_t resultSlot = -1;
  if (!callFn) return false;
  if (kind != Kind::Command) {
    if (!root.HasChildren()) return false;
    resultSlot = ResultSlot(kind, localRoot);
    if (resultSlot < 1) return false;
  }

  int32_t start = EmitItem(callFn, codeRoot, resultSlot);
  RememberCallItem(start);

  int32_t headerA = EmitItem(AsAny(ExecManyCommands), -1);
  std::vector<int32_t> firsts;
  int32_t pushed[kKindCount] = {};
  int32_t pushedLists = 0;
  int32_t end = localRoot + Program.Info(kSecLocal)[size_t(localRoot)].subtreeSize;
  for (int32_t j = localRoot; j < end; ++j) {
    int32_t first = Items.count;
    if (locals[size_t(j)].elementId == kList && pushListFn) {
      EmitItem(pushListFn, Program.Info(kSecLocal)[size_t(j)].list);
      ++pushedLists;
      ++PendingLists;
    } else {
      Kind k = KindOfVariable(locals[size_t(j)].elementId);
      if (k == Kind::Command || !KindOpsOf(k).emitPush) continue;
      int32_t argument =
          callIndex >= 0 && CodeTree()[size_t(callIndex)].HasChildren() ? FindArgument(callIndex, j) : -1;
      // Later arguments read the caller's locals past the entries pushed so far.
      int32_t entries = KindOpsOf(k).emitPush(j, argument);
      pushed[int(k)] += entries;
      PendingEntries[int(k)] += entries;
    }
    firsts.push_back(first);
    ++Items.items[headerA].param;
  }
  LinkBlockCommands(firsts);
  Items.items[headerA].jump = Items.count - headerA;

  int32_t headerB = EmitItem(AsAny(ExecManyCommands), -1);
  firsts.clear();
  for (Kind k : kReleaseOrder) {
    if (!pushed[int(k)]) continue;
    firsts.push_back(EmitItem(KindOpsOf(k).releaseFn, pushed[int(k)]));
    ++Items.items[headerB].param;
    PendingEntries[int(k)] -= pushed[int(k)];
  }
  if (pushedLists) {
    firsts.push_back(EmitItem(releaseListsFn, pushedLists));
    ++Items.items[headerB].param;
    PendingLists -= pushedLists;
  }
  LinkBlockCommands(firsts);
  Items.items[headerB].jump = Items.count - headerB;
  // A frame of numbers only is pushed and released by the call itself.
  if (firsts.size() == 1 && Items.items[firsts[0]].fn == KindOpsOf(Kind::Number).releaseFn) {
    bool lean = FusionEnabled, result = callFn == AsAny(ExecCallNumber);
    if (callFn == AsAny(ExecCallNumber))
      Items.items[start].fn = lean ? AsAny(LeanCall<true, void>) : AsAny(CallNumber<true>);
    if (callFn == AsAny(ExecCallProcedure))
      Items.items[start].fn = lean ? AsAny(LeanCall<false, void>) : AsAny(CallProcedure<true>);
    // A first argument that is a simple operand or a fused operator of two
    // is evaluated by the call itself.
    int32_t firstPush = headerA + 1, end = firstPush + Items.items[firstPush].next;
    if (lean && Items.items[headerA].param >= 0 && Items.items[firstPush].fn != AsAny(ExecPushNumber))
      if (AnyFn fn = result ? PickFromSource<LeanNumberCall>(firstPush + 1, end)
                            : PickFromSource<LeanProcedureCall>(firstPush + 1, end)) {
        Items.items[start].fn = fn;
        NameExecutor(fn, result ? "call/number (numbers frame, first argument in place)"
                                : "call (numbers frame, first argument in place)");
      }
  }
  return true;
}

}  // namespace

void RegisterCalls() {
  KindOpsOf(Kind::Number).callFn = AsAny(ExecCallNumber);
  KindOpsOf(Kind::Logical).callFn = AsAny(ExecCallLogical);
  KindOpsOf(Kind::Text).callFn = AsAny(ExecCallText);
  NameExecutor(AsAny(ExecCallNumber), "call/number");
  NameExecutor(AsAny(ExecCallLogical), "call/logical");
  NameExecutor(AsAny(ExecCallText), "call/text");
  NameExecutor(AsAny(CallNumber<true>), "call/number (numbers frame)");
  NameExecutor(AsAny(CallProcedure<true>), "call (numbers frame)");
  NameExecutor(AsAny(LeanCall<true, void>), "call/number (numbers frame, lean)");
  NameExecutor(AsAny(LeanCall<false, void>), "call (numbers frame, lean)");
}

void SetListFrameOps(AnyFn pushList, AnyFn releaseLists) {
  pushListFn = pushList;
  releaseListsFn = releaseLists;
}


bool CompileCall(Kind kind, int32_t index) {
  const ProgItem& item = CodeTree()[size_t(index)];
  if (item.refSection == kSecGlobal) {
    const auto& globals = Program.Tree(kSecGlobal);
    if (item.refIndex < 0 || size_t(item.refIndex) >= globals.size()) return false;
    const ProgItem& decl = globals[size_t(item.refIndex)];
    if (decl.dataSection != kSecLocal) return false;
    return CompileCallTo(kind, decl.dataIndex, index);
  }
  // A reference to a local root runs that body again on the current frame.
  const auto& locals = LocalTree();
  if (kind != Kind::Command || item.refIndex < 0 || size_t(item.refIndex) >= locals.size()) return false;
  const ProgItem& root = locals[size_t(item.refIndex)];
  int32_t codeRoot = Program.Info(kSecLocal)[size_t(item.refIndex)].dataIndex;
  if (root.dataSection != kSecProgram || codeRoot < 0 || size_t(codeRoot) >= CodeTree().size() ||
      Program.Info(kSecProgram)[size_t(codeRoot)].parent != -1)
    return false;
  RememberCallItem(EmitItem(AsAny(ExecSelfReference), codeRoot));
  return true;
}

bool CompileMainCall() { return CompileCallTo(Kind::Command, 0, -1); }

void RunProgramEntry() {
  StopFlags = 0;
  YieldCounter = kYieldRounds;
  CallDepth = kMaxCallDepth;
  CurrentItem = Items.items + ProgramEntry;
  if (Items.count > 0) RunCommand();
}


namespace {

template <bool kNumbersOnly>
void CallProcedure() {
  LeaveCall<kNumbersOnly>(EnterCall(Self()));
}

template <bool kNumbersOnly>
double CallNumber() {
  double r = 0;
  CallWithResult<kNumbersOnly>(Values.numbers, r);
  return r;
}

// The same calls without the generic block runs: [call] [header A: the
// pushes] [header B: one release of numbers]. Copies of initial values are
// pushed in place; a push that stops the program leaves the frame unpushed,
// as the block would. A call entered while the program stops takes the
// generic path.
// First: the source of the first argument, evaluated in place (void: all
// pushes as compiled).
template <bool kResult, class First>
std::conditional_t<kResult, double, void> LeanCall() {
  if (StopFlags) [[unlikely]] {
    if constexpr (kResult) return CallNumber<true>();
    else return CallProcedure<true>();
  }
  ExecItem* self = Self();
  ExecItem* headerA = CurrentItem;
  ExecItem* headerB = headerA + headerA->jump;
  auto& numbers = Values.numbers;
  bool pushed = true;
  ExecItem* p = headerA + 1;
  int32_t k = headerA->param;
  if constexpr (!std::is_void_v<First>) {
    double v = First::Get(p + 1);
    numbers.Append(v);
    p += p->next;
    --k;
  }
  for (; k >= 0; --k) {
    ExecItem* next = p + p->next;
    if (p->fn == AsAny(ExecPushNumber)) {
      int32_t i = p->param;
      double v = i >= 0 && i < numbers.Count() ? numbers[i] : 0.0;
      numbers.Append(v);
    } else {
      CurrentItem = p + 1;
      reinterpret_cast<CommandFn>(p->fn)();
      if (StopFlags) [[unlikely]] {
        pushed = false;
        break;
      }
    }
    p = next;
  }
  if (--CallDepth >= 0) [[likely]] {
    ExecItem* body = Items.items + self->param;
    // No stop is pending after a whole frame: a body of one command runs
    // it at once, as its block would.
    if (pushed && body->fn == AsAny(ExecOneCommand)) {
      CurrentItem = body + 2;
      reinterpret_cast<CommandFn>(body[1].fn)();
    } else {
      RunBlock(body);
    }
  }
  ++CallDepth;
  StopFlags &= ~uint32_t(kStopReturn | kStopBreak);
  double r = 0;
  if (pushed) [[likely]] {
    if constexpr (kResult) {
      int32_t i = numbers.Count() - self->data;
      if (i >= 0 && i < numbers.Count()) r = numbers[i];
    }
    numbers.RemoveLast(headerB[1].param);
  }
  CurrentItem = headerB + headerB->jump;
  if constexpr (kResult) return r;
}

}  // namespace

void ExecCallProcedure() { CallProcedure<false>(); }
double ExecCallNumber() { return CallNumber<false>(); }

uint8_t ExecCallLogical() {
  uint8_t r = 0;
  CallWithResult<false>(Values.logicals, r);
  return r;
}

void ExecCallText(Text& out) {
  out.Clear();
  CallWithResult<false>(Values.texts, out);
}

void ExecSelfReference() {
  ExecItem* next = CurrentItem;
  RunBody(Self()->param);
  CurrentItem = next;
  StopFlags &= ~uint32_t(kStopReturn | kStopBreak);
}

}  // namespace tobik
