#include "audio/sound_mixer.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/byte_order.h"

namespace tobik {

bool MixerMayUseAvx2 = true;

namespace {

// A sample of the side whose read position is p, when it lies inside the
// data (negative positions do not, as unsigned).
inline bool ReadSample(const Channel& c, int64_t p, int32_t& sample) {
  uint32_t at = uint32_t(p);
  if (c.bits == 16) {
    if (uint64_t(at) + 2 > uint64_t(uint32_t(c.end))) return false;
    sample = int16_t(uint16_t(c.samples[at] | c.samples[at + 1] << 8));
  } else {
    if (uint64_t(at) + 1 > uint64_t(uint32_t(c.end))) return false;
    sample = (int32_t(c.samples[at]) - 128) * 256;
  }
  return true;
}

// The side's value plus the rounded, scaled sample; -32768 never comes.
inline int16_t Add(int16_t value, double gain, int32_t sample) {
  double v = value + std::nearbyint(gain * sample);
  return int16_t(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
}

// Gains and steps stay numbers the mix can use.
double Finite(double v, double limit) { return std::isnan(v) ? 0 : std::clamp(v, -limit, limit); }

// Rounding to the nearest, ties to even, as the processor does it.
inline int64_t Nearest(double v) { return _mm_cvtsd_si64(_mm_set_sd(v)); }

inline int16_t AddFast(int16_t value, double gain, int32_t sample) {
  int64_t v = value + Nearest(gain * sample);
  return int16_t(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
}

template <int kBits>
inline int32_t SampleAt(const uint8_t* p) {
  if constexpr (kBits == 16) return ReadS16(p);
  else return (int32_t(p[0]) - 128) * 256;
}

// Frames from here on whose read positions all lie well inside the data,
// so that they need no checks (a frame fewer than reckoned, for the
// rounding of the sums).
int32_t SafeFrames(const Channel& c, int32_t left) {
  double reach = std::fabs(c.offset) + 1, p = c.position;
  double low = p - reach, high = p + reach + c.frameBytes + 4;
  if (!(low >= 0 && high <= c.end)) return 0;
  double n = c.step > 0 ? (c.end - high) / c.step : c.step < 0 ? low / -c.step : left;
  return n >= left + 1 ? left : n < 1 ? 0 : int32_t(n) - 1 < 0 ? 0 : int32_t(n) - 1;
}

template <int kBits, int kChannelsIn>
void MixSafe(Channel& c, int16_t* out, int32_t frames) {
  constexpr int32_t kMask = kBits == 16 ? (kChannelsIn == 2 ? ~3 : ~1) : (kChannelsIn == 2 ? ~1 : ~0);
  constexpr int32_t kSecond = kChannelsIn == 2 ? kBits / 8 : 0;
  const uint8_t* data = c.samples;
  double p = c.position, step = c.step;
  if (std::fabs(c.gainLeft) > 65534 || std::fabs(c.gainRight) > 65534) {
    // Gains too large for 32-bit products: one side after the other.
    for (int32_t f = 0; f < frames; ++f) {
      int64_t lp = Nearest(p - c.offset) & kMask, rp = (Nearest(p + c.offset) & kMask) + kSecond;
      out[2 * f] = AddFast(out[2 * f], c.gainLeft, SampleAt<kBits>(data + lp));
      out[2 * f + 1] = AddFast(out[2 * f + 1], c.gainRight, SampleAt<kBits>(data + rp));
      p += step;
    }
    c.position = p;
    return;
  }
  // Both sides at once: read positions p - offset and p + offset, products
  // rounded to the nearest, sums saturated to -32767 ... 32767.
  const __m128d offsets = _mm_set_pd(c.offset, -c.offset);
  const __m128d gains = _mm_set_pd(c.gainRight, c.gainLeft);
  const __m128i floor = _mm_set1_epi16(-32767);
  int32_t f = 0;
  // Two frames a round: their four sides' sums in one register.
  for (; f + 2 <= frames; f += 2) {
    double q = p + step;
    __m128i at0 = _mm_cvtpd_epi32(_mm_add_pd(_mm_set1_pd(p), offsets));
    __m128i at1 = _mm_cvtpd_epi32(_mm_add_pd(_mm_set1_pd(q), offsets));
    __m128i at = _mm_unpacklo_epi64(at0, at1);
    // Masked and moved to the right side's sample in the vector.
    at = _mm_add_epi32(_mm_and_si128(at, _mm_set1_epi32(kMask)), _mm_set_epi32(kSecond, 0, kSecond, 0));
    int64_t low = _mm_cvtsi128_si64(at), high = _mm_cvtsi128_si64(_mm_unpackhi_epi64(at, at));
    const int32_t pos[4] = {int32_t(low), int32_t(low >> 32), int32_t(high), int32_t(high >> 32)};
    // Integer samples converted two at a time (a scalar conversion would
    // wait for its register's last use).
    __m128i ints = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(SampleAt<kBits>(data + pos[0])),
                           _mm_cvtsi32_si128(SampleAt<kBits>(data + pos[1]))),
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(SampleAt<kBits>(data + pos[2])),
                           _mm_cvtsi32_si128(SampleAt<kBits>(data + pos[3]))));
    __m128d s0 = _mm_cvtepi32_pd(ints), s1 = _mm_cvtepi32_pd(_mm_unpackhi_epi64(ints, ints));
    __m128i products =
        _mm_unpacklo_epi64(_mm_cvtpd_epi32(_mm_mul_pd(gains, s0)), _mm_cvtpd_epi32(_mm_mul_pd(gains, s1)));
    __m128i now = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + 2 * f));
    now = _mm_srai_epi32(_mm_unpacklo_epi16(now, now), 16);
    __m128i sum = _mm_max_epi16(_mm_packs_epi32(_mm_add_epi32(now, products), now), floor);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * f), sum);
    p = q + step;
  }
  for (; f < frames; ++f) {
    __m128i at = _mm_cvtpd_epi32(_mm_add_pd(_mm_set1_pd(p), offsets));
    int32_t lp = _mm_cvtsi128_si32(at) & kMask;
    int32_t rp = (_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1)) & kMask) + kSecond;
    __m128d samples = _mm_cvtepi32_pd(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(SampleAt<kBits>(data + lp)), _mm_cvtsi32_si128(SampleAt<kBits>(data + rp))));
    __m128i products = _mm_cvtpd_epi32(_mm_mul_pd(gains, samples));
    int32_t pair;
    std::memcpy(&pair, out + 2 * f, 4);
    __m128i now = _mm_cvtsi32_si128(pair);
    now = _mm_srai_epi32(_mm_unpacklo_epi16(now, now), 16);
    __m128i sum = _mm_max_epi16(_mm_packs_epi32(_mm_add_epi32(now, products), now), floor);
    pair = _mm_cvtsi128_si32(sum);
    std::memcpy(out + 2 * f, &pair, 4);
    p += step;
  }
  c.position = p;
}

