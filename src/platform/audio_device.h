// The sound device: blocks of 22050 Hz stereo 16-bit samples queued from
// the program thread, no callback. SDL2's audio output where there is a
// desktop (or SDL_AUDIODRIVER names a driver); otherwise, or when SDL
// cannot open one, a silent device that consumes what is queued at the
// rate it would play, by the runtime's clock (virtual time included).
#pragma once
#include <cstdint>
#include <string>

namespace tobik {

constexpr int32_t kAudioRate = 22050;
constexpr int32_t kAudioFrameBytes = 4;
constexpr int32_t kAudioBytesPerSecond = kAudioRate * kAudioFrameBytes;

bool AudioDeviceOpen();
void AudioDeviceClose();
bool AudioDeviceIsOpen();
// Queues a block; false when the device refuses it.
bool AudioDeviceQueue(const uint8_t* data, uint32_t bytes);
// Blocks played to their end since the device opened.
int64_t AudioDeviceBlocksDone();
// Bytes played since the device opened.
int64_t AudioDevicePlayedBytes();
void AudioDevicePause(bool paused);
// Drops what is queued and not yet played.
void AudioDeviceReset();

// Records every block queued into a WAV file (empty: none); false when
// the file cannot be made.
bool AudioRecordTo(const std::string& path);
// Completes the recording's header; safe in exit steps. False when some of
// the recording could not be written (a full disk): the file then holds
// what came before, as a valid WAV file.
bool AudioRecordFinish();

}  // namespace tobik
