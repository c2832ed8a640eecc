// Fuzz target: any bytes as a sound or music file of the input file. The
// readers must never read past the bytes or trust a size they did not
// check; what reads as a sound is one that a WAV file gives back.
#include <cstdint>
#include <cstdlib>

#include "audio/sound_formats.h"
#include "base/memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return tobik::MemInit() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  size_t midi = MidiFileLength(data, size);
  if (midi > size) std::abort();
  SoundFile file;
  if (ParseSoundFile(data, size, true, file) != SoundParse::Sound) return 0;
  if (file.dataOffset < 0 || size_t(file.dataOffset) > file.block.size()) std::abort();
  // Written as a WAV file and read again, the sound is the same.
  Sound s = SoundOf(file);
  std::vector<uint8_t> wav = WavFileOf(s);
  SoundFile again;
  if (ParseSoundFile(wav.data(), wav.size(), false, again) != SoundParse::Sound) std::abort();
  if (again.block != file.block && file.formatTag == kFormatPcm) std::abort();
  return 0;
}
