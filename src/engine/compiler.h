// Compiles the three element trees into one flat array of threaded items.
#pragma once
#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/element_registry.h"
#include "engine/exec_item.h"
#include "engine/item_info.h"
#include "program/program_image.h"

namespace tobik {

struct ItemArray {
  ExecItem* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
};
extern ItemArray Items;
extern int32_t ProgramEntry;

// The loaded program: the file image and the working tables of its trees.
struct LoadedProgram {
  ProgramImage image;
  std::vector<ItemInfo> info[3];  // GLOBAL, LOCAL, PROGRAM

  const std::vector<ProgItem>& Tree(int section) const { return image.trees[section - kSecGlobal]; }
  std::vector<ItemInfo>& Info(int section) { return info[section - kSecGlobal]; }
  // The text number of the main function's name, the program's title; -1
  // when there is none.
  int32_t TitleTextNumber();
};
extern LoadedProgram Program;

// Shared compile operations. Every one that fails leaves the item count as
// it was.
int32_t EmitItem(AnyFn fn, int32_t param = 0, int32_t data = -1);
void EmitNumberConstant(double value);
void EmitDefault(Kind kind, double fallback);
bool CompileAs(Kind kind, int32_t index);
bool EmitWithOperand(Kind kind, int32_t index, AnyFn fn, int32_t param = 0, int32_t data = -1);
// The first child of the first child of `role` that compiles, else the
// default.
void CompileChildOperand(Kind kind, int32_t index, int32_t role, double fallback);
void CompileChildBlock(int32_t index, int32_t role);
// Children with the element `skipRole` (0: none) are left out.
bool CompileBlock(int32_t index, Kind childKind, AnyFn manyFn, AnyFn oneFn, int32_t skipRole = 0);
void RollbackTo(int32_t count);

// A logical property used as a command: set from its operand, toggled
// without one.
template <CommandFn kSet, CommandFn kToggle>
bool CompileLogicalSetting(int32_t index, const ElementRow&) {
  if (EmitWithOperand(Kind::Logical, index, AsAny(kSet))) return true;
  EmitItem(AsAny(kToggle));
  return true;
}

// Calls: remembered so that their param (a PROGRAM record) becomes the
// code start once every function is compiled.
void RememberCallItem(int32_t item);

// Children of a PROGRAM record, switched-off ones included.
template <class F>
void ForEachChild(int32_t index, F f) {
  const auto& info = Program.Info(kSecProgram);
  int32_t end = index + info[size_t(index)].subtreeSize;
  for (int32_t c = index + 1; c < end; c += info[size_t(c)].subtreeSize) f(c);
}


// What the compiler made of each record of the code tree, kept only when
// asked for (the checks of program texts): the kinds each record was tried
// as and compiled as (a bit per Kind), and the records a compile operation
// took as a role, a group or a call's argument.
struct CompileTrace {
  std::vector<uint16_t> tried, compiled;
  std::vector<uint8_t> used;
};
extern CompileTrace* Trace;
// In `tried`: the record lies deeper than the compiler goes.
constexpr uint16_t kTooDeep = 0x8000;
// Deeper trees than this do not compile: the executors recurse as deep as
// the tree, and a program file must not be able to exhaust the stack.
constexpr int kMaxCompileDepth = 1000;
// A child taken by a compile operation other than CompileAs.
void NoteUsed(int32_t index);

// Compiles every function and the program entry; resets the item array.
void CompileProgram();
void FreeItems();

// Optional compile operations filled in by the modules that own them.
using ReferenceCompiler = bool (*)(Kind kind, int32_t index);
extern ReferenceCompiler CompileVariableHook;  // uses of declarations

// The commands of a many-commands block whose header was just passed:
// n + 1 of them, stopping at the block's end when StopFlags is set.
inline void RunBlockCommands(int32_t n) {
  // Each command's successor comes from the block, not from CurrentItem as
  // the command left it: the two agree, and the next call then does not wait
  // for the store the command made.
  ExecItem* p = CurrentItem;
  for (; n >= 0; --n) {
    if (StopFlags) {
      CurrentItem = p + p->jump;
      return;
    }
    ExecItem* next = p + p->next;
    CurrentItem = p + 1;
    reinterpret_cast<CommandFn>(p->fn)();
    assert(CurrentItem == next);
    p = next;
  }
  CurrentItem = p;
}

void ExecManyCommands();
void ExecOneCommand();

// Links the commands of a block that starts at firsts[0] and ends at the
// last item emitted: each jumps to the end and knows its successor.
void LinkBlockCommands(const std::vector<int32_t>& firsts);

// Runs the block whose header is at `header`, as RunCommand would, without
// a call for the header of a many-commands or one-command block.
inline void RunBlock(ExecItem* header) {
  CurrentItem = header + 1;
  if (header->fn == reinterpret_cast<AnyFn>(ExecManyCommands)) {
    RunBlockCommands(header->param);
  } else if (header->fn == reinterpret_cast<AnyFn>(ExecOneCommand)) {
    if (StopFlags) CurrentItem += CurrentItem->jump;
    else RunCommand();
  } else {
    reinterpret_cast<CommandFn>(header->fn)();
  }
}

// Executors of the framework.
void ExecDoNothing();
double ExecNumberConstant();
uint8_t ExecTrue();
uint8_t ExecFalse();

}  // namespace tobik
