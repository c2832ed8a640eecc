// Shared readers of number operands.
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/exec_item.h"

namespace tobik {

// Nearest integer, ties to even; NaN and values outside the 32-bit range
// give -2147483648.
inline int32_t RoundToInt32(double v) {
  double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return int32_t(r);
}

inline int32_t ReadInt32Operand() { return RoundToInt32(RunNumber()); }

}  // namespace tobik
