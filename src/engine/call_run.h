// Running a call: its frame pushed, its body, its frame released. The
// executors of calls with results of every kind share these.
#pragma once
#include <cstdint>

#include "engine/calls.h"
#include "engine/compiler.h"
#include "engine/value_tables.h"

namespace tobik {

// Runs the body block that starts at item `codeStart`, within the depth limit.
[[gnu::always_inline]] inline void RunBody(int32_t codeStart) {
  if (--CallDepth >= 0) RunBlock(Items.items + codeStart);
  ++CallDepth;
}

// A call in progress: where its release block is, and whether its frame
// got pushed whole (an ending program skips the rest of the pushes).
struct CallFrame {
  ExecItem* headerB;
  bool pushed;
};

// The body can re-enter through further calls; everything needed after it
// is taken from the item before the body runs. Frame headers are always
// many-commands blocks.
inline CallFrame EnterCall(ExecItem* self) {
  ExecItem* headerA = CurrentItem;
  CallFrame frame{headerA + headerA->jump, false};
  CurrentItem = headerA + 1;
  RunBlockCommands(headerA->param);  // evaluates the arguments and pushes the frame
  frame.pushed = StopFlags == 0;
  RunBody(self->param);
  StopFlags &= ~uint32_t(kStopReturn | kStopBreak);
  return frame;
}

// Releases a whole frame, also when the program is ending (a block would
// skip it): the caller's reads of its own frame must not land in the
// callee's. kNumbersOnly: header B is one release of number entries.
template <bool kNumbersOnly>
inline void LeaveCall(const CallFrame& frame) {
  ExecItem* headerB = frame.headerB;
  if (frame.pushed) {
    if constexpr (kNumbersOnly) {
      Values.numbers.RemoveLast(headerB[1].param);
    } else {
      ExecItem* p = headerB + 1;
      for (int32_t k = 0; k <= headerB->param; ++k) {
        ExecItem* next = p + p->next;
        CurrentItem = p + 1;
        reinterpret_cast<CommandFn>(p->fn)();
        p = next;
      }
    }
  }
  CurrentItem = headerB + headerB->jump;
}

// The result variable of the frame on top, or -1.
template <class Table>
inline int32_t ResultEntry(const ExecItem* self, Table& table, const CallFrame& frame) {
  int32_t i = table.Count() - self->data;
  return frame.pushed && i >= 0 && i < table.Count() ? i : -1;
}

// A call with a result: `out` gets the callee's result variable, read
// before its frame goes; it keeps its value when there is none.
template <bool kNumbersOnly, class Table, class Value>
inline void CallWithResult(Table& table, Value& out) {
  ExecItem* self = Self();
  CallFrame frame = EnterCall(self);
  int32_t i = ResultEntry(self, table, frame);
  if (i >= 0) out = table[i];
  LeaveCall<kNumbersOnly>(frame);
}

}  // namespace tobik
