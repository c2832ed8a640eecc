// Fuzz target: any bytes as a compressed image, as pixels to compress and
// then break, and as an LZ stream. Decoding must stay inside its buffers,
// write a beginning of the pixels and leave the rest as it was; what it
// writes must survive compressing and decoding again.
//
// Bytes 0-1: pixel count, up to 2048, or up to 1,000,000 in steps of 16
// when byte 2 is 255; bytes 3-4: row length (signed); byte 5: 0 the rest
// is a stream, 1 the rest is pixels to compress, cut at bytes 6-7 and with
// the bit of bytes 8-9 flipped, both counted from the stream's end. LZ
// output is limited to 8192 bytes, to 65536 when byte 2 is 255.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/lz_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

Bytes Compress(const Bytes& pixels, int32_t row) {
  Bytes out(tobik::CompressedImageBound(int32_t(pixels.size())));
  size_t n = tobik::CompressImage(out.data(), pixels.data(), int32_t(pixels.size()), row);
  Require(n <= out.size());
  out.resize(n);
  return out;
}

Bytes Decompress(const Bytes& stream, size_t count, int32_t row, uint8_t held) {
  Bytes out(count, held);
  tobik::DecompressImage(out.data(), stream.data(), stream.size(), int32_t(count), row);
  return out;
}

// The checks compare long buffers; the fuzzer need not trace them.
#define NOT_TRACED __attribute__((no_sanitize("coverage")))

// Whether from on, a holds only 0x00 and b only 0xFF.
NOT_TRACED bool Untouched(const Bytes& a, const Bytes& b, size_t from) {
  for (size_t i = from; i < a.size(); ++i)
    if (a[i] != 0x00 || b[i] != 0xFF) return false;
  return true;
}

NOT_TRACED size_t SameBeginning(const Bytes& a, const Bytes& b) {
  size_t n = 0;
  while (n < a.size() && a[n] == b[n]) ++n;
  return n;
}

// Decoded over two different fillings, the pixels written are a beginning
// of the image, the same in both; the others keep their filling.
void CheckDecode(const Bytes& stream, size_t count, int32_t row) {
  Bytes a = Decompress(stream, count, row, 0x00), b = Decompress(stream, count, row, 0xFF);
  Require(Untouched(a, b, SameBeginning(a, b)));
  Require(Decompress(Compress(a, row), count, row, 0x5A) == a);
}

void CheckLz(const uint8_t* data, size_t size, size_t capacity) {
  Bytes a(capacity, 0x00), b(capacity, 0xFF);
  size_t n = tobik::DecodeLzStream(data, size, a.data(), capacity);
  Require(n <= capacity && tobik::DecodeLzStream(data, size, b.data(), capacity) == n);
  Require(Untouched(a, b, n));
  a.resize(n);
  Bytes stream = tobik::EncodeLzStream(a.data(), a.size());
  Bytes again(n + 1, 0xEE);
  Require(tobik::DecodeLzStream(stream.data(), stream.size(), again.data(), again.size()) == n);
  again.resize(n);
  Require(again == a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  size_t number = size_t(data[0] | data[1] << 8);
  bool large = data[2] == 255;
  size_t count = large ? std::min<size_t>(number * 16 + 1, 1000000) : number % 2048 + 1;
  auto row = int32_t(int16_t(data[3] | data[4] << 8));
  Bytes rest(data + 10, data + size);
  if (data[5] & 1) {
    if (rest.empty()) return 0;
    // The pixels, repeated to the count.
    Bytes pixels(count);
    size_t have = std::min(rest.size(), count);
    std::memcpy(pixels.data(), rest.data(), have);
    for (; have < count; have *= 2) std::memcpy(pixels.data() + have, pixels.data(), std::min(have, count - have));
    Bytes stream = Compress(pixels, row);
    Require(Decompress(stream, count, row, 0x5A) == pixels);
    size_t cut = std::min<size_t>(stream.size(), size_t(data[6] | data[7] << 8));
    stream.resize(stream.size() - cut);
    size_t flip = size_t(data[8] | data[9] << 8);
    if (flip / 8 < stream.size()) stream[stream.size() - 1 - flip / 8] ^= uint8_t(1 << flip % 8);
    CheckDecode(stream, count, row);
  } else {
    CheckDecode(rest, count, row);
  }
  CheckLz(rest.data(), rest.size(), std::min<size_t>(count, large ? 65536 : 8192));
  return 0;
}
