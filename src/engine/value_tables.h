// The value tables: global variables at fixed indexes, the locals of
// running calls at the end.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/text.h"

namespace tobik {

struct ValueTables {
  std::vector<double> numbers;
  std::vector<uint8_t> logicals;
  std::vector<Text> texts;
};
extern ValueTables Values;

}  // namespace tobik
