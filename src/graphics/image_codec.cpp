#include "graphics/image_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "graphics/control_words.h"

namespace tobik {

namespace {

size_t RowLengthOf(int32_t pixelCount, int32_t rowLength) {
  return size_t(rowLength > 1 && rowLength <= pixelCount ? rowLength : pixelCount);
}

// Codes as the control word holds them, first bit in bit 0: 1 0 0 is 1,
// 1 0 1 a b c is 5 + 8v.
constexpr uint32_t kLeftOne = 1, kLeftMany = 5, kAboveOne = 3, kAboveMany = 7;
constexpr uint32_t kTwoLeft = kLeftMany | 1 << 3, kAboveRight = kAboveMany | 1 << 3;
constexpr unsigned kLongRun = 22;

enum CodeKind : uint8_t { kLiteral, kLeft, kSecondLeft, kAbove, kUpRight };

struct Code {
  uint8_t kind;
  uint8_t bits;
  uint8_t pixels;
};

// Every code by the six bits that start it; the bits after a shorter
// code do not matter.
constexpr std::array<Code, 64> MakeCodeTable() {
  std::array<Code, 64> table{};
  for (unsigned b = 0; b < 64; ++b) {
    bool above = b & 2;
    unsigned v = b >> 3;
    if (!(b & 1)) table[b] = {kLiteral, 1, 1};
    else if (!(b & 4)) table[b] = {above ? kAbove : kLeft, 3, 1};
    else if (v == 1) table[b] = {above ? kUpRight : kSecondLeft, 6, 1};
    else table[b] = {above ? kAbove : kLeft, 6, uint8_t(v == 0 ? kLongRun : v)};
  }
  return table;
}
constexpr std::array<Code, 64> kCodes = MakeCodeTable();

uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// n is 1 to 22. Overlapping stores cover every length without a loop.
inline void FillRun(uint8_t* d, uint8_t value, size_t n) {
  if (n >= 8) {
    uint64_t w = 0x0101010101010101ull * value;
    Store8(d, w);
    Store8(d + n - 8, w);
    if (n > 16) {
      Store8(d + 8, w);
      Store8(d + n - 16, w);
    }
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = value;
  }
}

// Copies n (1 to 22) pixels from distance back. A distance shorter than
// the run repeats the pixels the run itself writes.
inline void CopyRun(uint8_t* d, size_t distance, size_t n) {
  const uint8_t* s = d - distance;
  if (distance < n || n < 8) {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
    return;
  }
  uint64_t a = Load8(s), b = Load8(s + n - 8);
  if (n > 16) {
    uint64_t c = Load8(s + 8), e = Load8(s + n - 16);
    Store8(d + 8, c);
    Store8(d + n - 16, e);
  }
  Store8(d, a);
  Store8(d + n - 8, b);
}

// Pixels from a on that equal those from b on, at most max.
inline size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t max) {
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

void DecompressImage(uint8_t* out, const uint8_t* stream, size_t streamSize, int32_t pixelCount,
                     int32_t rowLength) {
  if (pixelCount <= 0) return;
  const size_t count = size_t(pixelCount);
  const size_t row = RowLengthOf(pixelCount, rowLength);
  const uint8_t* in = stream;
  const uint8_t* const end = stream + streamSize;
  uint32_t bits = 0;  // the unread bits of the control word, next in bit 0
  unsigned avail = 0;
  size_t pos = 0;
  while (pos < count) {
    if (avail == 0) {
      if (end - in < 2) return;
      bits = uint32_t(in[0] | in[1] << 8);
      in += 2;
      avail = 16;
    }
    if (!(bits & 1)) {
      // The literals that follow in this word have their bytes together.
      size_t n = std::min<size_t>(size_t(std::countr_zero(bits | 1u << avail)), count - pos);
      size_t have = size_t(end - in);
      if (n > have) {
        if (have) std::memcpy(out + pos, in, have);
        return;
      }
      std::memcpy(out + pos, in, n);
      in += n;
      pos += n;
      bits >>= n;
      avail -= unsigned(n);
      continue;
    }
    // Only a code that goes on into the next word may read it now: the
    // bytes of literals later in this word come first.
    if (avail < 6 && (avail < 3 || (bits & 4))) {
      if (end - in < 2) return;
      bits |= uint32_t(in[0] | in[1] << 8) << avail;
      in += 2;
      avail += 16;
    }
    const Code code = kCodes[bits & 63];
    bits >>= code.bits;
    avail -= code.bits;
    size_t n = std::min<size_t>(code.pixels, count - pos);
    switch (code.kind) {
      case kLeft:
        if (pos == 0) return;
        FillRun(out + pos, out[pos - 1], n);
        break;
      case kSecondLeft:
        if (pos < 2) return;
        out[pos] = out[pos - 2];
        break;
      case kAbove:
        if (pos < row) return;
        CopyRun(out + pos, row, n);
        break;
      default:
        if (pos + 1 < row) return;
        out[pos] = out[pos + 1 - row];
        break;
    }
    pos += n;
  }
}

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
