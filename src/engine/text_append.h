// Assignments that append to the text variable they assign.
#pragma once
#include <cstdint>

#include "engine/variable_forms.h"

namespace tobik {

// The assignment item at `at` (its operand compiled after it) runs as one
// item appending in place when its value is "concat" of two or more
// operands, the first a read of the same variable (`readFn` in `form`,
// global or local).
void FuseTextAppend(int32_t at, Form form, AnyFn readFn);

}  // namespace tobik
