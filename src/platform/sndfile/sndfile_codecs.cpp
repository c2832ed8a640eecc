/*
 * Decodes a WAV file held in memory to 16-bit samples through libsndfile, which is bound on first
 * use. DecodeWaveFile wraps the bytes in a MemoryFile, and the library reads them through the
 * callbacks, which share its position `at`. Frames are then pulled in chunks and appended until
 * the data or the sample limit ends.
 */
#include "platform/sound_codecs.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/common/lazy_library.h"

namespace tobik {

namespace {

// Bound when a compressed sound is first decoded.
#define TOBIK_SNDFILE_FUNCTIONS(X) X(sf_open_virtual) X(sf_command) X(sf_readf_short) X(sf_close)
struct SndfileApi {
  TOBIK_SNDFILE_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const SndfileApi* LoadSndfile() {
  return BindLazily<SndfileApi>({"libsndfile.so.1"}, [](SndfileApi& api, LazyBinder& binder) {
    TOBIK_SNDFILE_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// A file in memory as the library's virtual file.
struct MemoryFile {
  const uint8_t* bytes;
  sf_count_t size, at;
};

sf_count_t Length(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->size : 0;
  sf_count_t to = base + offset;
  // Standing exactly at the end is allowed. A refused seek leaves the position as it was.
  if (to < 0 || to > f->size) return -1;
  f->at = to;
  return to;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  // Reads are cut to what remains: with size 100 and position 90, a request for 32 copies 10.
  sf_count_t n = std::max<sf_count_t>(0, std::min(count, f->size - f->at));
  if (n > 0) std::memcpy(out, f->bytes + f->at, size_t(n));
  f->at += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

bool DecodeWaveFile(const uint8_t* wav, size_t size, size_t maxSamples, std::vector<int16_t>& samples,
                    int32_t& rate, int32_t& channels) {
  const SndfileApi* lib = LoadSndfile();
  if (!lib) return false;
  // Borrows `wav` without copying; the library holds a pointer to this local until sf_close.
  MemoryFile file{wav, sf_count_t(size), 0};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* sf = lib->sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) return false;
  // The lower bound keeps the division by frameSamples valid, the upper one limits the size of
  // `chunk`.
  bool ok = info.channels >= 1 && info.channels <= 1024 && info.samplerate > 0;
  if (ok) {
    // Floating-point data beyond full scale is clipped, not wrapped.
    lib->sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    rate = info.samplerate;
    channels = info.channels;
    size_t frameSamples = size_t(info.channels);
    std::vector<int16_t> chunk(4096 * frameSamples);
    for (;;) {
      // Room is counted in whole frames: a limit of 10 with 6 stereo samples held leaves 2 frames.
      // The inner min keeps the unsigned subtraction from wrapping.
      size_t room = (maxSamples - std::min(maxSamples, samples.size())) / frameSamples;
      sf_count_t want = sf_count_t(std::min<size_t>(4096, room));
      if (want == 0) break;
      sf_count_t got = lib->sf_readf_short(sf, chunk.data(), want);
      if (got <= 0) break;
      samples.insert(samples.end(), chunk.begin(), chunk.begin() + ptrdiff_t(size_t(got) * frameSamples));
    }
  }
  lib->sf_close(sf);
  return ok && !samples.empty();
}

}  // namespace tobik
