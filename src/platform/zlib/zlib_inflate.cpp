/*
 * Inflates raw deflate data in one call into a buffer of fixed size, with an optional preset
 * dictionary, using zlib bound on first use.
 */
#include <zlib.h>

#include "platform/common/lazy_library.h"
#include "platform/platform_inflate.h"

namespace tobik {

namespace {

// Bound when compressed content is first decoded.
#define TOBIK_ZLIB_FUNCTIONS(X) X(inflateInit2_) X(inflateSetDictionary) X(inflate) X(inflateEnd)
struct ZlibApi {
  TOBIK_ZLIB_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const ZlibApi* LoadZlib() {
  return BindLazily<ZlibApi>({"libz.so.1", "libz.so"}, [](ZlibApi& api, LazyBinder& binder) {
    TOBIK_ZLIB_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

constexpr size_t kWindow = 32768;

}  // namespace

int64_t PlatformInflateRaw(const uint8_t* in, size_t inSize, const uint8_t* dictionary, size_t dictionarySize,
                           uint8_t* out, size_t outSize) {
  const ZlibApi* z = LoadZlib();
  // zlib counts in 32 bits here, so larger sizes are refused rather than cut short.
  if (!z || inSize > UINT32_MAX || outSize > UINT32_MAX) return -1;
  z_stream s{};
  // Negative window bits mean raw deflate without header or checksum; 15 stands for a 32 KiB
  // window.
  if (z->inflateInit2_(&s, -15, ZLIB_VERSION, int(sizeof s)) != Z_OK) return -1;
  int64_t written = -1;
  // Deflate reaches back at most 32768 bytes, so only the dictionary's tail matters: of 40000
  // bytes the first 7232 are skipped.
  if (dictionarySize > kWindow) dictionary += dictionarySize - kWindow, dictionarySize = kWindow;
  if (dictionarySize == 0 || z->inflateSetDictionary(&s, dictionary, uInt(dictionarySize)) == Z_OK) {
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = uInt(inSize);
    s.next_out = out;
    s.avail_out = uInt(outSize);
    int r = z->inflate(&s, Z_FINISH);
    // A full output buffer counts as success even if the stream goes on; input that ends early
    // with room left gives -1.
    if (r == Z_STREAM_END || (r == Z_BUF_ERROR && s.avail_out == 0) || (r == Z_OK && s.avail_out == 0))
      written = int64_t(outSize - s.avail_out);
  }
  z->inflateEnd(&s);
  return written;
}

}  // namespace tobik
