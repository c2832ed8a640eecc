/*
 * Makes pictures from icons and maps, and flips, masks, resizes, brightens and turns existing
 * ones, working mostly on rows of palette indices with one byte per pixel. ResizePicture settles
 * missing and negative sizes and leaves the resampling to ScalePicture, which RotatePicture also
 * uses to enlarge its source and shrink its result when smoothing. Smooth work expands the indices
 * to colour bytes and collapses them to the palette again. Row 0 is the bottom row, which fixes
 * the sense of every turn.
 */
#include "graphics/picture_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "graphics/expanded_image.h"
#include "graphics/palette.h"
#include "graphics/picture_resample.h"

namespace tobik {

namespace {

constexpr double kPi = std::numbers::pi;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }

// A size, limited to +-32768 (NaN counts as missing before it gets here).
int32_t LimitSide(double v) {
  // The clamp comes before the cast because converting a double outside the int32_t range is
  // undefined.
  return int32_t(std::clamp(std::nearbyint(v), double(-kMaxPictureSide), double(kMaxPictureSide)));
}

}  // namespace

Picture PictureFromIcon(const Icon& icon) {
  Picture picture = Picture::New(kIconSide, kIconSide);
  std::memcpy(picture.MutablePixels(), icon.Pixels(), kIconPixels);
  return picture;
}

Picture PictureFromMap(const Map& map) {
  int32_t w = map.Width(), h = map.Height();
  // The product is formed in 64 bits, since 32 times a width above 67108863 no longer fits
  // int32_t.
  Picture picture = Picture::New(int32_t(std::min<int64_t>(int64_t(w) * kIconSide, INT32_MAX)),
                                 int32_t(std::min<int64_t>(int64_t(h) * kIconSide, INT32_MAX)));
  uint8_t* out = picture.MutablePixels();
  size_t stride = size_t(picture.Width());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* icon = map.Square(x, y).icon.Pixels();
      // An icon's rows are contiguous but lie a whole picture row apart here: row r of square (2,
      // 1) starts at (32 + r) * stride + 64.
      for (int32_t r = 0; r < kIconSide; ++r)
        std::memcpy(out + (size_t(y) * kIconSide + size_t(r)) * stride + size_t(x) * kIconSide, icon + r * kIconSide,
                    kIconSide);
    }
  return picture;
}

void MirrorHorizontally(Picture& picture) {
  int32_t w = picture.Width();
  uint8_t* p = picture.MutablePixels();
  for (int32_t y = 0; y < picture.Height(); ++y, p += w) std::reverse(p, p + w);
}

void MirrorVertically(Picture& picture) {
  size_t w = size_t(picture.Width());
  uint8_t* p = picture.MutablePixels();
  // With five rows this swaps 0 with 4 and 1 with 3; the middle row stays, and no rows means no
  // pass.
  for (int32_t top = picture.Height() - 1, bottom = 0; bottom < top; ++bottom, --top)
    std::swap_ranges(p + size_t(bottom) * w, p + size_t(bottom) * w + w, p + size_t(top) * w);
}

Picture MaskPicture(const Picture& picture, const Picture& mask) {
  Picture out = picture;
  uint8_t* p = out.MutablePixels();
  const uint8_t* m = mask.Pixels();
  int32_t w = out.Width(), mw = mask.Width(), mh = mask.Height();
  // The bounds are tested before the mask is read, so a mask smaller than the picture is never
  // indexed outside its pixels.
  for (int32_t y = 0; y < out.Height(); ++y)
    for (int32_t x = 0; x < w; ++x)
      if (y >= mh || x >= mw || m[size_t(y) * size_t(mw) + size_t(x)] == kTransparentIndex)
        p[size_t(y) * size_t(w) + size_t(x)] = kTransparentIndex;
  return out;
}

Picture ScalePicture(const Picture& picture, int32_t width, int32_t height, bool smooth, bool dither) {
  int32_t W = picture.Width(), H = picture.Height();
  // An unchanged size returns the picture as it is, so neither smoothing nor dithering touches it.
  if (width == W && height == H) return picture;
  if (smooth) return CollapseImage(ResampleImage(ExpandPicture(picture), width, height), dither);
  Picture out = Picture::New(width, height);
  uint8_t* o = out.MutablePixels();
  const uint8_t* s = picture.Pixels();
  std::vector<int32_t> columns(static_cast<size_t>(width));
  // The source column for each target column is worked out once and reused for every row. Going
  // from 3 to 5 columns gives 0, 0, 1, 1, 2.
  for (int32_t x = 0; x < width; ++x) columns[size_t(x)] = int32_t(std::min<int64_t>(int64_t(x) * W / width, W - 1));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = s + size_t(std::min<int64_t>(int64_t(y) * H / height, H - 1)) * size_t(W);
    for (int32_t x = 0; x < width; ++x) *o++ = row[columns[size_t(x)]];
  }
  return out;
}

