// Text constants: their executor, and their value read in place by the
// executors that take a text operand only to copy or compare it.
#pragma once
#include "engine/exec_item.h"
#include "engine/value_tables.h"

namespace tobik {

void ExecTextConstant(Text& out);

// The value of the operand item at `p` when it is a text constant, else
// null.
inline const Text* TextConstantAt(const ExecItem* p) {
  return p->fn == reinterpret_cast<AnyFn>(ExecTextConstant) ? &Values.texts[p->param] : nullptr;
}

}  // namespace tobik
