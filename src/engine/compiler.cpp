/*
 * Turns the code tree into one flat array of items, each holding an executor and its numbers, and
 * holds the state that compiling and running share. CompileProgram compiles the top-level records
 * in order, then the main call, and last patches the call items. Below that, CompileAs tries a
 * record as one kind, the shape of its element row decides how operands follow, and nested
 * operands come back through CompileAs. A failed attempt is undone by RollbackTo, so the caller
 * can try another kind or emit a default at the same place.
 */
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/expression_fusion.h"

#include <algorithm>

#include "base/memory.h"
#include "engine/calls.h"
#include "engine/fusion.h"
#include "engine/kind_ops.h"
#include "engine/variables.h"

namespace tobik {

ItemArray Items;
int32_t ProgramEntry = 0;
LoadedProgram Program;
ExecItem* CurrentItem = nullptr;
// Blocks test this before a command and go to their end when it is nonzero; a loop clears only the
// break bit.
uint32_t StopFlags = 0;
ReferenceCompiler CompileVariableHook = nullptr;
bool FusionEnabled = true;
CompileTrace* Trace = nullptr;

namespace {

// Counts open CompileAs calls and entered groups together, as both make the compiler recurse.
int compileDepth = 0;
// Indexes of call items whose param is still a record number, not yet a code start.
std::vector<int32_t> callItems;

const std::vector<ProgItem>& Code() { return Program.image.trees[2]; }
std::vector<ItemInfo>& CodeInfo() { return Program.info[2]; }

bool CompilePlain(Kind kind, int32_t index, const ElementRow& row);

bool CompileElement(Kind kind, int32_t index) {
  const ProgItem& item = Code()[size_t(index)];
  // A use of a declaration goes by what it refers to: functions become calls, a Reference row
  // handles the variable itself, and the rest is left to the hook, failing when none is set.
  if (item.refSection == kSecGlobal || item.refSection == kSecLocal) {
    if (item.elementId == kFunction) return CompileCall(kind, index);
    const ElementRow* row = FindElement(item.elementId, kind);
    if (row && row->shape == Shape::Reference) return CompilePlain(kind, index, *row);
    return CompileVariableHook && CompileVariableHook(kind, index);
  }
  const ElementRow* row = FindElement(item.elementId, kind);
  return row && CompilePlain(kind, index, *row);
}

// A child of `index` that is switched on and has one of the row's roles.
bool HasRoleChild(int32_t index, const ElementRow& row) {
  bool found = false;
  ForEachChild(index, [&](int32_t c) {
    const ProgItem& child = Code()[size_t(c)];
    for (const Operand& op : row.operands) found |= !child.IsOff() && child.elementId == op.role;
  });
  return found;
}

bool CompilePlain(Kind kind, int32_t index, const ElementRow& row) {
  switch (row.shape) {
    case Shape::RolesOrPositional: {
      // The copy gets a definite shape, so the nested call cannot come back to this case.
      ElementRow as = row;
      as.shape = HasRoleChild(index, row) ? Shape::Roles : Shape::Positional;
      return CompilePlain(kind, index, as);
    }
    case Shape::Plain:
      EmitItem(row.fn);
      return true;
    case Shape::Constant:
      EmitNumberConstant(row.value);
      return true;
    case Shape::Operand:
      return EmitWithOperand(row.operands[0].kind, index, row.fn);
    case Shape::Reference: {
      // The variable the item refers to, then the operands as positional.
      Form form;
      int32_t param, data;
      // Resolved before anything is emitted, so a failure here leaves no items behind. Operand 0
      // describes the variable itself, which is why the children start at operand 1.
      if (row.operands.empty() || !ResolveVariable(index, row.operands[0].kind, form, param, data)) return false;
      EmitItem(row.forms[int(form)], param, data);
      size_t k = 1;
      ForEachChild(index, [&](int32_t c) {
        if (k >= row.operands.size() || Code()[size_t(c)].IsOff()) return;
        const Operand& op = row.operands[k++];
        if (!CompileAs(op.kind, c)) EmitDefault(op.kind, op.fallback);
      });
      for (; k < row.operands.size(); ++k) EmitDefault(row.operands[k].kind, row.operands[k].fallback);
      return true;
    }
    case Shape::Positional: {
      EmitItem(row.fn);
      size_t k = 0;
      ForEachChild(index, [&](int32_t c) {
        // A switched-off child uses up no operand position, and children beyond the row's operands
        // are ignored.
        if (k >= row.operands.size() || Code()[size_t(c)].IsOff()) return;
        const Operand& op = row.operands[k++];
        // A child that fails to compile does use up its position: the default takes its place, so
        // later operands keep theirs.
        if (!CompileAs(op.kind, c)) EmitDefault(op.kind, op.fallback);
      });
      // The executor reads a fixed number of operands, so the missing ones at the end are filled
      // in too.
      for (; k < row.operands.size(); ++k) EmitDefault(row.operands[k].kind, row.operands[k].fallback);
      return true;
    }
    case Shape::Roles: {
      EmitItem(row.fn);
      for (const Operand& op : row.operands) CompileChildOperand(op.kind, index, op.role, op.fallback);
      return true;
    }
    case Shape::Nary: {
      int32_t header = Items.count;
      if (!CompileBlock(index, row.operands[0].kind, row.fn, row.oneFn ? row.oneFn : row.fn)) return false;
      // A param of 1 means two operands, the only count the fused pair executors take.
      if (FusionEnabled && row.fuse && Items.items[header].param == 1) {
        // The first operand's next leads to the second. With two one-item operands after header
        // 10, next is 1, second is 12 and the count is 13; a longer operand fails its test and
        // counts as not simple.
        int32_t second = header + 1 + Items.items[header + 1].next;
        Simple a = second == header + 2 ? SimpleOperandOf(Items.items[header + 1]) : kNotSimple;
        Simple b = second + 1 == Items.count ? SimpleOperandOf(Items.items[second]) : kNotSimple;
        // A comparison also runs in place with one simple operand and any other.
        bool one = row.kind == Kind::Logical && (a == kNotSimple) != (b == kNotSimple);
        if ((a && b) || one)
          if (AnyFn fused = row.fuse(a, b)) {
            // Only the executor changes. The operand items stay where they are, since the fused
            // form reads them in place.
            Items.items[header].fn = fused;
            NameExecutor(fused, one ? "comparison with a simple operand (fused)" : "fused operator");
          }
      }
      if (FusionEnabled && row.fuse && row.kind == Kind::Number && Items.items[header].param >= 1)
        FuseNumberExpression(header);
      return true;
    }
    case Shape::Custom:
      return row.compile(index, row);
  }
  return false;
}

// Walks the children of `index` for a block, entering groups.
void CompileBlockChildren(int32_t index, Kind childKind, int32_t header, std::vector<int32_t>& firsts,
                          int32_t skipRole) {
  ForEachChild(index, [&](int32_t c) {
    const ProgItem& child = Code()[size_t(c)];
    if (skipRole && child.elementId == skipRole) return;
    // A group leaves no item of its own: its children join the enclosing block through the same
    // header and firsts. A switched-off group falls through to CompileAs, which rejects it.
    if (child.elementId == kGroup && child.HasChildren() && !child.IsOff() && child.refSection != kSecGlobal &&
        child.refSection != kSecLocal) {
      if (compileDepth >= kMaxCompileDepth) return;
      NoteUsed(c);
      ++compileDepth;
      CompileBlockChildren(c, childKind, header, firsts, skipRole);
      --compileDepth;
      return;
    }
    int32_t start = Items.count;
    if (!CompileAs(childKind, c)) return;
    // Goes through the index each time, because compiling the child may have moved the array.
    ++Items.items[header].param;
    firsts.push_back(start);
  });
}

}  // namespace

int32_t EmitItem(AnyFn fn, int32_t param, int32_t data) {
  if (Items.count >= Items.capacity) {
    int32_t capacity = Items.capacity + 256;
    // Growing may move every item, so hold indexes, not pointers or references, across anything
    // that emits.
    Items.items = static_cast<ExecItem*>(MemRealloc(Items.items, sizeof(ExecItem) * size_t(capacity)));
    Items.capacity = capacity;
  }
  ExecItem& it = Items.items[Items.count];
  it.fn = fn;
  it.param = param;
  it.data = data;
  it.jump = 0;
  it.next = 0;
  return Items.count++;
}

void EmitNumberConstant(double value) {
  int32_t i = EmitItem(AsAny(ExecNumberConstant));
  // The double's bytes overwrite param onwards, so this must follow EmitItem, which sets those
  // fields.
  std::memcpy(&Items.items[i].param, &value, sizeof value);
}


void EmitDefault(Kind kind, double fallback) {
  switch (kind) {
    case Kind::Command: EmitItem(AsAny(ExecDoNothing)); return;
    case Kind::Number: EmitNumberConstant(fallback); return;
    // CompileIf passes 1 and CompileWhile 0, so an if without a usable condition takes its then
    // block and such a while runs no rounds.
    case Kind::Logical: EmitItem(fallback != 0 ? AsAny(ExecTrue) : AsAny(ExecFalse)); return;
    default: EmitItem(KindOpsOf(kind).emptyFn ? KindOpsOf(kind).emptyFn : AsAny(ExecDoNothing)); return;
  }
}

void RollbackTo(int32_t count) {
  // Calls in the dropped items must be forgotten, or CompileProgram would later patch whatever
  // took their places. The loop stops at the first call below count, so calls have to be
  // remembered in rising item order.
  Items.count = count;
  while (!callItems.empty() && callItems.back() >= count) callItems.pop_back();
}

void RememberCallItem(int32_t item) { callItems.push_back(item); }

bool CompileAs(Kind kind, int32_t index) {
  if (index < 0 || size_t(index) >= Code().size()) return false;
  if (Code()[size_t(index)].IsOff()) return false;
  // Fails like any other mismatch, so the caller's default or rollback applies; only the trace
  // tells the two apart.
  if (compileDepth >= kMaxCompileDepth) {
    if (Trace && size_t(index) < Trace->tried.size()) Trace->tried[size_t(index)] |= kTooDeep;
    return false;
  }
  int32_t start = Items.count;
  ++compileDepth;
  bool ok = CompileElement(kind, index);
  --compileDepth;
  if (!ok) RollbackTo(start);
  if (Trace && size_t(index) < Trace->tried.size()) {
    Trace->tried[size_t(index)] |= uint16_t(1u << int(kind));
    if (ok) Trace->compiled[size_t(index)] |= uint16_t(1u << int(kind));
  }
  return ok;
}

bool EmitWithOperand(Kind kind, int32_t index, AnyFn fn, int32_t param, int32_t data) {
  int32_t start = EmitItem(fn, param, data);
  // A record's first child is the record right after it, and a subtree size below 2 means there is
  // none. Only that child is tried.
  if (!Code()[size_t(index)].HasChildren() || CodeInfo()[size_t(index)].subtreeSize < 2 ||
      !CompileAs(kind, index + 1)) {
    RollbackTo(start);
    return false;
  }
  return true;
}

void CompileChildOperand(Kind kind, int32_t index, int32_t role, double fallback) {
  bool done = false;
  ForEachChild(index, [&](int32_t c) {
    const ProgItem& child = Code()[size_t(c)];
    // ForEachChild cannot be left early, so done turns the remaining visits into no-ops. While it
    // is false, a further child of the same role still gets its chance.
    if (done || child.elementId != role || child.IsOff()) return;
    NoteUsed(c);
    if (CodeInfo()[size_t(c)].subtreeSize < 2) return;
    done = CompileAs(kind, c + 1);
  });
  if (!done) EmitDefault(kind, fallback);
}

void CompileChildBlock(int32_t index, int32_t role) {
  int32_t start = Items.count;
  bool done = false;
  ForEachChild(index, [&](int32_t c) {
    const ProgItem& child = Code()[size_t(c)];
    if (done || child.elementId != role || child.IsOff()) return;
    NoteUsed(c);
    if (CodeInfo()[size_t(c)].subtreeSize < 2) return;
    done = CompileBlock(c, Kind::Command, AsAny(ExecManyCommands), AsAny(ExecOneCommand));
  });
  if (!done) EmitItem(AsAny(ExecDoNothing));
  // The size counts the header, so header plus jump is the item after the block; a lone "do
  // nothing" gets 1. RunBranch finds the else block this way.
  Items.items[start].jump = Items.count - start;
}

bool CompileBlock(int32_t index, Kind childKind, AnyFn manyFn, AnyFn oneFn, int32_t skipRole) {
  // Starts at -1 and gains one per compiled child, so it ends as the count less one: three
  // commands give 2, and RunBlockCommands runs for 2, 1 and 0.
  int32_t header = EmitItem(manyFn, -1);
  std::vector<int32_t> firsts;
  CompileBlockChildren(index, childKind, header, firsts, skipRole);
  LinkBlockCommands(firsts);
  if (firsts.empty()) {
    RollbackTo(header);
    // An empty command block is valid and does nothing, but an operator without operands has no
    // value, so other kinds fail.
    if (childKind != Kind::Command) return false;
    EmitItem(AsAny(ExecDoNothing));
    return true;
  }
  if (Items.items[header].param == 0) Items.items[header].fn = oneFn;
  return true;
}

void LinkBlockCommands(const std::vector<int32_t>& firsts) {
  for (size_t k = 0; k < firsts.size(); ++k) {
    ExecItem& it = Items.items[firsts[k]];
    // With firsts 5 and 8 and a count of 12, item 5 gets jump 7 and next 3, item 8 gets 4 for
    // both. This has to run while the block's last item is still the last one emitted.
    it.jump = Items.count - firsts[k];
    it.next = (k + 1 < firsts.size() ? firsts[k + 1] : Items.count) - firsts[k];
  }
}

void FreeItems() {
  MemFree(Items.items);
  Items = ItemArray();
  callItems.clear();
  ClearNumberExpressions();
  ProgramEntry = 0;
}

void NoteUsed(int32_t index) {
  if (Trace && index >= 0 && size_t(index) < Trace->used.size()) Trace->used[size_t(index)] = 1;
}

void CompileProgram() {
  FreeItems();
  compileDepth = 0;
  const auto& code = Code();
  if (Trace) {
    Trace->tried.assign(code.size(), 0);
    Trace->compiled.assign(code.size(), 0);
    Trace->used.assign(code.size(), 0);
  }
  auto& info = CodeInfo();
  // Stepping by subtree size visits top-level records only.
  for (int32_t r = 0; r < int32_t(code.size()); r += info[size_t(r)].subtreeSize) {
    // Always the index of a real item, since a command block emits at least "do nothing".
    info[size_t(r)].codeStart = Items.count;
    CompileBlock(r, Kind::Command, AsAny(ExecManyCommands), AsAny(ExecOneCommand));
  }
  ProgramEntry = Items.count;
  if (!CompileMainCall()) ProgramEntry = 0;
  // Waits until all records are compiled, because a call may name a function that comes later and
  // has no code start before then.
  for (int32_t i : callItems) {
    ExecItem& it = Items.items[i];
    it.param = info[size_t(it.param)].codeStart;
  }
  callItems.clear();
}

void ExecManyCommands() { RunBlockCommands(Self()->param); }

void ExecOneCommand() {
  // CurrentItem is already past the header, so this is the jump of the command itself, which leads
  // to the block's end.
  if (StopFlags) {
    CurrentItem += CurrentItem->jump;
    return;
  }
  RunCommand();
}

// CurrentItem already stands after this item, so there is nothing to skip.
void ExecDoNothing() {}

double ExecNumberConstant() { return Self()->Constant(); }
uint8_t ExecTrue() { return 1; }
uint8_t ExecFalse() { return 0; }

}  // namespace tobik
