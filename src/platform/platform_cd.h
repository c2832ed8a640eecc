// The computer's CD drive: its table of contents, raw audio sectors (2352
// bytes of 44100 Hz stereo 16-bit samples) and its door. libcdio, bound
// when a program first uses the CD; none when there is no drive.
#pragma once
#include <cstdint>
#include <vector>

namespace tobik {

struct DriveTrack {
  int32_t startSector;  // logical block address
  int32_t sectors;
  bool audio;
};

struct PlatformCdDrive;

PlatformCdDrive* CdDriveOpen();
void CdDriveClose(PlatformCdDrive* drive);
// The disc's tracks in order; false when no disc is in (or the door is open).
bool CdDriveTracks(PlatformCdDrive* drive, std::vector<DriveTrack>& tracks);
bool CdDriveRead(PlatformCdDrive* drive, int32_t sector, int32_t count, uint8_t* out);
void CdDriveDoor(PlatformCdDrive* drive, bool open);

}  // namespace tobik
