/*
 * Walks the records once, keeping the open ancestors on a stack and, per depth, whether the latest
 * record there has a next sibling. A subtree's size is known only when its last descendant is
 * reached.
 */
#include "engine/item_info.h"

#include <cstddef>

using std::size_t;

namespace tobik {

void BuildItemInfo(const std::vector<ProgItem>& tree, std::vector<ItemInfo>& info) {
  int32_t n = int32_t(tree.size());
  info.assign(size_t(n), ItemInfo());
  std::vector<int32_t> stack;
  std::vector<uint8_t> hasNext(1, 0);
  size_t depth = 0;
  for (int32_t i = 0; i < n; ++i) {
    const ProgItem& item = tree[size_t(i)];
    ItemInfo& in = info[size_t(i)];
    in.parent = stack.empty() ? -1 : stack.back();
    in.dataIndex = item.dataIndex;
    hasNext[depth] = item.HasNext();
    if (item.HasChildren()) {
      stack.push_back(i);
      ++depth;
      if (hasNext.size() <= depth) hasNext.push_back(0);
      hasNext[depth] = 1;  // until the first child says otherwise
    } else {
      // A leaf that ends its level closes its parent, and further ancestors while they too are
      // last. Parent 0 with leaves 1 and 2 closes at i = 2 with size 3.
      while (!hasNext[depth] && depth > 0) {
        int32_t a = stack.back();
        stack.pop_back();
        info[size_t(a)].subtreeSize = i - a + 1;
        --depth;
      }
    }
  }
  while (!stack.empty()) {
    int32_t a = stack.back();
    stack.pop_back();
    info[size_t(a)].subtreeSize = n - a;
  }
}

}  // namespace tobik
