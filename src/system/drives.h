// Drives as programs know them, on the folders their letters stand for.
#pragma once
#include <cstdint>
#include <string>

namespace tobik {

// The system's drive-type codes.
enum : int32_t {
  kDriveUnknown = 0,
  kDriveNoRoot = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

// The code for a mount of that file-system type on a device that is or is
// not removable.
int32_t DriveTypeOf(const std::string& fileSystemType, bool removable);

// The drive's folder is there; with `readable`, its names can be read too.
bool DrivePresent(char letter, bool readable);

}  // namespace tobik
