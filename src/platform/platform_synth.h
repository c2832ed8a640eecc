// A General MIDI software synthesiser that renders on the program thread:
// MIDI messages go in, 22050 Hz stereo samples come out, so the same calls
// give the same samples on every run. FluidSynth with the sound font that
// TOBIK_SOUNDFONT names, else the system's General MIDI font.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

struct PlatformSynth;

// Null when the library or a sound font is missing; music then plays
// silently, with its length and positions still right.
PlatformSynth* SynthOpen(int32_t rate);
void SynthClose(PlatformSynth* synth);
// A channel message: status byte and up to two data bytes.
void SynthMessage(PlatformSynth* synth, uint8_t status, uint8_t data1, uint8_t data2);
// A system-exclusive message without its F0 and F7 bytes.
void SynthSysex(PlatformSynth* synth, const uint8_t* data, size_t size);
// Every voice off at once and the controllers to their defaults.
void SynthReset(PlatformSynth* synth);
// Adds `frames` frames (left, right) into `mix`, scaled to 16-bit range.
void SynthRender(PlatformSynth* synth, int32_t* mix, int32_t frames);

}  // namespace tobik
