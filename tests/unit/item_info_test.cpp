#include <gtest/gtest.h>

#include "engine/item_info.h"

namespace tobik {
namespace {

// Builds a tree from flags only: C = has children, N = has next sibling.
std::vector<ProgItem> Tree(const std::vector<const char*>& flags) {
  std::vector<ProgItem> t;
  for (const char* f : flags) {
    ProgItem it;
    for (const char* p = f; *p; ++p) it.flags |= *p == 'C' ? kFlagHasChildren : *p == 'N' ? kFlagHasNext : 0;
    t.push_back(it);
  }
  return t;
}

TEST(ItemInfo, ParentsAndSubtreeSizes) {
  struct Case {
    std::vector<const char*> flags;
    std::vector<int32_t> parents, sizes;
  };
  const Case cases[] = {
      // root(a(b, c), d) and a second root e
      {{"CN", "CN", "N", "", "", ""}, {-1, 0, 1, 1, 0, -1}, {5, 3, 1, 1, 1, 1}},
      // deep chain closing at once
      {{"C", "C", "C", ""}, {-1, 0, 1, 2}, {4, 3, 2, 1}},
      // a promised child that is not there
      {{"N", "C"}, {-1, -1}, {1, 1}},
      // a promised next sibling past the end
      {{"C", "N"}, {-1, 0}, {2, 1}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<ItemInfo> info;
    BuildItemInfo(Tree(c.flags), info);
    ASSERT_EQ(info.size(), c.parents.size());
    for (size_t i = 0; i < info.size(); ++i) {
      EXPECT_EQ(info[i].parent, c.parents[i]) << "record " << i;
      EXPECT_EQ(info[i].subtreeSize, c.sizes[i]) << "record " << i;
    }
  }
}

}  // namespace
}  // namespace tobik
