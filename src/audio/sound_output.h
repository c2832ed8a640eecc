// Playing sounds: 32 channels mixed into a 22050 Hz stereo 16-bit stream
// of three 16384-byte blocks, refilled once a tick; a compressed sound
// plays alone in direct mode, decoded as it is queued.
#pragma once
#include <cstdint>

#include "audio/sound.h"

namespace tobik {

void PlaySound(const Sound& s, double volume, double balance, double speed, double repeats, bool restart);
void StopSound(const Sound& s);
void StopAllSounds();
void SetSoundPosition(double seconds);
double SoundPosition();
void PauseSound(bool paused);
bool SoundPaused();
bool SoundPlaying(const Sound& s);
bool SoundDeviceOpen();
// The timer tick's part: refills and queues the blocks that played.
void SoundTick();
// After it: the other sources of the output stream (music, CD audio) fill
// the blocks themselves while no sound plays.
void AudioSourcesTick();

}  // namespace tobik
