// Operand readers and row shorthands shared by the 3D element tables.
#pragma once
#include <cmath>
#include <cstdint>

#include "d3/objects.h"
#include "engine/element_registry.h"
#include "engine/operands.h"

namespace tobik {

// Into 0..2 pi, snapped to a whole half degree when within 0.01 degree of
// one, so that angles written in degrees land exactly.
inline double NormaliseAngle(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 2 * M_PI);
  if (a < 0) a += 2 * M_PI;
  double halfDegrees = a * (360 / M_PI);
  double whole = std::nearbyint(halfDegrees);
  if (std::fabs(halfDegrees - whole) < 0.02) a = whole * (M_PI / 360);
  if (a >= 2 * M_PI) a -= 2 * M_PI;
  return a;
}
inline double ReadAngleOperand() { return NormaliseAngle(RunNumber()); }

// A colour number operand: negative values are 0 where a colour is
// required; above 24 bits the low 24 bits count.
inline int32_t ColourOf(double v) {
  int32_t c = RoundToInt32(v);
  return c < 0 ? c : c & 0xFFFFFF;
}
inline int32_t ReadColourOperand() { return ColourOf(RunNumber()); }

constexpr Operand kNumberOperand[] = {{Kind::Number}};
constexpr Operand kLogicalOperand3d[] = {{Kind::Logical}};
constexpr Operand kPictureOperand[] = {{Kind::Picture}};
constexpr Operand kTextOperand3d[] = {{Kind::Text}};

}  // namespace tobik
