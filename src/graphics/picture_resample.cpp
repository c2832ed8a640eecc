#include "graphics/picture_resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <utility>

namespace tobik {

bool ResampleMayUseAvx2 = true;

namespace {

double Mitchell(double t) {
  t = std::fabs(t);
  if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0 / 3) / 6;
  if (t < 2) return (-7.0 / 3 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3) / 6;
  return 0;
}

// The source positions and weights of every output position of one pass.
struct PassWeights {
  std::vector<int32_t> first, count;  // per output position
  std::vector<int32_t> start;         // its first weight in `weights`
  std::vector<double> weights;
};

PassWeights WeightsOf(int32_t from, int32_t to) {
  PassWeights p;
  double scale = double(to) / from;
  double stretch = scale < 1 ? 1 / scale : 1;
  double support = 2 * stretch + 0.0000001;
  p.first.resize(size_t(to));
  p.count.resize(size_t(to));
  p.start.resize(size_t(to));
  for (int32_t i = 0; i < to; ++i) {
    double centre = i / scale;
    int64_t lo = std::max<int64_t>(0, std::llrint(centre - support));
    int64_t hi = std::min<int64_t>(from - 1, std::llrint(centre + support));
    size_t at = p.weights.size();
    double sum = 0;
    for (int64_t k = lo; k <= hi; ++k) {
      double w = Mitchell((double(k) - centre) / stretch) / stretch;
      p.weights.push_back(w);
      sum += w;
    }
    if (sum != 0 && sum != 1)
      for (size_t k = at; k < p.weights.size(); ++k) p.weights[k] /= sum;
    p.first[size_t(i)] = int32_t(lo);
    p.count[size_t(i)] = int32_t(std::max<int64_t>(0, hi - lo + 1));
    p.start[size_t(i)] = int32_t(at);
  }
  return p;
}

// To the nearest integer, ties to even, as nearbyint in the default
// rounding mode, without its library call: adding 1.5 x 2^52 leaves no
// bits for the fraction. Exact for the sums here (far below 2^51).
inline double RoundEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return (v + kShift) - kShift;
}

inline uint8_t ByteOf(double v) { return uint8_t(std::clamp(RoundEven(v), 0.0, 255.0)); }

// Weighted sums to bytes, five a pixel: colours beside transparent or
// shadow pixels are first brightened so that they keep their brightness.
void LiftColours(double* sum, size_t n) {
  for (size_t i = 0; i < n; i += kExpandedBytes) {
    double p = sum[i + 3] + sum[i + 4];
    if (p > 0.0001 && p < 254) {
      double lift = std::sqrt(1 / (1 - p / 255));
      sum[i] *= lift, sum[i + 1] *= lift, sum[i + 2] *= lift;
    }
  }
}