// The same with AVX2: two frames' four read positions, samples gathered
// as 32-bit words and cut to their sample, four products at once. The
// words reach 3 bytes past a sample: the caller keeps 4 bytes of room.
template <int kBits, int kChannelsIn>
__attribute__((target("avx2"))) void MixSafeAvx2(Channel& c, int16_t* out, int32_t frames) {
  constexpr int32_t kMask = kBits == 16 ? (kChannelsIn == 2 ? ~3 : ~1) : (kChannelsIn == 2 ? ~1 : ~0);
  constexpr int32_t kSecond = kChannelsIn == 2 ? kBits / 8 : 0;
  const uint8_t* data = c.samples;
  double p = c.position, step = c.step;
  const __m256d offsets = _mm256_set_pd(c.offset, -c.offset, c.offset, -c.offset);
  const __m256d gains = _mm256_set_pd(c.gainRight, c.gainLeft, c.gainRight, c.gainLeft);
  const __m128i mask = _mm_set1_epi32(kMask), second = _mm_set_epi32(kSecond, 0, kSecond, 0);
  const __m128i floor = _mm_set1_epi16(-32767);
  int32_t f = 0;
  for (; f + 2 <= frames; f += 2) {
    double q = p + step;
    __m128i at = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_set_pd(q, q, p, p), offsets));
    at = _mm_add_epi32(_mm_and_si128(at, mask), second);
    __m128i words = _mm_i32gather_epi32(reinterpret_cast<const int*>(data), at, 1);
    __m128i ints = kBits == 16 ? _mm_srai_epi32(_mm_slli_epi32(words, 16), 16)
                               : _mm_slli_epi32(_mm_sub_epi32(_mm_and_si128(words, _mm_set1_epi32(255)),
                                                              _mm_set1_epi32(128)),
                                                8);
    __m128i products = _mm256_cvtpd_epi32(_mm256_mul_pd(gains, _mm256_cvtepi32_pd(ints)));
    __m128i now = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + 2 * f)));
    __m128i sum = _mm_max_epi16(_mm_packs_epi32(_mm_add_epi32(now, products), now), floor);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * f), sum);
    p = q + step;
  }
  c.position = p;
  if (f < frames) MixSafe<kBits, kChannelsIn>(c, out + 2 * f, frames - f);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && MixerMayUseAvx2;
}

