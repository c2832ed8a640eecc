/*
 * Turns palette indices into five-byte pixels by table lookup and turns such pixels back into
 * indices, special pixels first and the rest through the nearest colour table. Without dithering
 * each pixel stands alone. With it, one RowDither carries its error row from each row to the next,
 * so an image needs a fresh one and its rows in storage order.
 */
#include "graphics/expanded_image.h"

#include <algorithm>
#include <cstring>

#include "graphics/palette.h"

namespace tobik {

namespace {

struct ExpandTable {
  uint8_t entry[kPaletteSize][kExpandedBytes];
  uint64_t wide[kPaletteSize];  // the same in the low five bytes of a word
};

// Filled on the first call and then kept, so a later change to StandardPalette would not show
// here.
const ExpandTable& Expansions() {
  static ExpandTable table = [] {
    ExpandTable t;
    for (int i = 0; i < kPaletteSize; ++i) {
      const Rgb& c = StandardPalette[i];
      uint8_t* e = t.entry[i];
      e[0] = c.b, e[1] = c.g, e[2] = c.r, e[3] = 0, e[4] = 0;
    }
    static constexpr uint8_t kTransparent[kExpandedBytes] = {0, 0, 0, 255, 0};
    static constexpr uint8_t kShadow[kExpandedBytes] = {0, 0, 0, 0, 255};
    std::memcpy(t.entry[kTransparentIndex], kTransparent, kExpandedBytes);
    std::memcpy(t.entry[kShadowIndex], kShadow, kExpandedBytes);
    for (int i = 0; i < kPaletteSize; ++i) {
      // Cleared first because the copy sets five of the eight bytes; the other three stay 0.
      t.wide[i] = 0;
      std::memcpy(&t.wide[i], t.entry[i], kExpandedBytes);
    }
    return t;
  }();
  return table;
}

// The special indices a pixel's transparency and shadow make, or -1.
inline int SpecialIndex(const uint8_t* p) {
  // The sum below is taken as int and cannot wrap: transparency 100 with shadow 60 gives 160,
  // hence shadow. Exactly 128 is not enough for either.
  if (p[3] > 128) return kTransparentIndex;
  if (p[3] + p[4] > 128) return kShadowIndex;
  return -1;
}

}  // namespace

void ExpandIndices(const uint8_t* indices, int64_t count, uint8_t* out) {
  const ExpandTable& t = Expansions();
  int64_t i = 0;
  // A word a pixel: its three extra bytes land where the next pixel goes.
  for (; i + 1 < count; ++i, out += kExpandedBytes) std::memcpy(out, &t.wide[indices[i]], sizeof(uint64_t));
  // The last pixel writes just its five bytes; a whole word would run three bytes past the end of
  // out.
  for (; i < count; ++i, out += kExpandedBytes) std::memcpy(out, t.entry[indices[i]], kExpandedBytes);
}

ExpandedImage ExpandPicture(const Picture& picture) {
  ExpandedImage image;
  image.width = picture.Width();
  image.height = picture.Height();
  image.bytes.resize(size_t(picture.PixelCount()) * kExpandedBytes);
  ExpandIndices(picture.Pixels(), picture.PixelCount(), image.bytes.data());
  return image;
}

void CollapsePixels(const uint8_t* expanded, int32_t width, int32_t height, bool dither, uint8_t* out) {
  const uint8_t* nearest = NearestColours();
  if (!dither) {
    for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i, expanded += kExpandedBytes) {
      int special = SpecialIndex(expanded);
      out[i] = special >= 0 ? uint8_t(special) : nearest[NearestColourCell(expanded[2], expanded[1], expanded[0])];
    }
    return;
  }
  RowDither rows(width);
  for (int32_t y = 0; y < height; ++y, expanded += int64_t(width) * kExpandedBytes, out += width)
    rows.Collapse(expanded, out);
}

RowDither::RowDither(int32_t width) : width_(width), errors_(size_t(width + 2) * 3, 0) {}

void RowDither::Collapse(const uint8_t* expanded, uint8_t* out) {
  const uint8_t* nearest = NearestColours();
  int32_t* e = errors_.data() + 3;  // column x at e + 3 x
  for (int32_t x = 0; x < width_; ++x, expanded += kExpandedBytes, ++out, e += 3) {
    int special = SpecialIndex(expanded);
    if (special >= 0) {
      *out = uint8_t(special);
      // A special pixel passes no error on, neither to its right neighbour nor to the next row.
      e[0] = e[1] = e[2] = 0;
      continue;
    }
    uint8_t v[3];
    for (int c = 0; c < 3; ++c) {
      // e[c - 3] already holds this row's left pixel, while e[c] and e[c + 3] still hold the row
      // before, as e is overwritten from left to right. Errors 8, 4 and 4 sum to 16, 5 * 16 / 8 is
      // 10, and a channel of 100 becomes 90. The division rounds toward zero.
      int32_t adjusted = expanded[c] - 5 * (e[c - 3] + e[c] + e[c + 3]) / 8;
      v[c] = uint8_t(std::clamp(adjusted, 0, 255));
    }
    uint8_t index = nearest[NearestColourCell(v[2], v[1], v[0])];
    const Rgb& chosen = StandardPalette[index];
    // Chosen minus wanted, hence the subtraction above. It is measured from the clamped value, so
    // what clamping cut off is not diffused.
    e[0] = chosen.b - v[0], e[1] = chosen.g - v[1], e[2] = chosen.r - v[2];
    *out = index;
  }
}

void RowDither::CollapseBgr(const uint8_t* bgr, uint8_t* out) {
  const uint8_t* nearest = NearestColours();
  const Rgb& clear = StandardPalette[kTransparentIndex];
  const Rgb& shadow = StandardPalette[kShadowIndex];
  int32_t* e = errors_.data() + 3;
  for (int32_t x = 0; x < width_; ++x, bgr += 3, ++out, e += 3) {
    uint8_t b = bgr[0], g = bgr[1], r = bgr[2];
    // Once either colour matches in full, red alone decides between the two indices.
    if ((r == clear.r && g == clear.g && b == clear.b) || (r == shadow.r && g == shadow.g && b == shadow.b)) {
      *out = r == clear.r ? kTransparentIndex : kShadowIndex;
      e[0] = e[1] = e[2] = 0;
      continue;
    }
    // The same arithmetic as in Collapse, one channel a line. CollapseBgrRows mixes this with its
    // vector path on the same errors_, so rounding and clamping must stay equal in both.
    int32_t vb = std::clamp(b - 5 * (e[-3] + e[0] + e[3]) / 8, 0, 255);
    int32_t vg = std::clamp(g - 5 * (e[-2] + e[1] + e[4]) / 8, 0, 255);
    int32_t vr = std::clamp(r - 5 * (e[-1] + e[2] + e[5]) / 8, 0, 255);
    uint8_t index = nearest[NearestColourCell(uint8_t(vr), uint8_t(vg), uint8_t(vb))];
    const Rgb& chosen = StandardPalette[index];
    e[0] = chosen.b - vb, e[1] = chosen.g - vg, e[2] = chosen.r - vr;
    *out = index;
  }
}

Picture CollapseImage(const ExpandedImage& image, bool dither) {
  Picture picture = Picture::New(image.width, image.height);
  CollapsePixels(image.bytes.data(), image.width, image.height, dither, picture.MutablePixels());
  return picture;
}

}  // namespace tobik
