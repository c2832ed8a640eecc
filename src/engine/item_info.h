// Per-record working table of the three element trees.
#pragma once
#include <cstdint>
#include <vector>

#include "program/prog_item.h"

namespace tobik {

struct ItemInfo {
  int32_t parent = -1;
  int32_t subtreeSize = 1;
  int32_t dataIndex = -1;
  int32_t list = -1;
  int32_t localSlot = -1;
  int32_t listOrdinal = -1;
  int32_t codeStart = -1;
};

// Parent, subtree size and data index in one forward pass. Trees whose
// flags promise more records than there are are closed at the end.
void BuildItemInfo(const std::vector<ProgItem>& tree, std::vector<ItemInfo>& info);

}  // namespace tobik
