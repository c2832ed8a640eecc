// Encoding images: at each pixel the longest run of the left neighbour or
// of the row above, else a single copy from two to the left or above and
// to the right, else a literal.
#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/control_words.h"
#include "graphics/image_codec.h"
#include "graphics/image_codes.h"

namespace tobik {

using namespace image_codes;

namespace {

uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Pixels from a on that equal those from b on, at most max.
size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t max) {
  size_t i = 0;
  for (; i + 8 <= max; i += 8) {
    uint64_t x = Load8(a + i) ^ Load8(b + i);
    if (x) return i + size_t(std::countr_zero(x)) / 8;
  }
  while (i < max && a[i] == b[i]) ++i;
  return i;
}

void PutLiteral(ControlWordSink& sink, uint8_t pixel) {
  sink.Put(0, 1);
  sink.Byte(pixel);
}

// Returns the number of codes written.
size_t PutRun(ControlWordSink& sink, size_t run, uint32_t one, uint32_t many) {
  size_t codes = 0;
  for (; run != 0; ++codes) {
    if (run == 1) {
      sink.Put(one, 3);
      return codes + 1;
    }
    size_t v = run >= kLongRun ? kLongRun : std::min<size_t>(run, 7);
    sink.Put(many | uint32_t(v == kLongRun ? 0 : v) << 3, 6);
    run -= v;
  }
  return codes;
}

}  // namespace

size_t CompressImage(uint8_t* out, const uint8_t* pixels, int32_t pixelCount, int32_t rowLength) {
  if (pixelCount <= 0) return 0;
  const size_t count = size_t(pixelCount);
  const size_t row = RowLengthOf(pixelCount, rowLength);
  const uint8_t* p = pixels;
  ControlWordSink sink{out};
  PutLiteral(sink, p[0]);
  size_t pos = 1;
  // The first row length of codes (the first literal among them, a run
  // counting each of its codes) has no row above to refer to; every code
  // covers a pixel, so the rest always has one.
  size_t codes = 1;
  while (pos < count && codes < row) {
    size_t run = MatchLength(p + pos, p + pos - 1, count - pos);
    if (run != 0) {
      codes += PutRun(sink, run, kLeftOne, kLeftMany);
      pos += run;
      continue;
    }
    if (pos >= 2 && p[pos] == p[pos - 2]) sink.Put(kTwoLeft, 6);
    else PutLiteral(sink, p[pos]);
    ++codes;
    ++pos;
  }
  while (pos < count) {
    size_t left = MatchLength(p + pos, p + pos - 1, count - pos);
    size_t above = MatchLength(p + pos, p + pos - row, count - pos);
    if (left == 0 && above == 0) {
      if (p[pos] == p[pos - 2]) sink.Put(kTwoLeft, 6);
      else if (p[pos] == p[pos + 1 - row]) sink.Put(kAboveRight, 6);
      else PutLiteral(sink, p[pos]);
      ++pos;
    } else if (left >= above) {
      PutRun(sink, left, kLeftOne, kLeftMany);
      pos += left;
    } else {
      PutRun(sink, above, kAboveOne, kAboveMany);
      pos += above;
    }
  }
  return sink.Finish();
}

size_t CompressedImageBound(int32_t pixelCount) {
  if (pixelCount <= 0) return 0;
  size_t n = size_t(pixelCount);
  return n + (n + 15) / 8;
}

}  // namespace tobik
