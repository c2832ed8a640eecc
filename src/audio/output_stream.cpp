/*
 * Mixes the wave mixer's samples with the other sources and hands the result to the sound device
 * in a small ring of blocks. A free block is filled or cleared and passed to StreamQueue, which
 * adds the sources, applies the gains and numbers the block; StreamRefresh frees it again once the
 * device's count has passed that number. The wave mixer drives this while it plays, and
 * OutputStreamTick takes over while it is idle, closing the device when nothing is left to play.
 */
#include "audio/output_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tobik {

namespace {

// Gains of the left and right side.
struct Gain {
  double left = 1, right = 1;
  bool Unity() const { return left == 1 && right == 1; }
};

struct SourceState {
  AudioSource source;
  Gain gain;
};

struct Stream {
  bool open = false;
  StreamBlock blocks[kStreamBlocks];
  int64_t queued = 0;  // blocks queued since the device opened
  int64_t queuedBytes = 0;
  Gain waveGain, masterGain;
} stream;

std::vector<SourceState>& Sources() {
  // Never destroyed: exit steps may still stop sounds.
  static auto* sources = new std::vector<SourceState>;
  return *sources;
}

bool OthersPlaying() {
  for (const SourceState& s : Sources())
    if (s.source.playing()) return true;
  return false;
}

// Limits loud sums instead of letting them wrap: 40000 becomes 32767.
int16_t Saturate(double v) { return int16_t(std::clamp(std::nearbyint(v), -32768.0, 32767.0)); }

}  // namespace

void SetAudioSources(std::span<const AudioSource> sources) {
  Sources().clear();
  for (const AudioSource& s : sources) Sources().push_back({s, {}});
}

namespace {
// Negative gains become 0. There is no upper limit, so a gain above 1 may reach the limits of
// Saturate.
Gain GainOf(double left, double right) { return {std::max(0.0, left), std::max(0.0, right)}; }
}  // namespace

int AudioSourceIndex(std::string_view name) {
  for (size_t i = 0; i < Sources().size(); ++i)
    if (name == Sources()[i].source.name) return int(i);
  return -1;
}

void SetAudioSourceGain(int source, double left, double right) {
  // An index out of range is ignored, including the -1 that AudioSourceIndex gives for an unknown
  // name.
  if (source >= 0 && size_t(source) < Sources().size()) Sources()[size_t(source)].gain = GainOf(left, right);
}
void SetAudioSourceGain(int source, double gain) { SetAudioSourceGain(source, gain, gain); }

void SetWaveGain(double left, double right) { stream.waveGain = GainOf(left, right); }
void SetWaveGain(double gain) { SetWaveGain(gain, gain); }
void SetMasterGain(double left, double right) { stream.masterGain = GainOf(left, right); }
void SetMasterGain(double gain) { SetMasterGain(gain, gain); }

bool StreamOpen() {
  if (stream.open) return true;
  for (StreamBlock& b : stream.blocks) b.done = true;
  stream.queued = 0;
  stream.queuedBytes = 0;
  stream.open = AudioDeviceOpen();
  return stream.open;
}

bool StreamIsOpen() { return stream.open; }

void StreamRefresh() {
  // Blocks are numbered from 0, so a count of 2 frees the blocks numbered 0 and 1.
  int64_t done = AudioDeviceBlocksDone();
  for (StreamBlock& b : stream.blocks)
    if (!b.done && b.number < done) b.done = true;
}

bool StreamAllDone() {
  StreamRefresh();
  for (const StreamBlock& b : stream.blocks)
    if (!b.done) return false;
  return true;
}

StreamBlock* StreamBlocks() { return stream.blocks; }

void StreamQueue(StreamBlock& b, int32_t frames) {
  // The wave mixer alone at full gain goes out exactly as it mixed.
  bool others = OthersPlaying();
  if (others || !stream.waveGain.Unity() || !stream.masterGain.Unity()) {
    std::vector<int32_t> mix(size_t(frames) * 2, 0);
    std::vector<double> sum(size_t(frames) * 2);
    // Samples alternate left and right, so odd indexes belong to the right side.
    auto side = [](const Gain& g, size_t i) { return i % 2 ? g.right : g.left; };
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = b.samples[i] * side(stream.waveGain, i);
    for (const SourceState& s : Sources()) {
      if (!s.source.playing()) continue;
      // Sources add into the buffer, so it is cleared for each one; otherwise an earlier source
      // would be added again with the next one's gain.
      std::fill(mix.begin(), mix.end(), 0);
      s.source.render(mix.data(), frames);
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += mix[i] * side(s.gain, i);
    }
    // Rounding and limiting happen once, after the master gain, so a sum that is too loud can
    // still be brought back into range by it.
    for (size_t i = 0; i < sum.size(); ++i) b.samples[i] = Saturate(sum[i] * side(stream.masterGain, i));
  }
  b.number = stream.queued;
  if (AudioDeviceQueue(reinterpret_cast<const uint8_t*>(b.samples), uint32_t(frames) * kAudioFrameBytes)) {
    b.done = false;
    ++stream.queued;
    // Raised only after the sources have rendered, because during rendering StreamQueuedBytes must
    // give the byte where this block starts. A block the device refuses does not count.
    stream.queuedBytes += int64_t(frames) * kAudioFrameBytes;
  }
}

void StreamReset() {
  if (stream.open) AudioDeviceReset();
  for (StreamBlock& b : stream.blocks) b.done = true;
}

void StreamClose() {
  if (!stream.open || OthersPlaying()) return;
  AudioDeviceClose();
  for (StreamBlock& b : stream.blocks) b.done = true;
  stream.open = false;
}

void StreamPause(bool paused) {
  if (stream.open) AudioDevicePause(paused);
}

int64_t StreamPlayedBytes() { return stream.open ? AudioDevicePlayedBytes() : 0; }
int64_t StreamQueuedBytes() { return stream.open ? stream.queuedBytes : 0; }

void OutputStreamTick(bool mixerIdle) {
  if (!mixerIdle) return;
  if (!OthersPlaying()) {
    // The device closes only after every queued block has been played, so the end of a sound is
    // not cut off.
    if (stream.open && StreamAllDone()) StreamClose();
    return;
  }
  if (!StreamOpen()) return;
  StreamRefresh();
  for (StreamBlock& b : stream.blocks) {
    if (!b.done) continue;
    // StreamQueue takes the samples already in the block as the wave mixer's part, so old ones
    // would be heard again.
    std::memset(b.samples, 0, sizeof b.samples);
    StreamQueue(b, kStreamBlockFrames);
  }
}

}  // namespace tobik
