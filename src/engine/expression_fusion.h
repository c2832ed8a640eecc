// Number expressions of several operators run as one item: a short list
// of steps over registers, so the operands and the inner operators are not
// dispatched one by one. Simple operands are read in place; any other
// operand (a call, an item of a list, a function of a text) runs in place
// as a step of its own, in the order the plain executors would run it.
#pragma once
#include <cstdint>

#include "engine/exec_item.h"

namespace tobik {

// The operator item at `root` (its operands compiled after it) made the
// root of a fused expression when its tree of + - * / mod, integer parts
// and absolute values has at least two operators, and fusing it leaves
// fewer steps than the plain executors would dispatch.
void FuseNumberExpression(int32_t root);

// Whether `fn` is the executor of a fused expression that runs no items
// (so calls nothing and changes no variable).
bool IsNumberExpression(AnyFn fn);

// The steps of every fused expression go with the compiled items.
void ClearNumberExpressions();

}  // namespace tobik
