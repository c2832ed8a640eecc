// What programs do to sounds: bit depth, channels, rate, speed, joining,
// tones, decompression. Each works on the sound in place, decompresses a
// compressed sound first, and leaves one that stays compressed as it was.
#pragma once
#include <cstdint>

#include "audio/sound.h"

namespace tobik {

// A compressed sound (MPEG layers 1 to 3, and the wave formats the codec
// library knows) as 16-bit PCM at its own rate and channels; false, and
// the sound unchanged, when it cannot be.
bool Decompress(Sound& s);
void To8Bit(Sound& s);
void To16Bit(Sound& s);
void ToStereo(Sound& s);
void ToMono(Sound& s);
void Resample(Sound& s, int32_t rate);
void ChangeSpeed(Sound& s, double factor);
// `a` followed by `b`, both made alike first.
void Concat(Sound& a, Sound b);
Sound Tone(double frequency, double duration);
// Seconds of sound (0 for the empty sound).
double Duration(const Sound& s);

}  // namespace tobik
