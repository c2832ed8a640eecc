#include "audio/sound_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/sound_formats.h"
#include "system/files.h"
#include "system/input_source.h"

namespace tobik {

namespace {

void MoveInput(int32_t start, uint64_t by) {
  uint64_t to = uint64_t(start) + by;
  Files.inputPos = to < uint64_t(kPositionLimit) ? int32_t(to) : kPositionLimit;
}

// Calls read(source) on the input file from its position; when it fails
// the position stays and the error flag is set.
template <class Reader>
bool ReadInput(Reader&& read) {
  int32_t start = Files.inputPos;
  bool error = Files.fileError;
  Files.fileError = false;
  int64_t size = InputFileSize();
  bool ok = !Files.fileError;
  if (ok) {
    InputFileSource source(start, size);
    ok = read(static_cast<ByteSource&>(source));
  }
  Files.inputPos = start;
  Files.fileError = error || !ok;
  return ok;
}

}  // namespace

Sound LoadSound() {
  int32_t start = Files.inputPos;
  SoundFile file;
  if (!ReadInput([&](ByteSource& source) {
        return ParseSoundFile(source, InputIsRealFile(), file) == SoundParse::Sound;
      }))
    return Sound();
  // A data chunk cut off by the end of the file gives what is there, as
  // reading past the end does.
  if (file.cutOff) Files.fileError = true;
  MoveInput(start, file.consumed);
  return SoundOf(file);
}

void SaveSound(const Sound& s) {
  std::vector<uint8_t> wav = WavFileOf(s);
  WriteBlock(wav.data(), int32_t(wav.size()));
}

Music LoadMusic() {
  int32_t start = Files.inputPos;
  uint64_t claim = 0;
  std::vector<uint8_t> bytes;
  if (!ReadInput([&](ByteSource& source) {
        claim = MidiFileClaim(source);
        if (claim == 0) return false;
        // A last track cut off by the end of the file gives what is there.
        bytes.resize(size_t(std::min<uint64_t>(claim, uint64_t(source.Size()))));
        return source.ReadAt(0, bytes.data(), bytes.size());
      }))
    return Music();
  if (bytes.size() < claim) Files.fileError = true;
  MoveInput(start, claim);
  return Music::New(bytes.data(), int32_t(bytes.size()));
}

void SaveMusic(const Music& m) { WriteBlock(m.Bytes(), m.Size()); }

}  // namespace tobik
