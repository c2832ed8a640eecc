#include "audio/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace tobik {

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
