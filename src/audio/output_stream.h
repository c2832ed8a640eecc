// The one output stream: three 16384-byte blocks of 22050 Hz stereo 16-bit
// samples on the sound device, refilled once a tick. The wave mixer fills
// the blocks while it plays; every other source (music, CD audio) is
// mixed into each block with its gain, and keeps the stream going alone
// while the mixer is idle. Everything queued is what --audio-out records.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/audio_device.h"

namespace tobik {

constexpr int kStreamBlocks = 3;
constexpr int32_t kStreamBlockBytes = 16384;
constexpr int32_t kStreamBlockFrames = kStreamBlockBytes / kAudioFrameBytes;

struct StreamBlock {
  bool done = true;
  int64_t number = -1;  // the device's count of the block
  int16_t samples[kStreamBlockFrames * 2];
};

// A source other than the wave mixer.
struct AudioSource {
  const char* name;
  // Whether it has anything to play now.
  bool (*playing)();
  // Adds its next `frames` frames (left, right) into `mix`.
  void (*render)(int32_t* mix, int32_t frames);
};

// The sources after the wave mixer, in the order they are mixed; each has
// a gain of 1 until set.
void SetAudioSources(std::span<const AudioSource> sources);
// A gain for both sides, or one for the left and one for the right.
void SetAudioSourceGain(int source, double gain);
void SetAudioSourceGain(int source, double left, double right);
// The source of that name; -1 when none is.
int AudioSourceIndex(std::string_view name);
// The wave mixer's gain and the gain of everything together.
void SetWaveGain(double gain);
void SetWaveGain(double left, double right);
void SetMasterGain(double gain);
void SetMasterGain(double left, double right);

// For the wave mixer: the device opens when the first source needs it.
bool StreamOpen();
bool StreamIsOpen();
// Marks the blocks the device has played as free again.
void StreamRefresh();
bool StreamAllDone();
StreamBlock* StreamBlocks();
// Mixes the other sources and the gains into the block and queues it.
void StreamQueue(StreamBlock& b, int32_t frames);
// Drops what is queued and not yet played.
void StreamReset();
// Closes the device unless another source still plays.
void StreamClose();
void StreamPause(bool paused);
int64_t StreamPlayedBytes();
// Bytes queued since the device opened: where the block being filled
// starts, for the sources that report what has been played.
int64_t StreamQueuedBytes();

// The timer tick's part after the wave mixer: while the mixer is idle the
// other sources fill the free blocks themselves.
void OutputStreamTick(bool mixerIdle);

}  // namespace tobik
