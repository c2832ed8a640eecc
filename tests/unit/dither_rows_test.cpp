// Error diffusion of true-colour rows: the vector path, the plain path and
// the rule written out here give the same pictures, whatever the sizes,
// gaps between rows and special colours. The vector path takes sixteen
// rows, then eight, then the rest row by row: the heights have each mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/expanded_image.h"
#include "graphics/palette.h"
#include "graphics/true_colour.h"

namespace tobik {
namespace {

// Storage order, a column's error the last one stored in it, a special
// colour exactly giving 0 or 1 and a zero error.
std::vector<uint8_t> RuleDither(const std::vector<uint8_t>& bgr, ptrdiff_t stride, int w, int h) {
  std::vector<uint8_t> out(size_t(w) * h);
  std::vector<int> e(size_t(w + 2) * 3, 0);
  const Rgb& clear = StandardPalette[kTransparentIndex];
  const Rgb& shadow = StandardPalette[kShadowIndex];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &bgr[size_t(y * stride + 3 * x)];
      int* col = &e[size_t(x + 1) * 3];
      bool isClear = p[0] == clear.b && p[1] == clear.g && p[2] == clear.r;
      bool isShadow = p[0] == shadow.b && p[1] == shadow.g && p[2] == shadow.r;
      if (isClear || isShadow) {
        out[size_t(y * w + x)] = isClear ? 0 : 1;
        col[0] = col[1] = col[2] = 0;
        continue;
      }
      int v[3];
      for (int c = 0; c < 3; ++c) v[c] = std::clamp(p[c] - 5 * (col[c - 3] + col[c] + col[c + 3]) / 8, 0, 255);
      uint8_t index = NearestIndexOf(uint8_t(v[2]), uint8_t(v[1]), uint8_t(v[0]));
      const Rgb& chosen = StandardPalette[index];
      col[0] = chosen.b - v[0], col[1] = chosen.g - v[1], col[2] = chosen.r - v[2];
      out[size_t(y * w + x)] = index;
    }
  return out;
}

TEST(DitherRows, VectorAndPlainPathsFollowTheRule) {
  BuildPaletteTables();
  const Rgb& clear = StandardPalette[kTransparentIndex];
  const Rgb& shadow = StandardPalette[kShadowIndex];
  uint32_t seed = 3;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  const int sizes[][2] = {{1, 1}, {1, 20}, {2, 9}, {3, 17}, {13, 8}, {14, 9}, {15, 16}, {16, 17},
                          {17, 33}, {40, 7}, {101, 25}, {255, 18}, {5, 24}, {31, 32}, {9, 40}, {66, 57}};
  for (auto [w, h] : sizes)
    for (int gap : {0, 1, 5}) {
      ptrdiff_t stride = ptrdiff_t(w) * 3 + gap;
      std::vector<uint8_t> bgr(size_t(stride) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t* p = &bgr[size_t(y * stride + 3 * x)];
          uint32_t kind = next() % 16;
          if (kind == 0) p[0] = clear.b, p[1] = clear.g, p[2] = clear.r;
          else if (kind == 1) p[0] = shadow.b, p[1] = shadow.g, p[2] = shadow.r;
          else if (kind < 8) p[0] = uint8_t(next()), p[1] = uint8_t(next()), p[2] = uint8_t(next());
          else p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(255 - x * 3), p[2] = uint8_t(kind < 12 ? 0 : 255);
        }
      std::vector<uint8_t> want = RuleDither(bgr, stride, w, h);
      for (bool avx2 : {true, false}) {
        DitherMayUseAvx2 = avx2;
        Picture got = PictureOfBgrRows(bgr.data(), stride, w, h);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.Pixels()))
            << w << " x " << h << " gap " << gap << (avx2 ? " avx2" : " plain");
      }
      DitherMayUseAvx2 = true;
    }
}

}  // namespace
}  // namespace tobik
