// The disk that holds a folder: its size and free space, the file
// system's id and type, and what the system knows of its device.
#pragma once
#include <cstdint>
#include <string>

namespace tobik {

struct DiskFacts {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;  // what the user may still fill
  uint64_t fileSystemId = 0;
  std::string fileSystemType;  // of the mount that holds the folder
  bool removable = false;      // the mount's block device says so
  std::string label;           // the device's label (UTF-8), empty when none
};

bool PlatformDiskFacts(const std::string& folder, DiskFacts& facts);

// A name of /dev/disk/by-label with its escapes (\x20 ...) undone.
std::string DecodeDeviceLabel(const std::string& name);

}  // namespace tobik
