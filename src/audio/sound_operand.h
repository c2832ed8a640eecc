// A sound operand of an element, run and returned.
#pragma once
#include "audio/sound.h"
#include "engine/value_kind_table.h"

namespace tobik {

inline Sound ReadSound() {
  Sound s;
  RunValue(s);
  return s;
}

}  // namespace tobik
