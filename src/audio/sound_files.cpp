#include "audio/sound_files.h"

#include <cstring>
#include <vector>

#include "audio/sound_formats.h"
#include "system/files.h"

namespace tobik {

namespace {

// The input file's bytes from the current position to its end; the
// position moves past them.
std::vector<uint8_t> ReadRest() {
  int64_t size = InputFileSize();
  int64_t rest = size - Files.inputPos;
  if (rest <= 0) return {};
  if (rest > kPositionLimit - Files.inputPos) rest = kPositionLimit - Files.inputPos;
  std::vector<uint8_t> bytes(static_cast<size_t>(rest));
  ReadBlock(bytes.data(), int32_t(rest));
  return bytes;
}

void MoveInput(int32_t start, uint64_t by) {
  uint64_t to = uint64_t(start) + by;
  Files.inputPos = to < uint64_t(kPositionLimit) ? int32_t(to) : kPositionLimit;
}

}  // namespace

Sound LoadSound() {
  int32_t start = Files.inputPos;
  bool error = Files.fileError;
  std::vector<uint8_t> bytes = ReadRest();
  SoundFile file;
  if (ParseSoundFile(bytes.data(), bytes.size(), InputIsRealFile(), file) != SoundParse::Sound) {
    Files.inputPos = start;
    Files.fileError = true;
    return Sound();
  }
  Files.fileError = error;  // reading the rest up to the end is no error
  MoveInput(start, file.consumed);
  return SoundOf(file);
}

void SaveSound(const Sound& s) {
  std::vector<uint8_t> wav = WavFileOf(s);
  WriteBlock(wav.data(), int32_t(wav.size()));
}

Music LoadMusic() {
  int32_t start = Files.inputPos;
  bool error = Files.fileError;
  std::vector<uint8_t> bytes = ReadRest();
  size_t length = MidiFileLength(bytes.data(), bytes.size());
  if (length == 0) {
    Files.inputPos = start;
    Files.fileError = true;
    return Music();
  }
  Files.fileError = error;
  MoveInput(start, length);
  return Music::New(bytes.data(), int32_t(length));
}

void SaveMusic(const Music& m) { WriteBlock(m.Bytes(), m.Size()); }

}  // namespace tobik