void StoreSumsPlain(double* sum, size_t n, uint8_t* out) {
  LiftColours(sum, n);
  // Whole numbers by then, and far inside the 32-bit range.
  for (size_t i = 0; i < n; ++i) {
    int32_t v = int32_t(RoundEven(sum[i]));
    out[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

#if defined(__x86_64__)
// The conversion rounds to nearest, ties to even, as RoundEven does.
__attribute__((target("avx2"))) void StoreSumsAvx2(double* sum, size_t n, uint8_t* out) {
  LiftColours(sum, n);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i a = _mm256_cvtpd_epi32(_mm256_loadu_pd(sum + i));
    __m128i b = _mm256_cvtpd_epi32(_mm256_loadu_pd(sum + i + 4));
    __m128i c = _mm256_cvtpd_epi32(_mm256_loadu_pd(sum + i + 8));
    __m128i d = _mm256_cvtpd_epi32(_mm256_loadu_pd(sum + i + 12));
    // Saturating packs clamp to 0 ... 255 as the plain loop does.
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
  }
  for (; i < n; ++i) {
    int32_t v = int32_t(RoundEven(sum[i]));
    out[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}
#endif

bool UseAvx2() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has && ResampleMayUseAvx2;
#else
  return false;
#endif
}

void StoreSums(double* sum, size_t n, uint8_t* out) {
#if defined(__x86_64__)
  if (UseAvx2()) return StoreSumsAvx2(sum, n, out);
#endif
  StoreSumsPlain(sum, n, out);
}

// sum[i] = the weighted sum over `taps` rows (`stride` apart) of byte i,
// in the order of the taps. Every lane adds in the same order as the
// plain loop, so both give the same doubles.
void AccumulateRowsPlain(double* sum, const uint8_t* rows, size_t stride, const double* w, int32_t taps,
                         size_t n) {
  for (size_t i = 0; i < n; ++i) sum[i] = 0;
  for (int32_t k = 0; k < taps; ++k) {
    const uint8_t* s = rows + size_t(k) * stride;
    double wk = w[k];
    for (size_t i = 0; i < n; ++i) sum[i] += wk * s[i];
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void AccumulateRowsAvx2(double* sum, const uint8_t* rows, size_t stride,
                                                         const double* w, int32_t taps, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    const uint8_t* s = rows + i;
    for (int32_t k = 0; k < taps; ++k, s += stride) {
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      __m256d wk = _mm256_broadcast_sd(w + k);
      a0 = _mm256_add_pd(a0, _mm256_mul_pd(wk, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(b))));
      a1 = _mm256_add_pd(a1, _mm256_mul_pd(wk, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(b, 4)))));
      a2 = _mm256_add_pd(a2, _mm256_mul_pd(wk, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(b, 8)))));
      a3 = _mm256_add_pd(a3, _mm256_mul_pd(wk, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(b, 12)))));
    }
    _mm256_storeu_pd(sum + i, a0);
    _mm256_storeu_pd(sum + i + 4, a1);
    _mm256_storeu_pd(sum + i + 8, a2);
    _mm256_storeu_pd(sum + i + 12, a3);
  }
  if (i < n) AccumulateRowsPlain(sum + i, rows + i, stride, w, taps, n - i);
}
#endif

void AccumulateRows(double* sum, const uint8_t* rows, size_t stride, const double* w, int32_t taps, size_t n) {
#if defined(__x86_64__)
  if (UseAvx2()) return AccumulateRowsAvx2(sum, rows, stride, w, taps, n);
#endif
  AccumulateRowsPlain(sum, rows, stride, w, taps, n);
}

