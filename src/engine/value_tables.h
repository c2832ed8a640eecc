// The value tables: global variables at fixed indexes, the locals of
// running calls at the end.
#pragma once
#include <cstdint>

#include "engine/text.h"
#include "host/mem_array.h"

namespace tobik {

struct ValueTables {
  MemArray<double, 512> numbers;
  MemArray<uint8_t, 4096> logicals;
  MemArray<Text, 1024> texts;
};
extern ValueTables Values;

}  // namespace tobik
