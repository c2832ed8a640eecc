// Threaded code: one item per element, executors pull their operands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/text.h"

namespace tobik {

using AnyFn = void (*)();
using CommandFn = void (*)();
using NumberFn = double (*)();
using LogicalFn = uint8_t (*)();
using TextFn = void (*)(Text&);

struct ExecItem {
  AnyFn fn;
  int32_t param;
  int32_t data;   // -1 when the element has none
  int32_t jump;   // distance to a target that depends on the item's role
  int32_t next;   // in a block: distance to the next command (its own size)

  double Constant() const {
    double d;
    std::memcpy(&d, &param, sizeof d);
    return d;
  }
};
static_assert(offsetof(ExecItem, data) == offsetof(ExecItem, param) + 4, "param and data hold a double");
static_assert(sizeof(ExecItem) == 24, "the size field fills what was padding");

// The next item to run. An executor is entered with CurrentItem just past
// its own item.
extern ExecItem* CurrentItem;

enum : uint32_t { kStopEnd = 1, kStopReturn = 2, kStopBreak = 4 };
extern uint32_t StopFlags;

inline ExecItem* Self() { return CurrentItem - 1; }

inline void RunCommand() {
  ExecItem* p = CurrentItem++;
  reinterpret_cast<CommandFn>(p->fn)();
}
inline double RunNumber() {
  ExecItem* p = CurrentItem++;
  return reinterpret_cast<NumberFn>(p->fn)();
}
inline uint8_t RunLogical() {
  ExecItem* p = CurrentItem++;
  return reinterpret_cast<LogicalFn>(p->fn)();
}
inline void RunText(Text& out) {
  ExecItem* p = CurrentItem++;
  reinterpret_cast<TextFn>(p->fn)(out);
}

template <class F>
AnyFn AsAny(F fn) {
  return reinterpret_cast<AnyFn>(fn);
}

}  // namespace tobik
