// The mixer's fast paths give exactly what the per-frame rule gives: read
// positions rounded and brought to the frame, samples scaled, rounded and
// added with saturation, the end and the repeats, for every source layout,
// speed and balance, with and without AVX2.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/sound_mixer.h"
#include "base/memory.h"

namespace tobik {
namespace {

// The rule, one frame at a time.
void ReferenceMix(Channel& c, std::vector<int16_t>& out, int32_t frames) {
  // Takes a byte position down to the start of its frame: with 16-bit stereo, ~3 brings 1023 to
  // 1020. The masks are negative ints, so widening keeps the high bits set and a position below
  // zero stays below zero for the range check.
  int64_t mask = c.bits == 16 ? (c.channels == 2 ? ~3 : ~1) : (c.channels == 2 ? ~1 : ~0);
  int64_t second = c.channels == 2 ? c.bits / 8 : 0, width = c.bits / 8;
  auto read = [&](int64_t p, int32_t& v) {
    // A side whose sample is not whole inside the data adds nothing, while the other side may
    // still sound.
    if (p < 0 || p + width > c.end) return false;
    // Eight-bit samples are centred on 128 and brought to 16-bit scale: 0 gives -32768 and 255
    // gives 32512.
    v = width == 2 ? int16_t(c.samples[p] | c.samples[p + 1] << 8) : (c.samples[p] - 128) * 256;
    return true;
  };
  auto add = [](int16_t& o, double g, int32_t v) {
    // The scaled sample is rounded before it is added, and the sum stops at -32767, not at -32768.
    double x = o + std::nearbyint(g * v);
    o = int16_t(x > 32767 ? 32767 : x < -32767 ? -32767 : x);
  };
  for (int32_t f = 0; f < frames;) {
    int32_t l, r;
    bool hl = read(int64_t(std::nearbyint(c.position - c.offset)) & mask, l);
    bool hr = read((int64_t(std::nearbyint(c.position + c.offset)) & mask) + second, r);
    // The end comes when both sides are out. With repeats at 2, the first end goes back to the
    // start and tries the same output frame again; the second sets end to 0 and leaves the rest of
    // the output as it was.
    if (!hl && !hr) {
      if (--c.repeats < 1) {
        c.end = 0;
        return;
      }
      c.position = c.start;
      continue;
    }
    if (hl) add(out[2 * f], c.gainLeft, l);
    if (hr) add(out[2 * f + 1], c.gainRight, r);
    c.position += c.step;
    ++f;
  }
}

TEST(SoundMixer, FastPathsFollowTheRule) {
  ASSERT_TRUE(MemInit());
  const int layouts[4][3] = {{22050, 1, 16}, {11025, 2, 8}, {44100, 2, 16}, {8000, 1, 8}};
  const double speeds[] = {1, 2, -1, 0.37, 1.91, -2.5};
  const double balances[] = {0, -1, 10, 0.3, -4.7};
  const double volumes[] = {1, 0.3, 7, 100000};
  uint32_t seed = 1;
  for (bool avx2 : {true, false}) {
    MixerMayUseAvx2 = avx2;
    int run = 0;
    for (const auto& l : layouts)
      for (double speed : speeds)
        for (double balance : balances) {
          // run goes up before the size is computed, so a pass makes sounds of 3007 to 3840
          // frames.
          double volume = volumes[run++ % 4];
          int32_t frameBytes = l[1] * l[2] / 8, size = frameBytes * (3000 + run * 7);
          Sound s = Sound::New(size, l[0], kFormatPcm, l[1], l[2], 0);
          for (int32_t k = 0; k < size; ++k) s.MutableBytes()[k] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
          Channel fast, slow;
          SetUpChannel(fast, s, volume, balance, speed);
          fast.sound = s;
          fast.position = fast.start;
          fast.repeats = 2;
          slow = fast;
          std::vector<int16_t> a(2 * 4096), b(2 * 4096);
          // Equal noise in both outputs, not silence, puts the addition and its limits to work;
          // later blocks mix on top of the result.
          for (size_t k = 0; k < a.size(); ++k) a[k] = b[k] = int16_t((seed = seed * 1103515245u + 12345u) >> 16);
          for (int block = 0; block < 3 && fast.end > 0; ++block) {
            MixChannel(fast, a.data(), 4096);
            ReferenceMix(slow, b, 4096);
            ASSERT_EQ(a, b) << "layout " << l[0] << "/" << l[1] << "/" << l[2] << " speed " << speed << " balance "
                            << balance << " block " << block << (avx2 ? " avx2" : " sse2");
            ASSERT_EQ(fast.end, slow.end);
          }
        }
  }
  MixerMayUseAvx2 = true;
}

}  // namespace
}  // namespace tobik