Picture ResizePicture(const Picture& picture, int32_t width, int32_t height, bool smooth, bool dither) {
  bool noWidth = width < -kMaxPictureSide || width > kMaxPictureSide;
  bool noHeight = height < -kMaxPictureSide || height > kMaxPictureSide;
  if (noWidth && noHeight) return Picture();
  int32_t W = picture.Width(), H = picture.Height();
  // The sign carries over to the derived side, so one negative size mirrors both ways: a 100 x 50
  // picture with height -20 and no width becomes -40 x -20.
  if (noWidth) width = LimitSide(double(height) * W / H);
  if (noHeight) height = LimitSide(double(width) * H / W);
  // A derived side can round to 0: a 1000 x 1 picture at width 100 would be 0.1 high, and the
  // result is empty.
  if (width == 0 || height == 0 || picture.PixelCount() == 0) return Picture();
  int32_t w = std::abs(width), h = std::abs(height);
  // Mirroring runs on the smaller of the two pictures.
  bool flipX = width < 0, flipY = height < 0;
  // For each axis the tests before and after scaling exclude each other. Mirroring on both sides
  // of the scaling would cancel out.
  Picture source = picture;
  if (flipX && w > W) MirrorHorizontally(source);
  if (flipY && h > H) MirrorVertically(source);
  Picture out = ScalePicture(source, w, h, smooth, dither);
  if (flipX && w <= W) MirrorHorizontally(out);
  if (flipY && h <= H) MirrorVertically(out);
  return out;
}

Picture BrightenPicture(const Picture& picture, double factor, bool smooth) {
  // A NaN factor passes through std::min, because its comparison with 1000 is false, and is caught
  // by the isnan test below.
  double f = std::min(std::fabs(factor), 1000.0);
  if (picture.PixelCount() == 0 || f == 1 || std::isnan(f)) return picture;
  if (smooth) {
    ExpandedImage image = ExpandPicture(picture);
    // Just the first three bytes of each pixel are scaled. Limiting to 255 before the cast makes
    // bright values saturate instead of wrapping: 200 at factor 1.5 gives 255, not 44.
    uint8_t* p = image.bytes.data();
    for (size_t i = 0; i < image.bytes.size(); i += kExpandedBytes)
      for (int c = 0; c < 3; ++c) p[i + size_t(c)] = uint8_t(std::min(255.0, std::nearbyint(f * p[i + size_t(c)])));
    return CollapseImage(image, true);
  }
  // The colour search runs once per palette index, not once per pixel. Transparent and shadow keep
  // their indices whatever the factor, even 0, and indices from kLogicalColours up turn black.
  uint8_t map[kPaletteSize];
  map[kTransparentIndex] = kTransparentIndex;
  map[kShadowIndex] = kShadowIndex;
  for (int i = 2; i < kPaletteSize; ++i) {
    const Rgb& c = StandardPalette[i];
    auto scaled = [&](uint8_t v) { return uint8_t(std::min(255.0, std::nearbyint(f * v))); };
    map[i] = i < kLogicalColours ? NearestIndexOf(scaled(c.r), scaled(c.g), scaled(c.b)) : kBlackIndex;
  }
  Picture out = picture;
  uint8_t* p = out.MutablePixels();
  for (int64_t i = 0, n = out.PixelCount(); i < n; ++i) p[i] = map[p[i]];
  return out;
}

namespace {

// Quarter turns: the result is H wide and W high.
Picture QuarterTurn(const Picture& picture, bool clockwise) {
  int32_t W = picture.Width(), H = picture.Height();
  Picture out = Picture::New(H, W);
  uint8_t* o = out.MutablePixels();
  const uint8_t* s = picture.Pixels();
  // Row k of the result is a column of the source. For a 3 x 2 source with pixels 0 to 5, the
  // first result row is 3, 0 counter-clockwise and 2, 5 clockwise.
  for (int32_t k = 0; k < W; ++k)
    for (int32_t j = 0; j < H; ++j)
      o[size_t(k) * size_t(H) + size_t(j)] = clockwise ? s[size_t(j) * size_t(W) + size_t(W - 1 - k)]
                                                       : s[size_t(H - 1 - j) * size_t(W) + size_t(k)];
  return out;
}

}  // namespace

