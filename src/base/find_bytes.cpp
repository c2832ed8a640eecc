#include "base/find_bytes.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tobik {

namespace {

// Positions from `i` on, one by one.
int64_t FindFrom(const char* hay, size_t n, const char* needle, size_t m, size_t i) {
  char first = needle[0], last = needle[m - 1];
  for (; i + m <= n; ++i)
    if (hay[i] == first && hay[i + m - 1] == last && std::memcmp(hay + i + 1, needle + 1, m - 2) == 0)
      return int64_t(i);
  return -1;
}

}  // namespace

int64_t FindBytes(const char* hay, size_t n, const char* needle, size_t m) {
  if (m == 0) return 0;
  if (m > n) return -1;
  if (m == 1) {
    const void* p = std::memchr(hay, needle[0], n);
    return p ? static_cast<const char*>(p) - hay : -1;
  }
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen candidate positions at a time: those whose first and last bytes
  // both match; only they are compared in full, in order. Both loads stay
  // within the haystack: i + m - 1 + 16 <= n.
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[m - 1]);
  for (; i + m + 15 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
    uint32_t mask = uint32_t(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    for (; mask; mask &= mask - 1) {
      size_t at = i + size_t(__builtin_ctz(mask));
      if (std::memcmp(hay + at + 1, needle + 1, m - 2) == 0) return int64_t(at);
    }
  }
#endif
  return FindFrom(hay, n, needle, m, i);
}

}  // namespace tobik
