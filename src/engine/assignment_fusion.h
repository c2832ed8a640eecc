// Assignments to number variables (global or local, outside lists) made
// one item where their value allows.
#pragma once
#include <cstdint>

#include "engine/variable_forms.h"

namespace tobik {

// The assignment item at `at` (of PROGRAM record `index`, its operand
// compiled after it) in its fused form, when there is one.
void FuseNumberAssignment(int32_t index, int32_t at, Form form);

}  // namespace tobik
