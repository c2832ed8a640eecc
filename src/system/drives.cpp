/*
 * Turns a file-system type into a Windows drive-type code and tests whether a drive letter has a
 * folder behind it. The letter goes through DriveFolder, so the test follows the current mapping
 * of drives to folders.
 */
#include "system/drives.h"

#include "platform/platform_file_system.h"
#include "system/file_names.h"

namespace tobik {

namespace {

const char* const kRemoteTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs",
                                    "fuse.sshfs", "fuse.glusterfs", "fuse.davfs", "davfs", "fuse.rclone"};
const char* const kCdTypes[] = {"iso9660", "udf"};
const char* const kRamTypes[] = {"tmpfs", "ramfs"};

template <size_t N>
bool OneOf(const std::string& type, const char* const (&types)[N]) {
  for (const char* t : types)
    if (type == t) return true;
  return false;
}

}  // namespace

int32_t DriveTypeOf(const std::string& type, bool removable) {
  // The type's name decides before the removable flag: "udf" on a removable device gives
  // kDriveCdRom, not kDriveRemovable. A type in none of the lists counts as fixed.
  if (OneOf(type, kRemoteTypes)) return kDriveRemote;
  if (OneOf(type, kCdTypes)) return kDriveCdRom;
  if (OneOf(type, kRamTypes)) return kDriveRamDisk;
  if (removable) return kDriveRemovable;
  return kDriveFixed;
}

bool DrivePresent(char letter, bool readable) {
  std::string folder = DriveFolder(letter);
  FileFacts facts;
  if (!PlatformFileFacts(folder, facts) || !facts.directory) return false;
  return !readable || PlatformCanList(folder);
}

}  // namespace tobik
