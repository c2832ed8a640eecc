/*
 * Turns rows of blue, green, red bytes into palette pictures through a RowDither sized to the
 * picture's width. Rows of 16-bit pixels are first unpacked into a scratch row of the same
 * three-byte form, then dithered one by one. Row 0 is the bottom one throughout.
 */
#include "graphics/true_colour.h"

#include <vector>

#include "graphics/expanded_image.h"
#include "graphics/palette.h"

namespace tobik {

void ExpandBgrRow(const uint8_t* bgr, int32_t width, uint8_t* out) {
  const Rgb& clear = StandardPalette[kTransparentIndex];
  const Rgb& shadow = StandardPalette[kShadowIndex];
  for (int32_t x = 0; x < width; ++x, bgr += 3, out += kExpandedBytes) {
    uint8_t b = bgr[0], g = bgr[1], r = bgr[2];
    out[0] = b, out[1] = g, out[2] = r, out[3] = 0, out[4] = 0;
    // Only a match in all three channels counts. The colour bytes then become 0, and byte 3
    // (transparent) or byte 4 (shadow) holds 255 instead.
    if (r == clear.r && g == clear.g && b == clear.b) out[0] = out[1] = out[2] = 0, out[3] = 255;
    else if (r == shadow.r && g == shadow.g && b == shadow.b) out[0] = out[1] = out[2] = 0, out[4] = 255;
  }
}

Picture PictureOfBgrRows(const uint8_t* bottom, ptrdiff_t stride, int32_t width, int32_t height) {
  Picture picture = Picture::New(width, height);
  uint8_t* out = picture.MutablePixels();
  RowDither(width).CollapseBgrRows(bottom, stride, height, out);
  return picture;
}

Picture PictureOf555Rows(const uint8_t* bottom, ptrdiff_t stride, int32_t width, int32_t height) {
  Picture picture = Picture::New(width, height);
  uint8_t* out = picture.MutablePixels();
  std::vector<uint8_t> bgr(size_t(width) * 3);
  RowDither dither(width);
  for (int32_t y = 0; y < height; ++y, out += width) {
    const uint8_t* in = bottom + y * stride;
    for (int32_t x = 0; x < width; ++x) {
      // Low byte first: the bytes 00 7C make 0x7C00, so red is 31, widened to 255, and green and
      // blue are 0.
      uint32_t v = uint32_t(in[2 * x] | in[2 * x + 1] << 8);
      uint8_t* p = &bgr[3 * size_t(x)];
      p[0] = Widen5(v & 31), p[1] = Widen5(v >> 5 & 31), p[2] = Widen5(v >> 10 & 31);
    }
    dither.CollapseBgr(bgr.data(), out);
  }
  return picture;
}

Picture PictureOfBgr(const BgrImage& image) {
  return PictureOfBgrRows(image.bgr.get(), ptrdiff_t(image.width) * 3, image.width, image.height);
}

}  // namespace tobik
