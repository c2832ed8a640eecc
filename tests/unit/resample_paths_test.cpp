// Smooth resizing gives the same bytes with and without the vector paths:
// random pixels (partly transparent and shadowed too), sizes that leave
// tails after the vector blocks, shrinking strong enough for many taps,
// and pictures without shadow, whose shadow sums are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/expanded_image.h"
#include "graphics/picture_resample.h"

namespace tobik {
namespace {

TEST(ResamplePaths, VectorAndPlainPathsGiveTheSameBytes) {
  uint32_t seed = 9;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  struct Case {
    int w, h, tw, th;
  };
  const Case cases[] = {{64, 48, 128, 96}, {128, 96, 64, 48}, {37, 29, 75, 13}, {300, 200, 17, 11},
                        {5, 90, 3, 250}, {1, 1, 33, 7},    {257, 3, 256, 4}, {90, 300, 91, 20}};
  for (bool shadows : {true, false})
    for (const Case& c : cases) {
    ExpandedImage image;
    image.width = c.w, image.height = c.h;
    image.bytes.resize(size_t(c.w) * c.h * kExpandedBytes);
    for (size_t i = 0; i < image.bytes.size(); i += kExpandedBytes) {
      uint32_t kind = next() % 8;
      for (int b = 0; b < 3; ++b) image.bytes[i + b] = uint8_t(kind < 5 ? next() : (i / 5) % 251);
      image.bytes[i + 3] = uint8_t(kind == 5 ? 255 : kind == 6 ? next() : 0);
      image.bytes[i + 4] = uint8_t(kind == 7 && shadows ? 255 : 0);
    }
    ResampleMayUseAvx2 = true;
    ExpandedImage fast = ResampleImage(image, c.tw, c.th);
    ResampleMayUseAvx2 = false;
    ExpandedImage plain = ResampleImage(image, c.tw, c.th);
    ResampleMayUseAvx2 = true;
    ASSERT_EQ(fast.bytes.size(), plain.bytes.size());
    EXPECT_TRUE(std::equal(fast.bytes.begin(), fast.bytes.end(), plain.bytes.begin()))
        << c.w << " x " << c.h << " to " << c.tw << " x " << c.th << (shadows ? "" : " without shadow");
  }
}

}  // namespace
}  // namespace tobik
