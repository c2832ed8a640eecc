// Control statements: if, while, repeat, case, and waiting.
//
// Layouts (each block starts with its header, whose jump is its size):
//   if      [if] [condition] [then block] [else block]
//   while   [while] [condition] [body block]
//   repeat  [repeat] [count] [body block]
//   case    [case, param = values] [selector] [value 1] ... [value n]
//           [default block] [branch block 1] ... [branch block k]
// In a case, each value's first item jumps to its branch's header, and
// every block header there jumps to the end of the whole case.
#include <cmath>
#include <vector>

#include "engine/comparisons.h"
#include "engine/case_run.h"
#include "engine/compiler.h"
#include "engine/kind_ops.h"
#include "engine/element_ids.h"
#include "engine/text_constant.h"
#include "engine/element_registry.h"
#include "engine/main_loop.h"
#include "engine/operands.h"
#include "engine/self_assignment.h"

namespace tobik {

namespace {

const std::vector<ProgItem>& Code() { return Program.image.trees[2]; }

// ---- if

inline void RunBranch(bool condition, ExecItem* thenBlock) {
  ExecItem* elseBlock = thenBlock + thenBlock->jump;
  if (condition) {
    RunBlock(thenBlock);
    CurrentItem = elseBlock + elseBlock->jump;
  } else {
    RunBlock(elseBlock);
  }
}

void ExecIf() {
  bool condition = RunLogical();
  RunBranch(condition, CurrentItem);
}

// An if whose condition compares two simple operands tests it in place:
// [if] [comparison] [operand] [operand] [then block] [else block].
template <bool (*Holds)(double, double)>
struct FusedIf {
  template <Simple A, Simple B>
  static void Run() {
    ExecItem* condition = CurrentItem;
    RunBranch(Holds(SimpleValue<A>(condition[1]), SimpleValue<B>(condition[2])), condition + 3);
  }
};

// The fused form of a statement for its fused comparison, or null.
template <template <bool (*)(double, double)> class Statement>
AnyFn FusedStatementOf(AnyFn condition) {
  static const Simple kKinds[] = {kSimpleGlobal, kSimpleLocal, kSimpleConst};
  for (Simple a : kKinds)
    for (Simple b : kKinds) {
#define TOBIK_STATEMENT_CASE(H) \
  if (condition == PickFused<FusedCompare<H>>(a, b)) return PickFused<Statement<H>>(a, b);
      TOBIK_STATEMENT_CASE(Equal)
      TOBIK_STATEMENT_CASE(Differ)
      TOBIK_STATEMENT_CASE(Less)
      TOBIK_STATEMENT_CASE(LessOrEqual)
      TOBIK_STATEMENT_CASE(Greater)
      TOBIK_STATEMENT_CASE(GreaterOrEqual)
#undef TOBIK_STATEMENT_CASE
    }
  return nullptr;
}

// Gives the statement at `item`, whose condition is the single fused
// comparison after it, its fused executor.
template <template <bool (*)(double, double)> class Statement>
void FuseStatement(int32_t item, const char* name) {
  if (!FusionEnabled) return;
  if (AnyFn fused = FusedStatementOf<Statement>(Items.items[item + 1].fn)) {
    Items.items[item].fn = fused;
    NameExecutor(fused, name);
  }
}

bool CompileIf(int32_t index, const ElementRow& row) {
  int32_t item = EmitItem(row.fn);
  CompileChildOperand(Kind::Logical, index, kIfCond, 1);
  bool simpleCondition = Items.count == item + 4;
  CompileChildBlock(index, kThen);
  CompileChildBlock(index, kElse);
  if (simpleCondition) FuseStatement<FusedIf>(item, "if (fused)");
  return true;
}

// ---- Loops. The body block of a loop stops at its end when StopFlags is
// set; the loop then clears the break bit and leaves the rest to its
// enclosing blocks.

// The last command of a block of several.
ExecItem* LastCommandOf(ExecItem* body) {
  ExecItem* p = body + 1;
  for (int32_t k = 0; k < body->param; ++k) p += p->next;
  return p;
}

// Runs the body at `body` while `more()` says so, with the yield and
// display rules after every round; leaves CurrentItem after the loop.
template <class More>
inline void RunLoop(ExecItem* body, More more) {
  int32_t lastCountdown = RefreshCountdown, changes = 0;
  // After each round: true when the body stopped the loop.
  auto stopped = [&] {
    if (StopFlags) {
      StopFlags &= ~uint32_t(kStopBreak);
      return true;
    }
    LoopRound(lastCountdown, changes);
    return false;
  };
  // The body's shape is tested once, not every round; a body of several
  // commands runs them here, as its header would.
  if (body->fn == AsAny(ExecManyCommands)) {
    ExecItem* first = body + 1;
    int32_t commands = body->param;
    while (more()) {
      CurrentItem = first;
      RunBlockCommands(commands);
      if (stopped()) return;
    }
  } else if (body->fn == AsAny(ExecOneCommand)) {
    ExecItem* command = body + 1;
    while (more()) {
      if (StopFlags) {
        CurrentItem = command + command->jump;
      } else {
        CurrentItem = command + 1;
        reinterpret_cast<CommandFn>(command->fn)();
      }
      if (stopped()) return;
    }
  } else {
    while (more()) {
      RunBlock(body);
      if (stopped()) return;
    }
  }
  CurrentItem = body + body->jump;
}

// The while item's param is the distance to its body block.
void ExecWhile() {
  ExecItem* self = Self();
  ExecItem* condition = CurrentItem;
  RunLoop(self + self->param, [condition] {
    CurrentItem = condition;
    return RunLogical() != 0;
  });
}

// A while whose condition compares two simple operands tests it in place:
// [while] [comparison] [operand] [operand] [body block].
template <bool (*Holds)(double, double)>
struct FusedWhile {
  template <Simple A, Simple B>
  static void Run() {
    ExecItem* condition = CurrentItem;
    RunLoop(condition + 3,
            [condition] { return Holds(SimpleValue<A>(condition[1]), SimpleValue<B>(condition[2])); });
  }
};

// A fused while whose body ends in "$v := $v + c" or "- c" (a counter)
// runs that step itself.
// [while] [comparison] [a] [b] [body of two or more commands, the last
// "$v := $v + c" or "- c"]: the loop runs the counter step itself, and
// when the counter is a, compares its new value without reading it back.
template <Form F, double (*Combine)(double, double), bool (*Holds)(double, double), Simple A, Simple B>
void RunCountingLoop(ExecItem* condition) {
  ExecItem* body = condition + 3;
  ExecItem* first = body + 1;
  ExecItem* last = LastCommandOf(body);
  int32_t commands = body->param;
  constexpr Simple kCounter = F == Form::Local ? kSimpleLocal : kSimpleGlobal;
  bool counterIsA = A == kCounter && condition[1].param == last->param;
  int32_t lastCountdown = RefreshCountdown, changes = 0;
  double a = SimpleValue<A>(condition[1]);
  while (Holds(a, SimpleValue<B>(condition[2]))) {
    // No stop is pending when a round starts (the condition is simple).
    if (commands == 1) {
      CurrentItem = first + 1;
      reinterpret_cast<CommandFn>(first->fn)();
    } else {
      CurrentItem = first;
      RunBlockCommands(commands - 1);
    }
    // The block would not start its last command after a stop.
    if (StopFlags) {
      CurrentItem = last + last->jump;
      StopFlags &= ~uint32_t(kStopBreak);
      return;
    }
    ListRecord* list;
    int32_t i = EntryOf<F>(last, Values.numbers, false, list);
    double r = Combine(i >= 0 ? Values.numbers[i] : 0, last[3].Constant());
    if (i >= 0) Values.numbers[i] = r;
    if (--YieldCounter <= 0 || RefreshCountdown != lastCountdown) {
      LoopRoundSlow(lastCountdown, changes);
      a = SimpleValue<A>(condition[1]);
    } else {
      a = counterIsA && i >= 0 ? r : SimpleValue<A>(condition[1]);
    }
  }
  CurrentItem = body + body->jump;
}

template <Form F, double (*Combine)(double, double)>
struct CountingWhileOf {
  template <bool (*Holds)(double, double)>
  struct Statement {
    template <Simple A, Simple B>
    static void Run() {
      RunCountingLoop<F, Combine, Holds, A, B>(CurrentItem);
    }
  };
};

template <Form F, double (*Combine)(double, double)>
bool FuseCountingWhile(int32_t item, AnyFn last) {
  if (last != AsAny(AssignCombineSelf<F, Combine, kSimpleConst>)) return false;
  AnyFn fused = FusedStatementOf<CountingWhileOf<F, Combine>::template Statement>(Items.items[item + 1].fn);
  if (!fused) return false;
  Items.items[item].fn = fused;
  NameExecutor(fused, "while with a counter (fused)");
  return true;
}

// Gives a fused while over a body of two or more commands ending in a
// counter step the executor that runs the step in place.
void FuseCountingWhile(int32_t item) {
  ExecItem* body = Items.items + item + 4;
  if (body->fn != AsAny(ExecManyCommands) || body->param < 1) return;
  AnyFn last = LastCommandOf(body)->fn;
  FuseCountingWhile<Form::Local, Add>(item, last) || FuseCountingWhile<Form::Global, Add>(item, last) ||
      FuseCountingWhile<Form::Local, Subtract>(item, last) || FuseCountingWhile<Form::Global, Subtract>(item, last);
}

bool CompileWhile(int32_t index, const ElementRow& row) {
  int32_t item = EmitItem(row.fn);
  CompileChildOperand(Kind::Logical, index, kWhileCond, 0);
  bool simpleCondition = Items.count == item + 4;
  Items.items[item].param = Items.count - item;
  CompileChildBlock(index, kWhileBody);
  if (simpleCondition) {
    FuseStatement<FusedWhile>(item, "while (fused)");
    if (FusionEnabled) FuseCountingWhile(item);
  }
  return true;
}

void ExecRepeat() {
  int32_t count = ReadInt32Operand();
  // A count outside the 32-bit range (-2147483648 here) runs no rounds.
  int64_t rounds = count == INT32_MIN ? 0 : std::abs(int64_t(count));
  int64_t done = 0;
  RunLoop(CurrentItem, [&done, rounds] { return done++ < rounds; });
}

bool CompileRepeat(int32_t index, const ElementRow& row) {
  EmitItem(row.fn);
  CompileChildOperand(Kind::Number, index, kRepeatCount, 0);
  CompileChildBlock(index, kWhileBody);
  return true;
}

// ---- case

void ExecCaseNumber() {
  int32_t n = Self()->param;
  double selector = RunNumber();
  RunCaseBlock(FindBranch(n, [&] {
    double v = RunNumber();
    return std::isnan(v) || std::isnan(selector) || v == selector;
  }));
}

void ExecCaseLogical() {
  int32_t n = Self()->param;
  uint8_t selector = RunLogical();
  RunCaseBlock(FindBranch(n, [&] { return RunLogical() == selector; }));
}

void ExecCaseText() {
  int32_t n = Self()->param;
  Text selector, value;
  RunText(selector);
  RunCaseBlock(FindBranch(n, [&] {
    if (const Text* constant = TextConstantAt(CurrentItem)) {
      ++CurrentItem;
      return constant->Equals(selector);
    }
    RunText(value);
    return value.Equals(selector);
  }));
}

// The selector's type is the first of these that it compiles as.
const Kind kCaseKinds[] = {Kind::Number, Kind::Logical, Kind::Icon,  Kind::Map, Kind::Sprite,
                           Kind::Music,  Kind::Picture, Kind::Sound, Kind::Text};

// The children of `index` with the element `role` that have children.
std::vector<int32_t> RoleChildren(int32_t index, int32_t role) {
  std::vector<int32_t> found;
  ForEachChild(index, [&](int32_t c) {
    const ProgItem& child = Code()[size_t(c)];
    if (child.elementId != role || child.IsOff()) return;
    NoteUsed(c);
    if (child.HasChildren()) found.push_back(c);
  });
  return found;
}

// A command block of the children of `index` (none: "do nothing"), values
// of a branch left out; returns its header.
int32_t CompileCaseBlock(int32_t index) {
  int32_t header = Items.count;
  if (index < 0) EmitItem(AsAny(ExecDoNothing));
  else CompileBlock(index, Kind::Command, AsAny(ExecManyCommands), AsAny(ExecOneCommand), 14);
  return header;
}

bool CompileCase(int32_t index, const ElementRow&) {
  int32_t item = EmitItem(AsAny(ExecDoNothing), 0);
  Kind selectorKind = Kind::Command;
  for (int32_t expr : RoleChildren(index, kCaseExpr)) {
    for (Kind kind : kCaseKinds) {
      AnyFn fn = KindOpsOf(kind).caseFn;
      if (!fn || !CompileAs(kind, expr + 1)) continue;
      selectorKind = kind;
      Items.items[item].fn = fn;
      break;
    }
    if (selectorKind != Kind::Command) break;
  }
  if (selectorKind == Kind::Command) return false;

  struct Value {
    int32_t first;
    size_t branch;
  };
  std::vector<Value> values;
  std::vector<int32_t> branches = RoleChildren(index, kCaseOn);
  for (size_t b = 0; b < branches.size(); ++b)
    for (int32_t equ : RoleChildren(branches[b], kCaseEqu)) {
      int32_t first = Items.count;
      if (!CompileAs(selectorKind, equ + 1)) continue;
      values.push_back({first, b});
      ++Items.items[item].param;
    }

  std::vector<int32_t> defaults = RoleChildren(index, kDefault);
  std::vector<int32_t> headers{CompileCaseBlock(defaults.empty() ? -1 : defaults[0])};
  for (int32_t branch : branches) headers.push_back(CompileCaseBlock(branch));
  for (const Value& v : values) Items.items[v.first].jump = headers[v.branch + 1] - v.first;
  for (int32_t h : headers) Items.items[h].jump = Items.count - h;
  return true;
}

// ---- wait

void ExecWaitSeconds() {
  double ticks = RunNumber() * kTicksPerSecond;
  int32_t n = RoundToInt32(ticks);
  if (n > 0) {
    WaitTicks(n);
    return;
  }
  if (BeforeWait) BeforeWait();
  PumpMessages(false);
  RefreshDisplay();
}

void ExecWaitTick() { WaitTicks(1); }

bool CompileWait(int32_t index, const ElementRow&) {
  int32_t start = EmitItem(AsAny(ExecWaitSeconds));
  if (Code()[size_t(index)].HasChildren() && CompileAs(Kind::Number, index + 1)) return true;
  RollbackTo(start);
  EmitItem(AsAny(ExecWaitTick));
  return true;
}

const ElementRow kControlElements[] = {
    {.id = kIf, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecIf), .compile = CompileIf,
     .meaning = "if: condition, then block, else block"},
    {.id = kWhile, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecWhile), .compile = CompileWhile,
     .meaning = "while: condition, body"},
    {.id = kRepeat, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecRepeat), .compile = CompileRepeat,
     .meaning = "repeat: count, body"},
    {.id = kCase, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecCaseNumber), .compile = CompileCase,
     .meaning = "case: selector, branches of values, default"},
    {.id = kWait, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecWaitSeconds), .compile = CompileWait,
     .meaning = "wait N seconds, or one tick"},
};

}  // namespace

void RegisterControlElements() {
  RegisterElements(kControlElements);
  KindOpsOf(Kind::Number).caseFn = AsAny(ExecCaseNumber);
  KindOpsOf(Kind::Logical).caseFn = AsAny(ExecCaseLogical);
  KindOpsOf(Kind::Text).caseFn = AsAny(ExecCaseText);
  NameExecutor(AsAny(ExecCaseLogical), "case/logical");
  NameExecutor(AsAny(ExecCaseText), "case/text");
  NameExecutor(AsAny(ExecWaitTick), "wait one tick");
}

}  // namespace tobik
