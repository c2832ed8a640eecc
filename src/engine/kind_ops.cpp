/*
 * Keeps one shared row per kind, indexed by its number.
 */
#include "engine/kind_ops.h"

namespace tobik {

KindOps& KindOpsOf(Kind kind) {
  static KindOps rows[kKindCount];
  return rows[int(kind)];
}

}  // namespace tobik
