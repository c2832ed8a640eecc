// Music: a MIDI song sequenced on the program thread and rendered by the
// synthesiser into the output stream, block by block as the stream asks.
// Polled once a tick; positions are what has been heard.
#pragma once
#include <cstdint>

#include "audio/sound.h"

namespace tobik {

constexpr double kNoMusicLength = 86400000;

void PlayMusic(const Music& music, bool loop);
void StopMusic();
void SetMusicPaused(bool paused);
void ToggleMusicPause();
bool MusicPaused();
bool MusicLoaded();
void SeekMusic(double ms);
double MusicPosition();  // ms
double MusicLength();    // ms
void MusicTick();
// A source of the output stream.
bool MusicSounding();
void RenderMusic(int32_t* mix, int32_t frames);
// Stops the music and lets the synthesiser go (the program's end).
void ShutDownMusic();

}  // namespace tobik
