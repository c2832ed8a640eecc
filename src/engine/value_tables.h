// The value tables: global variables at fixed indexes, the locals of
// running calls at the end (addressed from the end by their slot).
#pragma once
#include <cstdint>

#include "base/mem_array.h"
#include "engine/text.h"

namespace tobik {

// The state of one list.
struct ListRecord {
  int32_t index = 0;      // always within 0 .. size - 1
  int32_t size = 1;       // 1 .. 1048576
  int32_t increment = 0;  // added after every access of an element
};

constexpr int32_t kMaxListSize = 1048576;

struct ValueTables {
  MemArray<double, 512> numbers;
  MemArray<uint8_t, 4096> logicals;
  MemArray<Text, 1024> texts;
  MemArray<ListRecord, 256> lists;
};
extern ValueTables Values;

// Wraps a list index into 0 .. size - 1.
inline int32_t WrapListIndex(int64_t i, int32_t size) {
  int64_t r = i % size;
  return int32_t(r < 0 ? r + size : r);
}

// The current index of a list; afterwards the index moves on by the
// auto-increment.
inline int32_t UseListIndex(ListRecord& r) {
  int32_t i = r.index;
  if (r.increment) r.index = WrapListIndex(int64_t(i) + r.increment, r.size);
  return i;
}

}  // namespace tobik
