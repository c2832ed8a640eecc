// Raw deflate data (no zlib or gzip wrapper) decoded by the system's zlib,
// bound on first use.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

// Decodes one deflate stream into `out`, which has room for `outSize`
// bytes; `dictionary` holds the bytes that came before it (the last 32 KiB
// count). The number of bytes written, or -1 when the data is bad, the
// stream does not end within `in` or `out`, or the library is missing.
int64_t PlatformInflateRaw(const uint8_t* in, size_t inSize, const uint8_t* dictionary, size_t dictionarySize,
                           uint8_t* out, size_t outSize);

}  // namespace tobik
