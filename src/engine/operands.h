// Shared readers of number operands and the integer conversions of the
// runtime. A value outside the 32-bit range, or NaN, converts to
// -2147483648 under every rule.
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/exec_item.h"

namespace tobik {

inline int32_t ToInt32(double whole) {
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return INT32_MIN;
  return int32_t(whole);
}

inline int32_t RoundToInt32(double v) { return ToInt32(std::nearbyint(v)); }  // ties to even
inline int32_t TruncToInt32(double v) { return ToInt32(std::trunc(v)); }
inline int32_t CeilToInt32(double v) { return ToInt32(std::ceil(v)); }
inline int32_t FloorToInt32(double v) { return ToInt32(std::floor(v)); }

// A whole number as a 64-bit integer; out of range or NaN gives the
// processor's "integer indefinite", -2^63.
inline int64_t ToInt64(double whole) {
  if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) return INT64_MIN;
  return int64_t(whole);
}
inline int64_t RoundToInt64(double v) { return ToInt64(std::nearbyint(v)); }  // ties to even
inline int64_t TruncToInt64(double v) { return ToInt64(std::trunc(v)); }

// The low 32 bits of an integral value in two's complement, exact at any
// magnitude (2^63 and above included); infinities and NaN give 0.
inline uint32_t Low32BitsOf(double whole) {
  if (!std::isfinite(whole)) return 0;
  double r = std::fmod(whole, 4294967296.0);  // exact
  return uint32_t(r < 0 ? r + 4294967296.0 : r);
}

inline int32_t ReadInt32Operand() { return RoundToInt32(RunNumber()); }
inline Text ReadTextOperand() {
  Text t;
  RunText(t);
  return t;
}
inline int64_t ReadInt64Operand() { return RoundToInt64(RunNumber()); }
// Squares to pixels: the operand times 32, rounded.
inline int32_t ReadPixelsOperand() { return RoundToInt32(RunNumber() * 32.0); }

}  // namespace tobik
