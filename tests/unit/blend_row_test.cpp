// Rows of see-through images drawn over the field, sixteen pixels at a time
// where the processor allows it: every length and start against the rule
// applied pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "field/blend_row.h"
#include "graphics/palette.h"

namespace tobik {
namespace {

TEST(BlendRow, MatchesThePixelRuleForRunsOfEveryKind) {
  BuildPaletteTables();
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    int n = int(random() % 80), start = int(random() % 16);
    std::vector<uint8_t> src(size_t(start + n)), dst(size_t(start + n + 16));
    // Runs of clear, shadow and colour pixels, so that whole groups of
    // sixteen of one kind come up as well as mixed ones.
    for (size_t x = 0; x < src.size();) {
      size_t run = 1 + random() % 20;
      int kind = int(random() % 4);
      for (; run > 0 && x < src.size(); --run, ++x)
        src[x] = kind == 0 ? kTransparentIndex : kind == 1 ? kShadowIndex : uint8_t(2 + random() % 254);
    }
    for (uint8_t& p : dst) p = uint8_t(random());
    std::vector<uint8_t> expected = dst;
    for (int x = 0; x < n; ++x) {
      uint8_t p = src[size_t(start + x)];
      uint8_t& at = expected[size_t(start + x)];
      if (p == kShadowIndex) at = ShadowTable[at];
      else if (p != kTransparentIndex) at = p;
    }
    BlendRow(dst.data() + start, src.data() + start, n);
    ASSERT_EQ(dst, expected) << "round " << round << ", " << n << " pixels from " << start;
  }
}

}  // namespace
}  // namespace tobik
