// One row of a see-through image drawn over a layer of the field: clear
// pixels leave what is there, shadow pixels darken it, the others replace it.
#pragma once
#include <bit>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "graphics/palette.h"

namespace tobik {

inline void BlendPixel(uint8_t& dst, uint8_t p) {
  if (p == kTransparentIndex) return;
  dst = p == kShadowIndex ? ShadowTable[dst] : p;
}

inline void BlendRow(uint8_t* dst, const uint8_t* src, int64_t n) {
  int64_t x = 0;
#ifdef __SSE2__
  // Sixteen pixels at a time: the colours go in with one masked store, and
  // only the shadow pixels among them take the table one by one.
  const __m128i zero = _mm_setzero_si128(), shadow = _mm_set1_epi8(char(kShadowIndex));
  for (; x + 16 <= n; x += 16) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    __m128i shade = _mm_cmpeq_epi8(s, shadow);
    __m128i keep = _mm_or_si128(_mm_cmpeq_epi8(s, zero), shade);
    uint32_t keepBits = uint32_t(_mm_movemask_epi8(keep)), shadeBits = uint32_t(_mm_movemask_epi8(shade));
    auto* d = reinterpret_cast<__m128i*>(dst + x);
    if (keepBits == 0) {
      _mm_storeu_si128(d, s);
      continue;
    }
    if (keepBits != 0xFFFF) {
      __m128i old = _mm_loadu_si128(d);
      _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, s)));
    }
    for (; shadeBits; shadeBits &= shadeBits - 1) {
      uint8_t& at = dst[x + std::countr_zero(shadeBits)];
      at = ShadowTable[at];
    }
  }
#endif
  for (; x < n; ++x) BlendPixel(dst[x], src[x]);
}

}  // namespace tobik
