// Foreign true-colour pixels to palette pictures: the transparent and the
// shadow colour exactly become indices 0 and 1, every other colour is
// diffused to its nearest palette entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/memory.h"
#include "graphics/picture.h"

namespace tobik {

// A decoded image of 3 bytes per pixel (blue, green, red), rows bottom
// first without gaps.
struct BgrImage {
  struct Free {
    void operator()(uint8_t* p) const { MemFree(p); }
  };
  int32_t width = 0, height = 0;
  std::unique_ptr<uint8_t[], Free> bgr;
};

// One row of blue, green, red pixels as expanded pixels (5 bytes each).
void ExpandBgrRow(const uint8_t* bgr, int32_t width, uint8_t* expanded);

// A picture of `height` rows of BGR pixels; storage row y (bottom first)
// starts at bottom + y * stride, so a negative stride reads rows stored
// top first.
Picture PictureOfBgrRows(const uint8_t* bottom, ptrdiff_t stride, int32_t width, int32_t height);
Picture PictureOfBgr(const BgrImage& image);
// The same of 16-bit pixels, 5 bits each of red, green and blue from the
// high bits down (the top bit unused).
Picture PictureOf555Rows(const uint8_t* bottom, ptrdiff_t stride, int32_t width, int32_t height);

// A 5-bit channel widened to 8 bits: (c * 8) + (c div 4).
inline uint8_t Widen5(uint32_t c) { return uint8_t(c << 3 | c >> 2); }

}  // namespace tobik
