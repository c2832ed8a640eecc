#include "graphics/lz_stream.h"

#include <algorithm>
#include <array>

#include "base/byte_order.h"
#include "graphics/control_words.h"

namespace tobik {

namespace {

constexpr size_t kMaxDistance = 8191;
constexpr size_t kMaxShortDistance = 255;  // the only distances of a 2-byte match
constexpr size_t kMinLength = 2, kMaxLength = 279;
constexpr size_t kFirstExtended = 25;  // from here the length is an extra byte
constexpr int kExtendedCode = 7;
constexpr uint8_t kEndMarker = 255;

// The codes are read in these two functions alone; the writer's tables
// come from running them over bit patterns. Bits::Bit() gives 0 or 1, or
// -1 when the stream is exhausted.

// The length code n: 2 to 25.
template <class Bits>
int ReadLengthCode(Bits& bits) {
  int n = bits.Bit();
  if (n < 0) return -1;
  for (;;) {
    n += 2;
    int b = bits.Bit();
    if (b <= 0) return b < 0 ? -1 : n;
    if (n >= 22) return n + 2;
  }
}

// The high part of the distance, 0 to 31, for lengths above 2.
template <class Bits>
int ReadHighPart(Bits& bits) {
  int b = bits.Bit();
  if (b != 0) return b < 0 ? -1 : 0;
  int d = 0;
  for (int i = 0; i < 3; ++i) {
    if ((b = bits.Bit()) < 0) return -1;
    d = 2 * d + b;
  }
  if (d <= 1) return d + 1;
  const int steps[] = {1, 7, 14}, limits[] = {6, 13, 31};
  for (int k = 0; k < 3; ++k) {
    if ((b = bits.Bit()) < 0) return -1;
    d = 2 * d + b - steps[k];
    if (d <= limits[k]) return d;
  }
  return d;
}

// A reader over the stream.
struct StreamBits {
  const uint8_t* in;
  const uint8_t* end;
  uint32_t word = 0;
  unsigned avail = 0;

  int Bit() {
    if (avail == 0) {
      if (end - in < 2) return -1;
      word = ReadU16(in);
      in += 2;
      avail = 16;
    }
    int b = int(word & 1);
    word >>= 1;
    --avail;
    return b;
  }
  int Byte() { return in == end ? -1 : *in++; }
};

// A reader over the low count bits of pattern, bit 0 first.
struct PatternBits {
  uint32_t pattern;
  unsigned count;
  unsigned used = 0;
  int Bit() { return used == count ? -1 : int(pattern >> used++ & 1); }
};

// A code as the writer puts it: bits in reading order from bit 0.
struct BitCode {
  uint32_t bits = 0;
  unsigned count = 0;
};

// The shortest pattern that each value reads as, by trying patterns in
// order of length.
template <size_t kValues, size_t kMaxBits, class Read>
std::array<BitCode, kValues> CodesOf(Read read) {
  std::array<BitCode, kValues> codes{};
  for (unsigned count = 1; count <= kMaxBits; ++count)
    for (uint32_t pattern = 0; pattern < 1u << count; ++pattern) {
      PatternBits bits{pattern, count};
      int value = read(bits);
      if (value >= 0 && bits.used == count && codes[size_t(value)].count == 0) codes[size_t(value)] = {pattern, count};
    }
  return codes;
}

const std::array<BitCode, 26>& LengthCodes() {
  static const auto codes = CodesOf<26, 12>([](PatternBits& b) { return ReadLengthCode(b); });
  return codes;
}

const std::array<BitCode, 32>& HighPartCodes() {
  static const auto codes = CodesOf<32, 7>([](PatternBits& b) { return ReadHighPart(b); });
  return codes;
}

void PutCode(ControlWordSink& sink, const BitCode& code) { sink.Put(code.bits, code.count); }

void PutLiteral(ControlWordSink& sink, uint8_t byte) {
  sink.Put(0, 1);
  sink.Byte(byte);
}

// length 2 to 279; distance 1 to 8191, at most 255 for length 2.
void PutMatch(ControlWordSink& sink, size_t length, size_t distance) {
  sink.Put(1, 1);
  if (length >= kFirstExtended) {
    PutCode(sink, LengthCodes()[kExtendedCode]);
    sink.Byte(uint8_t(length - kFirstExtended));
  } else {
    PutCode(sink, LengthCodes()[length < size_t(kExtendedCode) ? length : length + 1]);
  }
  if (length != 2) PutCode(sink, HighPartCodes()[distance >> 8]);
  sink.Byte(uint8_t(distance));
}

void PutEnd(ControlWordSink& sink) {
  sink.Put(1, 1);
  PutCode(sink, LengthCodes()[kExtendedCode]);
  sink.Byte(kEndMarker);
}

struct Match {
  size_t length = 0;
  size_t distance = 0;
};

// Earlier positions by their first two bytes, newest first.
class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t size) : data_(data), size_(size), previous_(size), head_(65536, -1) {}

