#include "platform/sdl/sdl_api.h"
#include "platform/audio_device.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/platform.h"

namespace tobik {

namespace {

struct Device {
  bool open = false, paused = false;
  SDL_AudioDeviceID sdl = 0;  // 0: the silent device
  int64_t queuedBytes = 0;    // since open
  std::deque<int64_t> blockEnds;  // byte counts at which queued blocks end
  int64_t blocksDone = 0;
  // The silent device: bytes consumed, and the clock it consumes by.
  int64_t consumed = 0, lastNow_ms = 0, carry = 0;
} device;

const SdlApi* sdl = nullptr;
int recordFd = -1;
uint32_t recordedBytes = 0;
bool recordFailed = false;

bool WantSdl() { return PlatformCapsInUse().sound; }

// Sound libraries print their complaints about missing sound cards to
// standard error, which belongs to the program; they are hidden while the
// device opens unless TOBIK_AUDIO_MESSAGES=1.
struct QuietStderr {
  int saved = -1;
  QuietStderr() {
    if (std::getenv("TOBIK_AUDIO_MESSAGES")) return;
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    std::fflush(stderr);
    saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved >= 0) dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    dup2(saved, 2);
    close(saved);
  }
};

void OpenSdl() {
  sdl = LoadSdl();
  if (!sdl) return;
  QuietStderr quiet;
  if (!sdl->SDL_WasInit(SDL_INIT_AUDIO) && sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the program thread
  device.sdl = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device.sdl) sdl->SDL_PauseAudioDevice(device.sdl, 0);
}

// The silent device plays at the device's rate while something is queued
// and it is not paused; what an empty queue cannot play is lost time.
void AdvanceSilent() {
  int64_t now = PlatformNow_ms();
  int64_t dt = now - device.lastNow_ms;
  device.lastNow_ms = now;
  if (device.paused || dt <= 0) return;
  int64_t budget = device.carry + dt * kAudioRate;
  int64_t frames = budget / 1000;
  int64_t available = (device.queuedBytes - device.consumed) / kAudioFrameBytes;
  device.carry = frames <= available ? budget % 1000 : 0;
  device.consumed += std::min(frames, available) * kAudioFrameBytes;
}

int64_t Played() {
  if (!device.open) return 0;
  if (device.sdl) return device.queuedBytes - int64_t(sdl->SDL_GetQueuedAudioSize(device.sdl));
  AdvanceSilent();
  return device.consumed;
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void WriteHeader() {
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 36 + recordedBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  h[20] = 1, h[21] = 0, h[22] = 2, h[23] = 0;  // PCM, 2 channels
  PutLe32(h + 24, kAudioRate);
  PutLe32(h + 28, kAudioBytesPerSecond);
  h[32] = kAudioFrameBytes, h[33] = 0, h[34] = 16, h[35] = 0;
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, recordedBytes);
  if (pwrite(recordFd, h, sizeof h, 0) != ssize_t(sizeof h)) recordFailed = true;
}

// A write that fails (a full disk) ends the recording: what it holds up
// to there stays a valid file.
void Record(const uint8_t* data, uint32_t bytes) {
  if (recordFd < 0 || recordFailed) return;
  // A WAV file counts its bytes in 32 bits.
  if (bytes > 0xFFFFFFFFu - 36 - recordedBytes) {
    recordFailed = true;
    return;
  }
  for (uint32_t done = 0; done < bytes;) {
    ssize_t n = write(recordFd, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      recordFailed = true;
      // Whole frames only: a part written before the failure goes.
      if (ftruncate(recordFd, 44 + off_t(recordedBytes)) != 0) {
      }
      return;
    }
    done += uint32_t(n);
  }
  recordedBytes += bytes;
}

}  // namespace

bool AudioDeviceOpen() {
  if (device.open) return true;
  device = Device();
  if (WantSdl()) OpenSdl();
  device.lastNow_ms = PlatformNow_ms();
  device.open = true;
  return true;
}

void AudioDeviceClose() {
  if (!device.open) return;
  if (device.sdl) sdl->SDL_CloseAudioDevice(device.sdl);
  device = Device();
}

bool AudioDeviceIsOpen() { return device.open; }

bool AudioDeviceQueue(const uint8_t* data, uint32_t bytes) {
  if (!device.open) return false;
  if (device.sdl && sdl->SDL_QueueAudio(device.sdl, data, bytes) != 0) return false;
  if (!device.sdl) AdvanceSilent();
  device.queuedBytes += bytes;
  device.blockEnds.push_back(device.queuedBytes);
  Record(data, bytes);
  return true;
}

int64_t AudioDeviceBlocksDone() {
  int64_t played = Played();
  while (!device.blockEnds.empty() && device.blockEnds.front() <= played) {
    device.blockEnds.pop_front();
    ++device.blocksDone;
  }
  return device.blocksDone;
}

int64_t AudioDevicePlayedBytes() { return Played(); }

void AudioDevicePause(bool paused) {
  if (!device.open || device.paused == paused) return;
  if (!device.sdl) AdvanceSilent();
  device.paused = paused;
  if (device.sdl) sdl->SDL_PauseAudioDevice(device.sdl, paused ? 1 : 0);
}

void AudioDeviceReset() {
  if (!device.open) return;
  // What was queued counts as played: every block is done.
  if (device.sdl) sdl->SDL_ClearQueuedAudio(device.sdl);
  else device.consumed = device.queuedBytes;
  device.blocksDone += int64_t(device.blockEnds.size());
  device.blockEnds.clear();
}

bool AudioRecordTo(const std::string& path) {
  if (path.empty()) return true;
  recordFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (recordFd < 0) return false;
  recordedBytes = 0;
  recordFailed = false;
  WriteHeader();
  lseek(recordFd, 44, SEEK_SET);
  return !recordFailed;
}

bool AudioRecordFinish() {
  if (recordFd < 0) return true;
  WriteHeader();
  return !recordFailed;
}

}  // namespace tobik