// The five sums of each output pixel of a row (its source converted to
// doubles), the taps in order.
void AccumulatePixelsPlain(double* sum, const double* source, const PassWeights& p, int32_t width) {
  for (int32_t x = 0; x < width; ++x, sum += kExpandedBytes) {
    const double* w = p.weights.data() + p.start[size_t(x)];
    const double* s = source + size_t(p.first[size_t(x)]) * kExpandedBytes;
    double b = 0, g = 0, r = 0, t = 0, h = 0;
    for (int32_t k = 0, n = p.count[size_t(x)]; k < n; ++k, s += kExpandedBytes) {
      double wk = w[k];
      b += wk * s[0], g += wk * s[1], r += wk * s[2], t += wk * s[3], h += wk * s[4];
    }
    sum[0] = b, sum[1] = g, sum[2] = r, sum[3] = t, sum[4] = h;
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void AccumulatePixelsAvx2(double* sum, const double* source, const PassWeights& p,
                                                           int32_t width) {
  for (int32_t x = 0; x < width; ++x, sum += kExpandedBytes) {
    const double* w = p.weights.data() + p.start[size_t(x)];
    const double* s = source + size_t(p.first[size_t(x)]) * kExpandedBytes;
    __m256d bgrt = _mm256_setzero_pd();
    double h = 0;
    for (int32_t k = 0, n = p.count[size_t(x)]; k < n; ++k, s += kExpandedBytes) {
      bgrt = _mm256_add_pd(bgrt, _mm256_mul_pd(_mm256_broadcast_sd(w + k), _mm256_loadu_pd(s)));
      h += w[k] * s[4];
    }
    _mm256_storeu_pd(sum, bgrt);
    sum[4] = h;
  }
}

// The same of a row without shadow: its shadow sums are all +0 (every
// product +0 or -0, added to +0), so they are not worked out.
__attribute__((target("avx2"))) void AccumulatePixelsNoShadowAvx2(double* sum, const double* source,
                                                                   const PassWeights& p, int32_t width) {
  for (int32_t x = 0; x < width; ++x, sum += kExpandedBytes) {
    const double* w = p.weights.data() + p.start[size_t(x)];
    const double* s = source + size_t(p.first[size_t(x)]) * kExpandedBytes;
    __m256d bgrt = _mm256_setzero_pd();
    for (int32_t k = 0, n = p.count[size_t(x)]; k < n; ++k, s += kExpandedBytes)
      bgrt = _mm256_add_pd(bgrt, _mm256_mul_pd(_mm256_broadcast_sd(w + k), _mm256_loadu_pd(s)));
    _mm256_storeu_pd(sum, bgrt);
    sum[4] = 0;
  }
}
#endif

void AccumulatePixels(double* sum, const double* source, const PassWeights& p, int32_t width, bool shadow) {
#if defined(__x86_64__)
  if (UseAvx2()) return (shadow ? AccumulatePixelsAvx2 : AccumulatePixelsNoShadowAvx2)(sum, source, p, width);
#endif
  AccumulatePixelsPlain(sum, source, p, width);
}

ExpandedImage HorizontalPass(const ExpandedImage& in, int32_t width) {
  ExpandedImage out;
  out.width = width;
  out.height = in.height;
  size_t inBytes = size_t(in.width) * kExpandedBytes, outBytes = size_t(width) * kExpandedBytes;
  out.bytes.resize(outBytes * size_t(in.height));
  PassWeights p = WeightsOf(in.width, width);
  // Each source byte serves several outputs: converted once per row.
  std::vector<double> source(inBytes), sums(outBytes);
  for (int32_t y = 0; y < in.height; ++y) {
    const uint8_t* row = in.bytes.data() + size_t(y) * inBytes;
    bool shadow = false;
    for (size_t i = 0; i < inBytes; ++i) source[i] = row[i];
    for (size_t i = 4; i < inBytes; i += kExpandedBytes) shadow |= row[i] != 0;
    AccumulatePixels(sums.data(), source.data(), p, width, shadow);
    StoreSums(sums.data(), outBytes, out.bytes.data() + size_t(y) * outBytes);
  }
  return out;
}

// Sums for this many bytes of a row at a time stay in the first-level cache.
constexpr size_t kChunkBytes = 1280;

#if defined(__x86_64__)
// The same sums from source rows already converted to doubles.
__attribute__((target("avx2"))) void AccumulateConvertedAvx2(double* sum, const double* const* rows, size_t at,
                                                              const double* w, int32_t taps, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (int32_t k = 0; k < taps; ++k) {
      const double* s = rows[k] + at + i;
      __m256d wk = _mm256_broadcast_sd(w + k);
      a0 = _mm256_add_pd(a0, _mm256_mul_pd(wk, _mm256_loadu_pd(s)));
      a1 = _mm256_add_pd(a1, _mm256_mul_pd(wk, _mm256_loadu_pd(s + 4)));
      a2 = _mm256_add_pd(a2, _mm256_mul_pd(wk, _mm256_loadu_pd(s + 8)));
      a3 = _mm256_add_pd(a3, _mm256_mul_pd(wk, _mm256_loadu_pd(s + 12)));
    }
    _mm256_storeu_pd(sum + i, a0);
    _mm256_storeu_pd(sum + i + 4, a1);
    _mm256_storeu_pd(sum + i + 8, a2);
    _mm256_storeu_pd(sum + i + 12, a3);
  }
  for (; i < n; ++i) {
    double a = 0;
    for (int32_t k = 0; k < taps; ++k) a += w[k] * rows[k][at + i];
    sum[i] = a;
  }
}

__attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* row, size_t n, double* out) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
    _mm256_storeu_pd(out + i, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(b)));
    _mm256_storeu_pd(out + i + 4, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(b, 4))));
  }
  for (; i < n; ++i) out[i] = row[i];
}