  void Insert(size_t pos) {
    if (pos + 1 >= size_) return;
    int32_t& head = head_[Key(pos)];
    previous_[pos] = head;
    head = int32_t(pos);
  }

  // The longest match at pos, the nearest of equal ones.
  Match Find(size_t pos) const {
    Match best;
    size_t limit = std::min(kMaxLength, size_ - pos);
    if (limit < kMinLength) return best;
    int depth = kMaxChain;
    for (int32_t c = head_[Key(pos)]; c >= 0 && depth-- > 0; c = previous_[size_t(c)]) {
      size_t distance = pos - size_t(c);
      if (distance > kMaxDistance) break;
      const uint8_t* a = data_ + pos;
      const uint8_t* b = data_ + c;
      if (best.length >= 2 && (best.length >= limit || a[best.length] != b[best.length])) continue;
      size_t n = 2;
      while (n < limit && a[n] == b[n]) ++n;
      if (n == 2 && distance > kMaxShortDistance) continue;
      if (n > best.length) {
        best = {n, distance};
        if (n == limit) break;
      }
    }
    return best;
  }

 private:
  static constexpr int kMaxChain = 256;
  uint32_t Key(size_t pos) const { return uint32_t(data_[pos] | data_[pos + 1] << 8); }

  const uint8_t* data_;
  size_t size_;
  std::vector<int32_t> previous_;
  std::vector<int32_t> head_;  // by the first two bytes
};

}  // namespace

size_t DecodeLzStream(const uint8_t* stream, size_t size, uint8_t* out, size_t capacity) {
  StreamBits bits{stream, stream + size};
  size_t pos = 0;
  while (pos < capacity) {
    int tag = bits.Bit();
    if (tag < 0) break;
    if (tag == 0) {
      int byte = bits.Byte();
      if (byte < 0) break;
      out[pos++] = uint8_t(byte);
      continue;
    }
    int n = ReadLengthCode(bits);
    if (n < 0) break;
    size_t length;
    if (n == kExtendedCode) {
      int extra = bits.Byte();
      if (extra < 0 || extra == kEndMarker) break;
      length = size_t(extra) + kFirstExtended;
    } else {
      length = size_t(n > kExtendedCode ? n - 1 : n);
    }
    int high = length == 2 ? 0 : ReadHighPart(bits);
    int low = high < 0 ? -1 : bits.Byte();
    if (low < 0) break;
    size_t distance = size_t(high) << 8 | size_t(low);
    if (distance > pos) break;
    // Byte by byte: a source close behind repeats what this copy writes.
    length = std::min(length, capacity - pos);
    for (size_t i = 0; i < length; ++i, ++pos) out[pos] = out[pos - distance];
  }
  return pos;
}

std::vector<uint8_t> EncodeLzStream(const uint8_t* data, size_t size) {
  // No code costs more than a literal per byte: nine bits.
  std::vector<uint8_t> stream(size + size / 8 + 8);
  ControlWordSink sink{stream.data()};
  MatchFinder finder(data, size);
  size_t pos = 0;
  Match match = finder.Find(0);
  while (pos < size) {
    finder.Insert(pos);
    // One step of lookahead: a longer match at the next byte wins over
    // this one.
    Match next = pos + 1 < size ? finder.Find(pos + 1) : Match{};
    if (match.length < kMinLength || next.length > match.length) {
      PutLiteral(sink, data[pos]);
      ++pos;
      match = next;
      continue;
    }
    PutMatch(sink, match.length, match.distance);
    for (size_t i = pos + 1; i < pos + match.length; ++i) finder.Insert(i);
    pos += match.length;
    match = pos < size ? finder.Find(pos) : Match{};
  }
  PutEnd(sink);
  stream.resize(sink.Finish());
  return stream;
}

}  // namespace tobik