void MixSafeFrames(Channel& c, int16_t* out, int32_t frames) {
  if (HasAvx2() && std::fabs(c.gainLeft) <= 65534 && std::fabs(c.gainRight) <= 65534) {
    if (c.bits == 16) {
      if (c.channels == 2) MixSafeAvx2<16, 2>(c, out, frames);
      else MixSafeAvx2<16, 1>(c, out, frames);
    } else {
      if (c.channels == 2) MixSafeAvx2<8, 2>(c, out, frames);
      else MixSafeAvx2<8, 1>(c, out, frames);
    }
    return;
  }
  if (c.bits == 16) {
    if (c.channels == 2) MixSafe<16, 2>(c, out, frames);
    else MixSafe<16, 1>(c, out, frames);
  } else {
    if (c.channels == 2) MixSafe<8, 2>(c, out, frames);
    else MixSafe<8, 1>(c, out, frames);
  }
}

}  // namespace

void SetUpChannel(Channel& c, const Sound& s, double volume, double balance, double speed) {
  c.end = s.Size();
  c.samples = s.Bytes();
  c.bits = s.Bits();
  c.channels = s.Channels();
  c.frameBytes = s.FrameBytes();
  double b = std::clamp(balance, -10.0, 10.0);
  double left = std::clamp(0.8 - 0.2 * b, -1.0, 1.0), right = std::clamp(0.8 + 0.2 * b, -1.0, 1.0);
  c.gainLeft = Finite(left * volume, 1e9);
  c.gainRight = Finite(right * volume, 1e9);
  double end = c.end;
  c.step = Finite(double(s.Rate()) * c.frameBytes * speed / 22050, end);
  c.offset = Finite((right - left) * c.step * 20, end);
  c.start = c.step >= 0 ? -std::fabs(c.offset) : std::fabs(c.offset) + end - c.frameBytes;
}

bool MixChannel(Channel& c, int16_t* out, int32_t frames) {
  // Read positions go to the start of a source frame; a stereo source's
  // right side reads the frame's second sample.
  const int64_t mask = c.bits == 16 ? (c.channels == 2 ? ~int64_t(3) : ~int64_t(1))
                                    : (c.channels == 2 ? ~int64_t(1) : ~int64_t(0));
  const int64_t second = c.channels == 2 ? c.bits / 8 : 0;
  int32_t restartedAt = -1;
  for (int32_t f = 0; f < frames;) {
    if (int32_t safe = SafeFrames(c, frames - f); safe >= 8) {
      MixSafeFrames(c, out + 2 * f, safe);
      f += safe;
      continue;
    }
    int64_t lp = int64_t(std::nearbyint(c.position - c.offset)) & mask;
    int64_t rp = (int64_t(std::nearbyint(c.position + c.offset)) & mask) + second;
    int32_t sl, sr;
    bool hasLeft = ReadSample(c, lp, sl), hasRight = ReadSample(c, rp, sr);
    if (!hasLeft && !hasRight) {
      // The end: again from the start, in this same frame, or free.
      if (--c.repeats < 1 || restartedAt == f) {
        c.end = 0;
        c.sound = Sound();
        c.samples = nullptr;
        return false;
      }
      restartedAt = f;
      c.position = c.start;
      continue;
    }
    int16_t* o = out + 2 * f;
    if (hasLeft) o[0] = Add(o[0], c.gainLeft, sl);
    if (hasRight) o[1] = Add(o[1], c.gainRight, sr);
    c.position += c.step;
    ++f;
  }
  return true;
}

}  // namespace tobik
