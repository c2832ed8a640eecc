// Number expressions of several operators over simple operands run as
// one item: a short list of steps over registers, so the operands and the
// inner operators are not dispatched one by one.
#pragma once
#include <cstdint>

#include "engine/exec_item.h"

namespace tobik {

// The operator item at `root` (its operands compiled after it) made the
// root of a fused expression when its whole tree is + - * / mod with two
// operands each over simple operands, with at least two operators.
void FuseNumberExpression(int32_t root);

// Whether `fn` is the executor of a fused expression (it calls nothing).
bool IsNumberExpression(AnyFn fn);

// The steps of every fused expression go with the compiled items.
void ClearNumberExpressions();

}  // namespace tobik
