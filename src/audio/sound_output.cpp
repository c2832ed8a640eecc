/*
 * Turns play requests into blocks of the output stream, with all playback state held in `out`.
 * PlaySound either gives a PCM sound a mixer channel or hands any other sound to direct mode,
 * which decodes it whole first. SoundTick then refills every block that has finished, by mixing
 * the channels or by copying decoded frames, and queues it again. Once nothing is left to play and
 * the queued blocks are done, StopAllSounds closes the stream and returns to mixing mode.
 */
#include "audio/sound_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "audio/output_stream.h"
#include "audio/sound_mixer.h"
#include "audio/sound_ops.h"
#include "platform/audio_device.h"

namespace tobik {

namespace {

constexpr int kChannels = 32;
constexpr int32_t kBlockFrames = kStreamBlockFrames;
// After a failed open or a sound that cannot be decoded, PlaySound ignores requests until
// SoundTick has counted this down to 0.
constexpr int32_t kQuietTicks = 36;

using Block = StreamBlock;

enum class Mode { Mixing, Direct };

// The wave mixer: a source of the output stream, and the one that fills
// its blocks while it plays.
struct Output {
  bool open = false, paused = false;
  Mode mode = Mode::Mixing;
  Sound current;
  Channel channels[kChannels];
  // Must change with each channel taken or freed: at 0, SoundTick mixes no more blocks and closes
  // the stream once the queued ones are done.
  int32_t active = 0;
  int32_t quiet = 0;  // ticks of the open-failure countdown
  // Direct mode: the decoded sound, the next frame, frames left, plays
  // left after this one, and the time where playback was positioned.
  Sound pcm;
  int64_t next = 0, left = 0;
  int32_t repeatsLeft = 0;
  double startTime = 0;
} out;

std::span<Block> Blocks() { return {StreamBlocks(), size_t(kStreamBlocks)}; }
void Refresh() { StreamRefresh(); }
bool AllDone() { return StreamAllDone(); }
void Queue(Block& b, int32_t frames) { StreamQueue(b, frames); }

bool OpenDevice() {
  out.open = StreamOpen();
  return out.open;
}

// Sounds are matched by their Record, so playing the same one again finds its running channel
// instead of taking a second.
Channel* ChannelOf(const Sound& s) {
  if (s.IsEmpty()) return nullptr;
  for (Channel& c : out.channels)
    if (c.end > 0 && c.sound.Record() == s.Record()) return &c;
  return nullptr;
}

void FreeChannel(Channel& c) {
  if (c.end <= 0) return;
  c = Channel();
  --out.active;
}

// The first free channel, or the one nearest its end (the first of equals).
Channel& ChooseChannel() {
  for (Channel& c : out.channels)
    if (c.end <= 0) return c;
  Channel* best = &out.channels[0];
  double bestLeft = 0;
  for (Channel& c : out.channels) {
    double left = c.end - std::nearbyint(c.position);
    if (&c == &out.channels[0] || left < bestLeft) best = &c, bestLeft = left;
  }
  return *best;
}

// The negated test sends NaN to endless along with anything that rounds below 1: 0.4 rounds to 0
// and repeats endlessly, while 2.6 gives 3 plays.
int32_t RepeatsOf(double repeats) {
  double r = std::nearbyint(repeats);
  return !(r >= 1) ? kEndless : r >= kEndless ? kEndless : int32_t(r);
}

// Frames of the decoded sound in one block's worth of output.
int64_t DirectChunk(const Sound& s) { return std::max<int64_t>(1, int64_t(kBlockFrames) * s.Rate() / kAudioRate); }

// The next part of a direct-mode sound, as device frames (nearest sample
// where its rate or channels differ).
void FillDirect(Block& b) {
  const Sound& s = out.pcm;
  int64_t take = std::min(out.left, DirectChunk(s));
  int32_t frameBytes = s.FrameBytes(), channels = s.Channels();
  // Rounds up so that the last source frame is not lost. With 4096-frame blocks at 22050 Hz, an
  // 8000 Hz sound gives take = 1486 and 4095.79 device frames, so 4096.
  int32_t frames = int32_t(std::min<int64_t>(kBlockFrames, (take * kAudioRate + s.Rate() - 1) / s.Rate()));
  if (s.Rate() == kAudioRate) frames = int32_t(take);
  for (int32_t f = 0; f < frames; ++f) {
    int64_t i = out.next + std::min<int64_t>(take - 1, int64_t(f) * s.Rate() / kAudioRate);
    const uint8_t* p = s.Bytes() + i * frameBytes;
    int16_t l = int16_t(uint16_t(p[0] | p[1] << 8));
    int16_t r = channels == 2 ? int16_t(uint16_t(p[2] | p[3] << 8)) : l;
    b.samples[2 * f] = l, b.samples[2 * f + 1] = r;
  }
  out.next += take;
  out.left -= take;
  Queue(b, frames);
}

void TickDirect() {
  Refresh();
  for (Block& b : Blocks()) {
    if (!b.done) continue;
    // Rewinding inside the block loop lets the next play go into the very next free block.
    if (out.left == 0 && out.repeatsLeft > 0) {
      --out.repeatsLeft;
      out.next = 0;
      out.left = out.pcm.Size() / out.pcm.FrameBytes();
      out.startTime = 0;
    }
    if (out.left == 0) break;
    FillDirect(b);
  }
  // The last blocks are still queued when `left` reaches 0, so closing before they are done would
  // cut off the end.
  if (out.left == 0 && out.repeatsLeft <= 0 && AllDone()) StopAllSounds();
}

void PlayDirect(const Sound& s, double repeats) {
  Sound pcm = s;
  // FillDirect reads 16-bit samples and divides by the rate, and a play needs at least one whole
  // frame.
  if (!Decompress(pcm) || pcm.Bits() != 16 || pcm.Size() < pcm.FrameBytes() || pcm.Rate() <= 0) {
    out.quiet = kQuietTicks;  // nothing here can play it
    return;
  }
  // Keeps the caller's sound, not the decoded copy: StopSound and SoundPlaying compare its Record,
  // and SetSoundPosition reads its format tag.
  out.current = s;
  out.mode = Mode::Direct;
  if (!OpenDevice()) {
    out.quiet = kQuietTicks;
    return;
  }
  out.pcm = pcm;
  out.next = 0;
  out.left = pcm.Size() / pcm.FrameBytes();
  out.repeatsLeft = RepeatsOf(repeats) - 1;
  out.startTime = 0;
}

}  // namespace

void PlaySound(const Sound& s, double volume, double balance, double speed, double repeats, bool restart) {
  if (out.quiet > 0 || s.IsEmpty() || s.Size() <= 0) return;
  // Direct mode has the stream to itself, so entering or leaving it ends everything that plays.
  if (!s.IsPcm() || out.mode == Mode::Direct) StopAllSounds();
  if (!s.IsPcm()) {
    PlayDirect(s, repeats);
    return;
  }
  if (s.FrameBytes() <= 0) return;
  out.mode = Mode::Mixing;
  out.current = s;
  if (out.paused) PauseSound(false);
  // Set up apart from the channels, so that a sound already playing can take the new gains and
  // step without losing its position.
  Channel set;
  SetUpChannel(set, s, volume, balance, speed);
  if (Channel* c = ChannelOf(s)) {
    c->gainLeft = set.gainLeft, c->gainRight = set.gainRight;
    c->step = set.step, c->offset = set.offset, c->start = set.start;
    c->repeats = RepeatsOf(repeats);
    if (restart) c->position = set.start;
    double reach = std::fabs(c->offset);
    // The offset may have changed, so the kept position is brought back into range: with end 1000,
    // 4-byte frames and offset -8 it may lie from -8 to 1004.
    c->position = std::clamp(c->position, -reach, reach + c->end - c->frameBytes);
    return;
  }
  Channel& c = ChooseChannel();
  // Tested before the channel is overwritten: one taken over from another sound is already
  // counted.
  if (c.end <= 0) ++out.active;
  c = set;
  c.sound = s;
  c.position = c.start;
  c.repeats = RepeatsOf(repeats);
  if (!out.open && !OpenDevice()) {
    FreeChannel(c);
    out.active = 0;
    out.quiet = kQuietTicks;
  }
}

void StopSound(const Sound& s) {
  if (out.mode == Mode::Direct) {
    if (!s.IsEmpty() && s.Record() == out.current.Record()) StopAllSounds();
    return;
  }
  // Only the channel is freed here; SoundTick closes the stream later if it was the last.
  if (Channel* c = ChannelOf(s)) FreeChannel(*c);
}

// Leaves `quiet` alone, so a countdown under way goes on.
void StopAllSounds() {
  StreamReset();
  StreamClose();
  for (Channel& c : out.channels) c = Channel();
  out.open = out.paused = false;
  out.active = 0;
  out.current = Sound();
  out.pcm = Sound();
  out.next = out.left = 0;
  out.repeatsLeft = 0;
  out.mode = Mode::Mixing;
}

void SoundTick() {
  if (out.quiet > 0) --out.quiet;
  if (!out.open || out.paused) return;
  if (out.mode == Mode::Direct) {
    TickDirect();
    return;
  }
  if (out.active == 0) {
    if (AllDone()) StopAllSounds();
    return;
  }
  Refresh();
  for (Block& b : Blocks()) {
    if (!b.done) continue;
    std::memset(b.samples, 0, sizeof b.samples);
    for (Channel& c : out.channels)
      if (c.end > 0 && !MixChannel(c, b.samples, kBlockFrames)) --out.active;
    Queue(b, kBlockFrames);
  }
}

// The other sources get the stream only while this one has not opened it.
void AudioSourcesTick() { OutputStreamTick(!out.open); }

double SoundPosition() {
  if (!out.open) return 0;
  if (out.mode == Mode::Direct)
    return double(StreamPlayedBytes()) / kAudioBytesPerSecond + out.startTime;
  const Channel* c = ChannelOf(out.current);
  if (!c) return 0;
  const Sound& s = c->sound;
  // Channel positions count bytes, hence bytes per second: 22050 Hz, 16 bits and 2 channels make
  // 88200, so position 44100 is 0.5 seconds.
  double perSecond = double(s.Rate()) * s.Bits() / 8 * s.Channels();
  return std::clamp(std::nearbyint(c->position), 0.0, double(c->end)) / perSecond;
}

void SetSoundPosition(double t) {
  if (!out.open || out.paused) return;
  // Written this way so that NaN also becomes 0.
  if (!(t >= 0)) t = 0;
  if (out.mode == Mode::Direct) {
    int32_t tag = out.current.FormatTag();
    if (tag != 2 && tag != kFormatMpegLayer3) return;
    const Sound& s = out.pcm;
    int64_t total = s.Size() / s.FrameBytes();
    // The 9e15 cap keeps a huge time within int64_t before the sound's length limits it.
    int64_t frame = std::min<int64_t>(total, int64_t(std::min(std::nearbyint(t * s.Rate()), 9e15)));
    out.next = frame;
    out.left = total - frame;
    out.startTime = double(frame) / s.Rate();
    // The played count starts again with the device.
    StreamReset();
    StreamClose();
    OpenDevice();
    return;
  }
  Channel* c = ChannelOf(out.current);
  if (!c) return;
  const Sound& s = c->sound;
  double perSecond = double(s.Rate()) * s.Bits() / 8 * s.Channels();
  t = std::min(t, c->end / perSecond);
  c->position = std::min(double(c->end), std::nearbyint(perSecond * t));
}

void PauseSound(bool paused) {
  // Without an open stream there is nothing to pause, so the request is dropped rather than
  // remembered.
  if (!out.open || out.paused == paused) return;
  StreamPause(paused);
  out.paused = paused;
}

bool SoundPaused() { return out.paused; }

// A paused sound still counts as playing.
bool SoundPlaying(const Sound& s) {
  if (!out.open || s.IsEmpty()) return false;
  if (out.mode == Mode::Direct) return s.Record() == out.current.Record();
  return ChannelOf(s) != nullptr;
}

bool SoundDeviceOpen() { return out.open; }

}  // namespace tobik
