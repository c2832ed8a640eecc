#include <algorithm>

#include "base/byte_order.h"
#include "graphics/bitmap_files.h"
#include "graphics/palette.h"

namespace tobik {

namespace {

// How many pixels from `p` on (at most `limit`) repeat the first.
int32_t RunLength(const uint8_t* p, int32_t limit) {
  int32_t n = 1;
  while (n < limit && p[n] == p[0]) ++n;
  return n;
}

// Repeats of three or more are encoded runs; anything shorter joins an
// absolute run, which takes three pixels at least (shorter ones would be
// escape codes) and is padded to a whole word.
constexpr int32_t kShortestRun = 3;
constexpr int32_t kLongestRun = 255;

void EncodeRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out) {
  int32_t x = 0;
  while (x < width) {
    int32_t run = RunLength(row + x, std::min(width - x, kLongestRun));
    if (run >= kShortestRun) {
      out.push_back(uint8_t(run));
      out.push_back(row[x]);
      x += run;
      continue;
    }
    int32_t start = x;
    while (x < width && x - start < kLongestRun) {
      int32_t next = RunLength(row + x, std::min(width - x, kLongestRun));
      if (next >= kShortestRun) break;
      x += std::min(next, kLongestRun - (x - start));
    }
    int32_t n = x - start;
    if (n >= kShortestRun) {
      out.push_back(0);
      out.push_back(uint8_t(n));
      out.insert(out.end(), row + start, row + x);
      if (n % 2) out.push_back(0);
    } else {
      // One or two pixels, not a run of three: as runs of their own.
      for (int32_t i = start; i < x;) {
        int32_t same = RunLength(row + i, x - i);
        out.push_back(uint8_t(same));
        out.push_back(row[i]);
        i += same;
      }
    }
  }
}

}  // namespace

void EncodeRle8(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out) {
  for (int32_t y = 0; y < height; ++y) {
    EncodeRow(pixels + size_t(y) * size_t(width), width, out);
    out.push_back(0);  // end of line
    out.push_back(0);
  }
  out.push_back(0);  // end of bitmap
  out.push_back(1);
}

std::vector<uint8_t> BitmapFileOf(const Picture& picture) {
  std::vector<uint8_t> runs;
  EncodeRle8(picture.Pixels(), picture.Width(), picture.Height(), runs);
  std::vector<uint8_t> f;
  f.reserve(kWrittenPixelOffset + runs.size());
  f.push_back('B');
  f.push_back('M');
  PutLe32(f, uint32_t(kWrittenPixelOffset + runs.size()));
  PutLe32(f, 0);
  PutLe32(f, kWrittenPixelOffset);
  PutLe32(f, kBitmapInfoHeaderSize);
  PutLe32(f, uint32_t(picture.Width()));
  PutLe32(f, uint32_t(picture.Height()));
  PutLe16(f, 1);  // planes
  PutLe16(f, 8);  // bits
  PutLe32(f, 1);  // RLE8
  PutLe32(f, uint32_t(runs.size()));
  PutLe32(f, kWrittenPixelsPerMetre);
  PutLe32(f, kWrittenPixelsPerMetre);
  PutLe32(f, kLogicalColours);
  PutLe32(f, kLogicalColours);
  for (int i = 0; i < kLogicalColours; ++i) {
    const Rgb& c = StandardPalette[i];
    f.insert(f.end(), {c.b, c.g, c.r, 0});
  }
  f.insert(f.end(), runs.begin(), runs.end());
  return f;
}

}  // namespace tobik
