// The files sounds and music come in: WAV (any PCM layout, compressed
// formats kept as stored), MPEG audio streams, standard MIDI and RIFF RMID
// files. Parsed from bytes in memory; every size a header gives is checked
// against the bytes there before anything is taken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/sound.h"
#include "base/byte_source.h"

namespace tobik {

struct SoundFile {
  int32_t rate = 0, formatTag = kFormatPcm, channels = 1, bits = 16, dataOffset = 0;
  std::vector<uint8_t> block;  // the data block: a compressed format's block first
  uint64_t consumed = 0;       // bytes of the file the sound took (a WAV's whole RIFF chunk)
  bool cutOff = false;         // the data chunk ran past the end: what was there is taken
};

enum class SoundParse { Sound, NotASound, Broken };

// A WAV file, else an MPEG audio stream (behind an ID3 tag if there is
// one, taken to the end of the bytes without a closing "TAG" block).
// `mpegAllowed`: the bytes are a real file's rest, which an MPEG stream
// takes whole. A WAV file reads its headers and its data chunk alone.
SoundParse ParseSoundFile(ByteSource& source, bool mpegAllowed, SoundFile& out);
SoundParse ParseSoundFile(const uint8_t* bytes, size_t size, bool mpegAllowed, SoundFile& out);
Sound SoundOf(const SoundFile& file);

// The bytes of a sound as a WAV file.
std::vector<uint8_t> WavFileOf(const Sound& s);

// The length the MIDI or RMID file at the start of the source claims, its
// track headers read where they lie; 0 when it is none. The last track may
// claim more than the source holds.
uint64_t MidiFileClaim(ByteSource& source);
// The length of the whole MIDI or RMID file at the start of the bytes, or
// 0 when they are none or it is cut off.
size_t MidiFileLength(const uint8_t* bytes, size_t size);

}  // namespace tobik