// Each source row serves several output rows: with few taps, rows are
// converted to doubles once and kept while output rows still need them.
// The sums are those of AccumulateRows, in the same order.
bool VerticalPassConverted(const ExpandedImage& in, const PassWeights& p, ExpandedImage& out) {
  if (!UseAvx2()) return false;
  int32_t most = 0;
  for (int32_t c : p.count) most = std::max(most, c);
  size_t rowBytes = size_t(in.width) * kExpandedBytes;
  if (most == 0 || most > 16) return false;
  std::vector<double> rows(rowBytes * size_t(most));
  // Source rows first ... first + count - 1 fall in distinct slots.
  std::vector<int32_t> held(size_t(most), -1);
  const double* taps[16];
  double sum[kChunkBytes];
  for (int32_t y = 0; y < out.height; ++y) {
    int32_t first = p.first[size_t(y)], count = p.count[size_t(y)];
    for (int32_t k = 0; k < count; ++k) {
      int32_t r = first + k;
      size_t slot = size_t(r % most);
      double* row = rows.data() + slot * rowBytes;
      if (held[slot] != r) {
        ConvertRowAvx2(in.bytes.data() + size_t(r) * rowBytes, rowBytes, row);
        held[slot] = r;
      }
      taps[k] = row;
    }
    const double* w = p.weights.data() + p.start[size_t(y)];
    uint8_t* o = out.bytes.data() + size_t(y) * rowBytes;
    for (size_t at = 0; at < rowBytes; at += kChunkBytes) {
      size_t n = std::min(kChunkBytes, rowBytes - at);
      AccumulateConvertedAvx2(sum, taps, at, w, count, n);
      StoreSums(sum, n, o + at);
    }
  }
  return true;
}
#endif

ExpandedImage VerticalPass(const ExpandedImage& in, int32_t height) {
  ExpandedImage out;
  out.width = in.width;
  out.height = height;
  size_t rowBytes = size_t(in.width) * kExpandedBytes;
  out.bytes.resize(rowBytes * size_t(height));
  PassWeights p = WeightsOf(in.height, height);
#if defined(__x86_64__)
  if (VerticalPassConverted(in, p, out)) return out;
#endif
  double sum[kChunkBytes];
  for (int32_t y = 0; y < height; ++y) {
    const double* w = p.weights.data() + p.start[size_t(y)];
    int32_t taps = p.count[size_t(y)];
    const uint8_t* first = in.bytes.data() + size_t(p.first[size_t(y)]) * rowBytes;
    uint8_t* o = out.bytes.data() + size_t(y) * rowBytes;
    for (size_t at = 0; at < rowBytes; at += kChunkBytes) {
      size_t n = std::min(kChunkBytes, rowBytes - at);
      AccumulateRows(sum, first + at, rowBytes, w, taps, n);
      StoreSums(sum, n, o + at);
    }
  }
  return out;
}

}  // namespace

ExpandedImage ResampleImage(const ExpandedImage& image, int32_t width, int32_t height) {
  ExpandedImage first, second;
  const ExpandedImage* at = &image;
  if (height < image.height) {
    first = VerticalPass(*at, height);
    at = &first;
  }
  if (width != at->width) {
    second = HorizontalPass(*at, width);
    at = &second;
  }
  if (height != at->height) return VerticalPass(*at, height);
  return at == &image ? image : std::move(*const_cast<ExpandedImage*>(at));
}

}  // namespace tobik
