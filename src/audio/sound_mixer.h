// One channel of the software mixer and its mixing into a block of
// stereo 16-bit frames.
#pragma once
#include <cstdint>

#include "audio/sound.h"

namespace tobik {

constexpr int32_t kEndless = 1 << 30;

struct Channel {
  int32_t end = 0;  // bytes of the sound's data; 0: the channel is free
  const uint8_t* samples = nullptr;
  double gainLeft = 0, gainRight = 0;
  double position = 0;  // byte position in the source
  double step = 0;      // source bytes per output frame, negative backwards
  double offset = 0;    // between the left and right read positions
  int32_t repeats = 0;  // plays left; kEndless stands for endless
  Sound sound;
  // The source's layout, and where a play starts.
  int32_t bits = 16, channels = 1, frameBytes = 2;
  double start = 0;
};

// How a sound plays on a channel: gains from volume and balance, step from
// speed, the stereo offset and the start position.
void SetUpChannel(Channel& c, const Sound& s, double volume, double balance, double speed);

// Mixes the channel into `out` (stereo frames, interleaved) from frame
// `from` to `frames`; false when it played its last repeat (it is then
// free).
bool MixChannel(Channel& c, int16_t* out, int32_t frames);

// Whether mixing may use AVX2 where the processor has it (tests switch
// it off to try the other path).
extern bool MixerMayUseAvx2;

}  // namespace tobik
