// The CD audio device the CD elements drive: a disc in the drive, or a CD
// image given with --cd, with the modes, positions and track table of a
// CD player. Playing streams the disc's samples into the output stream;
// positions are what has been heard. All times in milliseconds on the
// disc (the first track starting 2 s in).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

enum class CdMode { NotReady, DoorOpen, Stopped, Playing, Paused };

// The image to play instead of a drive (empty: the drive).
bool SetCdImage(std::string_view path, std::string& error);

bool CdDeviceOpen();
void CdDeviceClose();
CdMode CdDeviceMode();
double CdDevicePosition();
int32_t CdDeviceTracks();
double CdDeviceTrackStart(int32_t track);  // 1-based
double CdDeviceTrackLength(int32_t track);
// From the first track's start to the end of the last.
double CdDeviceLength();
// The track of a position and the position within it (75 frames a second).
void CdDeviceTrackOf(double ms, int32_t& track, int32_t& minutes, int32_t& seconds, int32_t& frames);
double CdDeviceTmsf(int32_t track, int32_t minutes, int32_t seconds, int32_t frames);
// Plays from there to the end of the disc.
void CdDevicePlay(double ms);
void CdDevicePause();
void CdDeviceStop();
void CdDeviceSeek(double ms);
void CdDeviceDoor(bool open);
// A source of the output stream.
bool CdSounding();
void RenderCd(int32_t* mix, int32_t frames);

}  // namespace tobik
