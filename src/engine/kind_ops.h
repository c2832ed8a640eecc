// What the engine needs of each value kind that has a table of variables:
// the engine's own kinds (numbers, logical values, texts) and those of the
// modules (icons, sounds, ...) fill one row each.
#pragma once
#include <cstdint>

#include "engine/exec_item.h"
#include "engine/value_kinds.h"
#include "engine/variable_forms.h"

namespace tobik {

struct KindOps {
  AccessFns access = {};                       // reads and assignments in the four forms
  int32_t (*count)() = nullptr;                // entries of the table
  void (*appendCopies)(int32_t i, int32_t n) = nullptr;  // entries of a global list
  void (*clear)() = nullptr;                   // empties the table
  AnyFn callFn = nullptr;                      // a call of a function with a result of the kind
  AnyFn emptyFn = nullptr;                     // the kind's empty value, for defaults
  AnyFn caseFn = nullptr;                      // a case over a selector of the kind
  // The frame entries one declaration of a callee pushes (returns their
  // number), and the item that releases n of them.
  int32_t (*emitPush)(int32_t declaration, int32_t argument) = nullptr;
  AnyFn releaseFn = nullptr;
};

// The row of a kind, to fill in; all empty for kinds without a table.
KindOps& KindOpsOf(Kind kind);
inline bool HasTable(Kind kind) { return KindOpsOf(kind).count != nullptr; }

}  // namespace tobik
