// Compressed X file content: after the header, the size of the whole
// decompressed file (header included), then blocks of at most 32 KiB of
// content, each a block size, a compressed size and "CK" followed by a
// deflate stream that may refer back into the content before it.
#include <algorithm>

#include "d3/xfile.h"
#include "platform/platform_inflate.h"

namespace tobik {

namespace {

constexpr uint32_t kBlockLimit = 32768;

uint32_t Get16(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); }

}  // namespace

bool InflateMsZip(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (size < 4) return false;
  uint64_t claimed = uint64_t(data[0]) | uint64_t(data[1]) << 8 | uint64_t(data[2]) << 16 | uint64_t(data[3]) << 24;
  // The claimed size bounds what the blocks may make.
  uint64_t limit = std::min<uint64_t>(claimed >= 16 ? claimed - 16 : 0, kXMaxContent);
  size_t at = 4;
  while (size - at >= 4) {
    uint32_t blockSize = Get16(data + at), packed = Get16(data + at + 2);
    at += 4;
    if (packed > size - at || packed < 2 || data[at] != 'C' || data[at + 1] != 'K') return false;
    const uint8_t* stream = data + at + 2;
    at += packed;
    if (blockSize > kBlockLimit || out.size() + blockSize > limit) return false;
    size_t old = out.size();
    out.resize(old + blockSize);
    size_t window = std::min<size_t>(old, kBlockLimit);
    int64_t made = PlatformInflateRaw(stream, packed - 2, out.data() + old - window, window, out.data() + old, blockSize);
    if (made != int64_t(blockSize)) {
      out.resize(old + size_t(std::max<int64_t>(made, 0)));
      return false;
    }
  }
  return at == size;
}

}  // namespace tobik
