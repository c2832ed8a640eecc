// Mixing 10 s of output from 32 channels at mixed speeds and balances,
// against SDL_MixAudioFormat mixing 32 streams already in the output's
// format into the same blocks; best of a number of rounds, milliseconds.
// Usage: bench_mixing ROUNDS
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sound_mixer.h"
#include "base/memory.h"

using namespace tobik;

namespace {

constexpr int kChannels = 32, kFrames = 4096;
constexpr int kBlocks = 22050 * 10 / kFrames + 1;

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (!MemInit()) return 1;
  // Sources of every layout, long enough to play through 10 s once.
  std::vector<Sound> sounds;
  const int layouts[4][3] = {{22050, 1, 16}, {11025, 2, 8}, {44100, 2, 16}, {22050, 1, 8}};
  for (int i = 0; i < kChannels; ++i) {
    const int* l = layouts[i % 4];
    int32_t frameBytes = l[1] * l[2] / 8;
    int32_t frames = l[0] * 25;  // 25 s: speeds up to 2 run 10 s without ending
    Sound s = Sound::New(frames * frameBytes, l[0], kFormatPcm, l[1], l[2], 0);
    uint8_t* b = s.MutableBytes();
    uint32_t seed = 99 + i;
    for (int32_t k = 0; k < frames * frameBytes; ++k) b[k] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    sounds.push_back(s);
  }
  // SDL's side: each stream as 22050 Hz stereo 16-bit, 10 s long.
  std::vector<std::vector<int16_t>> streams(kChannels, std::vector<int16_t>(size_t(kBlocks) * kFrames * 2));
  for (int i = 0; i < kChannels; ++i) {
    uint32_t seed = 7 + i;
    for (int16_t& v : streams[i]) v = int16_t((seed = seed * 1103515245u + 12345u) >> 16);
  }
  std::vector<int16_t> block(kFrames * 2);
  double tobik = 1e9, sdl = 1e9;
  for (int r = 0; r < rounds; ++r) {
    Channel channels[kChannels];
    for (int i = 0; i < kChannels; ++i) {
      SetUpChannel(channels[i], sounds[i], 0.3, (i % 9) - 4 + 0.5, 0.5 + (i % 7) * 0.25);
      channels[i].sound = sounds[i];
      channels[i].position = channels[i].start;
      channels[i].repeats = 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int b = 0; b < kBlocks; ++b) {
      std::memset(block.data(), 0, block.size() * 2);
      for (Channel& c : channels)
        if (c.end > 0) MixChannel(c, block.data(), kFrames);
    }
    tobik = std::min(tobik, Ms(t0));
    t0 = std::chrono::steady_clock::now();
    for (int b = 0; b < kBlocks; ++b) {
      std::memset(block.data(), 0, block.size() * 2);
      for (int i = 0; i < kChannels; ++i)
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(block.data()),
                           reinterpret_cast<const Uint8*>(&streams[i][size_t(b) * kFrames * 2]), AUDIO_S16LSB,
                           kFrames * 4, 38);
    }
    sdl = std::min(sdl, Ms(t0));
  }
  std::printf("%.2f %.2f\n", tobik, sdl);
  return 0;
}
