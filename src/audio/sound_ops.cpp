/*
 * Converts sounds in place, joins them, makes sine tones and reckons playing times. The editing
 * functions go through EnsurePcm, which decompresses on demand, and leave the sound unedited when
 * no PCM comes of it. Results are built in a fresh Sound and assigned to the argument last, so the
 * input bytes stay readable while the output is written. MPEG data goes to mpg123, other
 * compressed formats to the codec library as a WAV file in memory. Concat rests on the other
 * conversions to bring both sounds to one layout before it copies bytes.
 */
#include "audio/sound_ops.h"

#include <mpg123.h>

#include "platform/common/lazy_library.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/sound_formats.h"
#include "base/byte_order.h"
#include "base/exit.h"
#include "base/memory.h"
#include "platform/sound_codecs.h"
#include "program/program_image.h"

namespace tobik {

namespace {

int16_t Sample16(const uint8_t* p) { return ReadS16(p); }
// Stores the low 16 bits, low byte first. Nothing is clamped here, so callers keep v within -32768
// ... 32767.
void PutSample16(uint8_t* p, int32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(uint32_t(v) >> 8);
}

// Ready for a PCM-only operation: decompressed, and PCM.
bool EnsurePcm(Sound& s) {
  // The result can be ignored: a failed Decompress leaves s compressed, which the next test
  // reports.
  if (!s.IsPcm()) Decompress(s);
  return s.IsPcm();
}

// Bytes of a sound of `frames` frames, checked against what a sound can
// hold.
int32_t SizeOf(int64_t frames, int32_t frameBytes) {
  // Multiplied in 64 bits so that the test sees the true size: 1,200,000,000 frames of 2 bytes
  // would wrap in 32 bits.
  int64_t size = frames * frameBytes;
  if (size > INT32_MAX) OutOfMemory();
  return int32_t(size);
}

// mpg123 is bound when a program first decodes MPEG audio.
#define TOBIK_MPG123_FUNCTIONS(X) X(mpg123_decode) X(mpg123_delete) X(mpg123_format) X(mpg123_format_none) X(mpg123_getformat) X(mpg123_init) X(mpg123_new) X(mpg123_open_feed) X(mpg123_param) X(mpg123_rates)
// The function list is expanded twice, here for the members and in Mpg123 for their binding, so a
// new function needs one entry there.
struct Mpg123Api {
  TOBIK_MPG123_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const Mpg123Api* Mpg123() {
  return BindLazily<Mpg123Api>({"libmpg123.so.0"}, [](Mpg123Api& api, LazyBinder& binder) {
    TOBIK_MPG123_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// Decodes MPEG audio with the library's own reader over the whole block.
bool DecodeMpeg(const uint8_t* data, size_t size, std::vector<uint8_t>& pcm, long& rate, int& channels) {
  const Mpg123Api* m = Mpg123();
  // Runs once and keeps its outcome: if the library or its initialisation fails at the first call,
  // later calls give false too.
  static bool ready = m && m->mpg123_init() == MPG123_OK;
  if (!ready) return false;
  mpg123_handle* h = m->mpg123_new(nullptr, nullptr);
  if (!h) return false;
  m->mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // All output formats are cleared, then 16-bit signed mono and stereo allowed at each rate the
  // library lists. Decompress relies on this, as it labels the result 16-bit.
  m->mpg123_format_none(h);
  const long* rates;
  size_t count;
  m->mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) m->mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  bool ok = m->mpg123_open_feed(h) == MPG123_OK;
  int encoding = 0;
  rate = 0;
  channels = 0;
  unsigned char out[16384];
  size_t done = 0;
  // The whole input is handed over here; the calls in the loop pass none and only drain what is
  // still decoded, one buffer at a time.
  int r = ok ? m->mpg123_decode(h, data, size, out, sizeof out, &done) : MPG123_ERR;
  for (;;) {
    // A new format may come with no samples yet, so it is read before `done` is looked at; without
    // it rate stays 0 and the decode counts as failed.
    if (r == MPG123_NEW_FORMAT) m->mpg123_getformat(h, &rate, &channels, &encoding);
    if (done) pcm.insert(pcm.end(), out, out + done);
    if (r == MPG123_ERR || r == MPG123_NEED_MORE || r == MPG123_DONE) break;
    // Bounds the memory a long stream can take; what was decoded up to here is kept and still
    // counts as success.
    if (pcm.size() > size_t(INT32_MAX) / 2) break;
    r = m->mpg123_decode(h, nullptr, 0, out, sizeof out, &done);
  }
  m->mpg123_delete(h);
  return rate > 0 && (channels == 1 || channels == 2) && !pcm.empty() && r != MPG123_ERR;
}

// Every other compressed format: the sound as its WAV file, decoded by the
// codec library. Of more than two channels the first two (front left and
// right) are kept.
bool DecodeOtherFormat(const Sound& s, std::vector<uint8_t>& pcm, long& rate, int& channels) {
  std::vector<uint8_t> wav = WavFileOf(s);
  std::vector<int16_t> samples;
  int32_t r = 0, c = 0;
  if (!DecodeWaveFile(wav.data(), wav.size(), size_t(INT32_MAX) / 2, samples, r, c)) return false;
  int kept = c >= 2 ? 2 : 1;
  // Counts whole frames of the source's c channels. With six channels, 6000 samples are 1000
  // frames, and samples 0 and 1 of each six are copied.
  size_t frames = samples.size() / size_t(c);
  pcm.resize(frames * size_t(kept) * 2);
  for (size_t i = 0; i < frames; ++i)
    for (int k = 0; k < kept; ++k) PutSample16(pcm.data() + 2 * (i * size_t(kept) + size_t(k)), samples[i * size_t(c) + size_t(k)]);
  rate = r;
  channels = kept;
  return frames > 0;
}

}  // namespace

// True when s is PCM on return. On failure s keeps its compressed data, since it is assigned only
// after decoding succeeded.
bool Decompress(Sound& s) {
  if (s.IsPcm()) return true;
  if (s.Size() <= s.DataOffset() || s.DataOffset() < 0) return false;
  std::vector<uint8_t> pcm;
  long rate;
  int channels;
  bool mpeg = s.FormatTag() == kFormatMpeg || s.FormatTag() == kFormatMpegLayer3;
  if (mpeg ? !DecodeMpeg(s.Bytes() + s.DataOffset(), size_t(s.Size() - s.DataOffset()), pcm, rate, channels)
           : !DecodeOtherFormat(s, pcm, rate, channels))
    return false;
  // Whole frames of 16-bit samples.
  size_t frameBytes = size_t(channels) * 2;
  // Drops a partial last frame: 10,002 bytes of stereo become 10,000.
  pcm.resize(pcm.size() / frameBytes * frameBytes);
  Sound out = Sound::New(SizeOf(int64_t(pcm.size() / frameBytes), int32_t(frameBytes)), int32_t(rate), kFormatPcm,
                         channels, 16, 0);
  if (!pcm.empty()) std::memcpy(out.MutableBytes(), pcm.data(), pcm.size());
  s = out;
  return true;
}

void To8Bit(Sound& s) {
  if (!EnsurePcm(s) || s.Bits() != 16) return;
  int32_t n = s.Size() / 2;
  Sound out = Sound::New(n, s.Rate(), kFormatPcm, s.Channels(), 8, 0);
  const uint8_t* in = s.Bytes();
  uint8_t* o = out.MutableBytes();
  // The high byte of the sample + 128, as unsigned, saturated.
  for (int32_t i = 0; i < n; ++i) {
    // 32896 is 32768 to make the sample unsigned plus 128 to round. Sample 0 gives 128, and 32767
    // gives 65663 >> 8 = 256, hence the cut to 255.
    int32_t b = (Sample16(in + 2 * i) + 32896) >> 8;
    o[i] = uint8_t(b > 255 ? 255 : b);
  }
  s = out;
}

void To16Bit(Sound& s) {
  if (!EnsurePcm(s) || s.Bits() != 8) return;
  int32_t n = s.Size();
  Sound out = Sound::New(SizeOf(n, 2), s.Rate(), kFormatPcm, s.Channels(), 16, 0);
  const uint8_t* in = s.Bytes();
  uint8_t* o = out.MutableBytes();
  // Silence at 128 becomes 0; the ends 0 and 255 become -32768 and 32512, so no clamp is needed.
  for (int32_t i = 0; i < n; ++i) PutSample16(o + 2 * i, in[i] * 256 - 32768);
  s = out;
}

void ToStereo(Sound& s) {
  if (!EnsurePcm(s) || s.Channels() != 1) return;
  int32_t width = s.Bits() / 8;
  int32_t n = s.Size() / width;
  Sound out = Sound::New(SizeOf(n, 2 * width), s.Rate(), kFormatPcm, 2, s.Bits(), 0);
  const uint8_t* in = s.Bytes();
  uint8_t* o = out.MutableBytes();
  for (int32_t i = 0; i < n; ++i) {
    std::memcpy(o + 2 * i * width, in + i * width, size_t(width));
    std::memcpy(o + (2 * i + 1) * width, in + i * width, size_t(width));
  }
  s = out;
}

void ToMono(Sound& s) {
  if (!EnsurePcm(s) || s.Channels() != 2) return;
  int32_t width = s.Bits() / 8;
  int32_t n = s.Size() / (2 * width);
  Sound out = Sound::New(n * width, s.Rate(), kFormatPcm, 1, s.Bits(), 0);
  const uint8_t* in = s.Bytes();
  uint8_t* o = out.MutableBytes();
  for (int32_t i = 0; i < n; ++i) {
    if (width == 2) {
      PutSample16(o + 2 * i, (Sample16(in + 4 * i) + Sample16(in + 4 * i + 2)) / 2);  // toward zero
    } else {
      // An odd sum is rounded down in even frames and up in odd ones, so the halves even out: 100
      // and 101 give 100, then 101.
      o[i] = uint8_t((in[2 * i] + in[2 * i + 1] + (i % 2)) / 2);
    }
  }
  s = out;
}

// Resamples by linear interpolation, output frame i reading at frame i * x of the input. Factor 2
// turns 1000 frames into 500. The rate stays, so pitch changes along with length.
void ChangeSpeed(Sound& s, double factor) {
  if (factor == 1 || !EnsurePcm(s)) return;
  double x = std::isnan(factor) ? 0.01 : factor < 0.01 ? 0.01 : factor > 100 ? 100 : factor;
  int32_t frameBytes = s.FrameBytes();
  int32_t frames = s.Size() / frameBytes;
  // Without a frame, frames - 1 below would be a negative index.
  if (frames == 0) return;
  double length = std::nearbyint(double(s.Size()) / x);
  // Tested as a double, since converting a value beyond int32_t is undefined.
  if (length > INT32_MAX) OutOfMemory();
  int32_t outFrames = int32_t(length) / frameBytes;
  Sound out = Sound::New(outFrames * frameBytes, s.Rate(), kFormatPcm, s.Channels(), s.Bits(), 0);
  const uint8_t* in = s.Bytes();
  uint8_t* o = out.MutableBytes();
  int32_t channels = s.Channels();
  bool wide = s.Bits() == 16;
  for (int32_t i = 0; i < outFrames; ++i) {
    double p = x * i;
    // Past the last frame both k and k1 stay on it, so b - a is 0 and the fraction no longer
    // matters.
    int32_t k = p < frames - 1 ? int32_t(p) : frames - 1;
    int32_t k1 = k + 1 < frames ? k + 1 : frames - 1;
    double fraction = p - k;
    if (fraction < 0) fraction = 0;
    for (int32_t c = 0; c < channels; ++c) {
      if (wide) {
        int32_t a = Sample16(in + 2 * (k * channels + c)), b = Sample16(in + 2 * (k1 * channels + c));
        PutSample16(o + 2 * (i * channels + c), a + int32_t(std::nearbyint((b - a) * fraction)));
      } else {
        int32_t a = in[k * channels + c], b = in[k1 * channels + c];
        o[i * channels + c] = uint8_t(a + int32_t(std::nearbyint((b - a) * fraction)));
      }
    }
  }
  s = out;
}

// Keeps pitch and duration: from 22050 to 44100 the factor is 0.5, which doubles the frames, and
// the new rate then plays them twice as fast. A rate out of range changes nothing.
void Resample(Sound& s, int32_t rate) {
  if (!EnsurePcm(s) || rate == s.Rate() || rate < int32_t(kLowestRate) || rate > int32_t(kHighestRate)) return;
  ChangeSpeed(s, double(s.Rate()) / rate);
  s.SetRate(rate);
}

void Concat(Sound& a, Sound b) {
  // If b cannot be decoded nothing is appended, though a may have been decompressed by then.
  if (!EnsurePcm(a) || !EnsurePcm(b)) return;
  if (a.Bits() == 16 || b.Bits() == 16) {
    To16Bit(a);
    To16Bit(b);
  }
  if (a.Channels() == 2 || b.Channels() == 2) {
    ToStereo(a);
    ToStereo(b);
  }
  if (a.Rate() != b.Rate()) {
    int32_t higher = a.Rate() > b.Rate() ? a.Rate() : b.Rate();
    // Sounds of unequal rates meet at a standard rate near the higher one: 8000 and 22050 give
    // 22050, 32000 and 48000 give 44100. Equal rates are kept as they are.
    int32_t rate = higher <= 11050 ? 11025 : higher <= 22100 ? 22050 : 44100;
    Resample(a, rate);
    Resample(b, rate);
  }
  int32_t frameBytes = a.FrameBytes();
  // Cut to whole frames, so that b starts on a frame boundary and its channels and bytes stay
  // aligned.
  int32_t head = a.Size() / frameBytes * frameBytes;
  int64_t size = int64_t(head) + b.Size();
  if (size > INT32_MAX) OutOfMemory();
  Sound out = Sound::New(int32_t(size), a.Rate(), kFormatPcm, a.Channels(), a.Bits(), 0);
  uint8_t* o = out.MutableBytes();
  if (head > 0) std::memcpy(o, a.Bytes(), size_t(head));
  if (b.Size() > 0) std::memcpy(o + head, b.Bytes(), size_t(b.Size()));
  a = out;
}

Sound Tone(double frequency, double duration) {
  double d = std::isnan(duration) || duration < 0 ? 0 : duration > 3600 ? 3600 : duration;
  double f = std::fabs(frequency);
  if (!(f >= 1)) f = 1;  // NaN too
  if (f > 11025) f = 11025;
  // A whole number of periods, at least one, so the tone ends near a zero crossing: 440 Hz for
  // 0.101 s gives 44 periods, which is 2205 samples.
  double g = std::nearbyint(d * f);
  if (g < 1) g = 1;
  int32_t n = int32_t(std::nearbyint(g / f * 22050));
  Sound s = Sound::New(SizeOf(n, 2), 22050, kFormatPcm, 1, 16, 0);
  uint8_t* o = s.MutableBytes();
  // The phase runs down from n to 1, so the wave heads for zero at its end.
  for (int32_t i = 0; i < n; ++i)
    PutSample16(o + 2 * i, int32_t(std::nearbyint(32767 * std::sin(2 * M_PI * f * (n - i) / 22050))));
  return s;
}

double Duration(const Sound& s) {
  if (s.IsPcm()) {
    int64_t perSecond = int64_t(s.Rate()) * s.FrameBytes();
    return perSecond > 0 ? double(s.Size()) / perSecond : 0;
  }
  // A compressed sound: its data at the average bytes per second of its
  // format block.
  if (s.DataOffset() < 12 || s.Size() < s.DataOffset()) return 0;
  // Bytes 8 to 11 of the format block hold the average bytes per second; the check above makes
  // sure they exist, and an average of 0 gives duration 0.
  uint32_t average = ReadU32(s.Bytes() + 8);
  return average ? double(s.Size() - s.DataOffset()) / average : 0;
}

}  // namespace tobik