Picture RotatePicture(const Picture& picture, double angle, bool smooth, bool dither) {
  if (picture.PixelCount() == 0 || !std::isfinite(angle)) return picture;
  // Raised by 128 turns at a time; far below zero, the same by fmod.
  if (angle < -1e6) angle = std::fmod(angle, 2 * kPi) + 2 * kPi;
  while (angle < 0) angle += 256 * kPi;
  double m = std::fmod(angle, 2 * kPi);
  // The tolerances let rounded angles take the exact paths: 1.5708 differs from a quarter turn by
  // about 0.000004.
  if (m < 0.0001) return picture;
  if (std::fabs(m - kPi / 2) < 0.0001) return QuarterTurn(picture, false);
  // Reversing the whole run of pixels reverses both the rows and the order within them, which is a
  // half turn.
  if (std::fabs(m - kPi) < 0.0001) {
    Picture out = picture;
    uint8_t* p = out.MutablePixels();
    std::reverse(p, p + out.PixelCount());
    return out;
  }
  if (std::fabs(m - 3 * kPi / 2) < 0.0001) return QuarterTurn(picture, true);
  Picture source = picture;
  // Smoothing turns a source doubled by nearest pixels and halves the result at the end, so
  // neighbouring samples blend.
  if (smooth) source = ScalePicture(picture, int32_t(std::min<int64_t>(2 * int64_t(picture.Width()), kMaxPictureSide)),
                                    int32_t(std::min<int64_t>(2 * int64_t(picture.Height()), kMaxPictureSide)), false,
                                    false);
  int32_t W = source.Width(), H = source.Height();
  // With the diagonal rho at angle phi, the cases below give the turned bounding box, W|cos m| +
  // H|sin m| by W|sin m| + H|cos m|, with signs chosen per quadrant. Adding 0.4 rounds up
  // fractions above 0.1. For 40 x 20 at 30 degrees, 45.04 and 37.72 give 45 x 38.
  double phi = std::atan2(double(H), double(W));
  double rho = std::sqrt(double(W) * W + double(H) * H);
  int q = int(std::floor(m / (kPi / 2)));
  double fw, fh;
  switch (q) {
    case 0: fw = rho * std::cos(m - phi) + 0.4, fh = rho * std::sin(m + phi) + 0.4; break;
    case 1: fw = 0.4 - rho * std::cos(m + phi), fh = rho * std::sin(m - phi) + 0.4; break;
    case 2: fw = 0.4 - rho * std::cos(m - phi), fh = 0.4 - rho * std::sin(m + phi); break;
    default: fw = rho * std::cos(m + phi) + 0.4, fh = 0.4 - rho * std::sin(m - phi); break;
  }
  int32_t w = std::clamp(Nearest(std::clamp(fw, -1e9, 1e9)), 1, kMaxPictureSide);
  int32_t h = std::clamp(Nearest(std::clamp(fh, -1e9, 1e9)), 1, kMaxPictureSide);
  Picture out = Picture::New(w, h);
  uint8_t* o = out.MutablePixels();
  const uint8_t* s = source.Pixels();
  int32_t cx = w / 2, cy = h / 2, sx = W / 2, sy = H / 2;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Each target pixel is turned back by m about the centre to find its source pixel, so the
      // result has no holes. At 30 degrees, offset (10, 0) reads source offset (9, -5). Positions
      // outside the source become transparent.
      double dx = x - cx, dy = y - cy;
      double theta = std::atan2(dy, dx) - m;
      double r = std::sqrt(dx * dx + dy * dy);
      int64_t px = std::llrint(r * std::cos(theta)) + sx, py = std::llrint(r * std::sin(theta)) + sy;
      *o++ = px >= 0 && py >= 0 && px < W && py < H ? s[size_t(py) * size_t(W) + size_t(px)] : kTransparentIndex;
    }
  // Halving rounds up, so a side of 1 stays 1 and ScalePicture gets sizes of at least 1.
  if (smooth) return ScalePicture(out, (w + 1) / 2, (h + 1) / 2, true, dither);
  return out;
}

}  // namespace tobik
