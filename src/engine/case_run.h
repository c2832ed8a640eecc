// Running a case: the values after the selector until one is equal, then
// the block of its branch. The case executors of every kind share these.
#pragma once
#include <cstdint>

#include "engine/exec_item.h"

namespace tobik {

// Runs the block whose header is at `header`, then leaves the case.
inline void RunCaseBlock(ExecItem* header) {
  CurrentItem = header;
  RunCommand();
  CurrentItem = header + header->jump;
}

// Evaluates values until one equals the selector; returns its branch, or
// the default block that follows the values.
template <class Equal>
inline ExecItem* FindBranch(int32_t values, Equal equal) {
  for (int32_t i = 0; i < values; ++i) {
    ExecItem* first = CurrentItem;
    if (equal()) return first + first->jump;
  }
  return CurrentItem;
}

}  // namespace tobik
