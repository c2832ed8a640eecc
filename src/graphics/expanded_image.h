// Pictures with five bytes per pixel (blue, green, red, transparency,
// shadow), what smooth operations and foreign true-colour images work on,
// and the way back to palette indices, plain or with error diffusion.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/default_init.h"

#include "graphics/picture.h"

namespace tobik {

constexpr int kExpandedBytes = 5;

struct ExpandedImage {
  int32_t width = 0, height = 0;
  UninitializedVector<uint8_t> bytes;  // width * height * 5, rows bottom first
};

// Index 0 becomes (0, 0, 0, 255, 0), 1 (0, 0, 0, 0, 255), every other its
// palette colour with transparency and shadow 0.
void ExpandIndices(const uint8_t* indices, int64_t count, uint8_t* out);
ExpandedImage ExpandPicture(const Picture& picture);

// Pixel by pixel in storage order: transparency above 128 gives 0, else
// transparency plus shadow above 128 gives 1, else the nearest colour;
// with `dither` the colour errors diffuse to the right and to the next row.
void CollapsePixels(const uint8_t* expanded, int32_t width, int32_t height, bool dither, uint8_t* out);
Picture CollapseImage(const ExpandedImage& image, bool dither);

// The same collapse with diffusion, one storage row at a time, for images
// made a row at a time (foreign files) that need no whole expanded copy.
// Tests switch this off to check the vector path against the plain one.
extern bool DitherMayUseAvx2;

class RowDither {
 public:
  explicit RowDither(int32_t width);
  void Collapse(const uint8_t* expandedRow, uint8_t* out);
  // The same of a row of blue, green, red pixels, the transparent and the
  // shadow colour exactly taken as transparency and shadow: what expanding
  // the row first would give, in one pass.
  void CollapseBgr(const uint8_t* bgrRow, uint8_t* out);
  // CollapseBgr of `rows` rows in turn, row y at bottom + y * stride, its
  // pixels to out + y * width; faster, the same result.
  void CollapseBgrRows(const uint8_t* bottom, ptrdiff_t stride, int32_t rows, uint8_t* out);

 private:
  int32_t width_;
  // Per column the error (blue, green, red) of the pixel last converted in
  // it; the columns beside the first and the last stay zero.
  std::vector<int32_t> errors_;
};

}  // namespace tobik
