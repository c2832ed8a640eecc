/*
 * Checks resizing and picture storage against results worked out independently. Resizing is
 * compared byte for byte with a slow reference in doubles that runs the same passes in the same
 * order. The other tests follow picture handles: a compressed record is unpacked on first access
 * and both handles then see the same pixels, while a write through one handle detaches it from the
 * other. The fixture builds the palette tables once for the whole suite, before any pixels are
 * expanded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/expanded_image.h"
#include "graphics/image_codec.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "graphics/picture_resample.h"
#include "graphics/picture_transforms.h"

namespace tobik {
namespace {

class Pictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildPaletteTables(); }
};

// The resampling rule written out as plainly as it reads, one pass.
std::vector<uint8_t> ReferencePass(const std::vector<uint8_t>& in, int w, int h, int n, bool horizontal) {
  int length = horizontal ? w : h;
  // Shrinking widens the kernel by e so that no source pixel is skipped; enlarging keeps e at 1.
  // From 101 to 40, s is about 0.396, e 2.525 and support 5.05, so about eleven source pixels feed
  // one output pixel.
  double s = double(n) / length, e = s < 1 ? 1 / s : 1, support = 2 * e + 0.0000001;
  auto kernel = [](double t) {
    t = std::fabs(t);
    // The two cubic pieces meet at t = 1, where both give 1/18, and the second falls back to 0 at
    // t = 2. It dips below zero on the way, so a sum can leave 0 to 255 and is clamped at the end.
    if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0 / 3) / 6;
    if (t < 2) return (-7.0 / 3 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3) / 6;
    return 0.0;
  };
  int ow = horizontal ? n : w, oh = horizontal ? h : n;
  std::vector<uint8_t> out(size_t(ow) * oh * 5);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      int i = horizontal ? x : y;
      double c = i / s;
      long lo = std::max(0L, std::lrint(c - support)), hi = std::min(long(length - 1), std::lrint(c + support));
      std::vector<double> weights;
      double total = 0;
      for (long k = lo; k <= hi; ++k) weights.push_back(kernel((k - c) / e) / e), total += weights.back();
      // At the borders part of the kernel is cut off; dividing by the total keeps a flat area flat
      // there.
      if (total != 0 && total != 1)
        for (double& wk : weights) wk /= total;
      double sum[5] = {0, 0, 0, 0, 0};
      for (long k = lo; k <= hi; ++k) {
        const uint8_t* p = &in[(horizontal ? size_t(y) * w + k : size_t(k) * w + x) * 5];
        for (int b = 0; b < 5; ++b) sum[b] += weights[size_t(k - lo)] * p[b];
      }
      double p = sum[3] + sum[4];
      // Colours are brightened to make up for the share held by bytes 3 and 4: p = 127.5 gives a
      // factor of about 1.414. From 254 up the factor stays 1, which keeps the divisor away from
      // zero.
      double lift = p > 0.0001 && p < 254 ? std::sqrt(1 / (1 - p / 255)) : 1;
      for (int b = 0; b < 5; ++b)
        out[(size_t(y) * ow + x) * 5 + b] = uint8_t(std::clamp(std::nearbyint(b < 3 ? sum[b] * lift : sum[b]), 0.0, 255.0));
    }
  return out;
}

TEST_F(Pictures, ResamplingMatchesTheRuleAtEverySize) {
  std::mt19937 random(7);
  const int w = 101, h = 67;
  std::vector<uint8_t> indices(w * h);
  for (auto& i : indices) i = uint8_t(random() % 8 == 0 ? random() % 2 : 2 + random() % 222);
  ExpandedImage image;
  image.width = w, image.height = h;
  image.bytes.resize(size_t(w) * h * 5);
  ExpandIndices(indices.data(), w * h, image.bytes.data());
  std::vector<uint8_t> source(image.bytes.begin(), image.bytes.end());
  const int sizes[][2] = {{203, 150}, {40, 20}, {101, 33}, {17, 67}, {1, 1}, {333, 7}};
  for (auto [tw, th] : sizes) {
    std::vector<uint8_t> want = source;
    int cw = w, ch = h;
    auto vertical = [&] {
      want = ReferencePass(want, cw, ch, th, false);
      ch = th;
    };
    // Each pass rounds to bytes, so the order changes the result: height goes first when it
    // shrinks, last when it grows. After this call ch equals th, so the later check cannot run it
    // twice.
    if (th < ch) vertical();
    if (tw != cw) {
      want = ReferencePass(want, cw, ch, tw, true);
      cw = tw;
    }
    if (th != ch) vertical();
    ExpandedImage got = ResampleImage(image, tw, th);
    ASSERT_EQ(got.width, tw);
    ASSERT_EQ(got.height, th);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.bytes.begin())) << tw << " x " << th;
  }
}

TEST_F(Pictures, StoredPictureDecompressesOnceWithItsOwnRowLength) {
  const int w = 7, h = 5;
  std::vector<uint8_t> pixels(w * h);
  for (int i = 0; i < w * h; ++i) pixels[size_t(i)] = uint8_t(2 + (i * 5) % 9);
  std::vector<uint8_t> record(12 + CompressedImageBound(w * h));
  size_t n = CompressImage(record.data() + 12, pixels.data(), w * h, w);
  record.resize(12 + n);
  const uint32_t header[3] = {w, h, uint32_t(n)};
  std::memcpy(record.data(), header, 12);
  Picture table = Picture::FromRecord(record.data());
  Picture holder = table;
  EXPECT_EQ(table.Shared()->state, kPictureCompressed);
  const uint8_t* first = holder.Pixels();
  EXPECT_EQ(table.Shared()->refCount, 2);
  EXPECT_EQ(table.Pixels(), first);
  EXPECT_EQ(std::vector<uint8_t>(first, first + w * h), pixels);
  // A record without a size is the empty picture.
  const uint32_t none[3] = {0, 0, 0};
  EXPECT_TRUE(Picture::FromRecord(reinterpret_cast<const uint8_t*>(none)).IsEmpty());
}

TEST_F(Pictures, WritingGivesARecordOfItsOwnAndForgetsTheClass) {
  Picture a = Picture::New(3, 2);
  std::memset(a.MutablePixels(), 5, 6);
  a.Shared()->state = kPictureOpaque;
  Picture b = a;
  b.MutablePixels()[0] = 0;
  EXPECT_NE(a.Record(), b.Record());
  EXPECT_EQ(a.Pixels()[0], 5);
  // The written 0 could make the copied class untrue, so the detached record starts unclassified.
  EXPECT_EQ(b.Shared()->state, kPictureUnclassified);
  // A picture from an icon shares nothing with it.
  Icon icon = Icon::New();
  std::memset(icon.MutablePixels(), 9, kIconPixels);
  Picture p = PictureFromIcon(icon);
  p.MutablePixels()[0] = 3;
  icon.MutablePixels()[1] = 4;
  EXPECT_EQ(icon.Pixels()[0], 9);
  EXPECT_EQ(p.Pixels()[1], 9);
}

}  // namespace
}  // namespace tobik
