// Files and folders managed by path: what a file is, creating, deleting,
// copying and moving, permissions, extended attributes, times, and the
// process's current directory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform_files.h"

namespace tobik {

struct FileStamp {
  int64_t seconds = 0;  // since 1970, universal time
  int32_t nanoseconds = 0;
};

struct FileFacts {
  bool directory = false;
  bool regular = false;
  bool ownerWritable = false;
  bool compressed = false;  // the file system compresses it
  bool hasBirth = false;    // the file system records when it was made
  FileStamp access, write, birth;
};

// What `path` names, links followed; false when it names nothing.
bool PlatformFileFacts(const std::string& path, FileFacts& facts);
// The absolute path without links, "." or ".."; empty when it names nothing.
std::string PlatformRealPath(const std::string& path);
// A folder whose names can be listed.
bool PlatformCanList(const std::string& path);

// Makes an empty file, emptying one that is there.
bool PlatformCreateFile(const std::string& path);
// A file or link; folders are not removed.
bool PlatformDeleteFile(const std::string& path);
// An empty folder.
bool PlatformRemoveDirectory(const std::string& path);
// A copy of a regular file with its permissions and times, where nothing
// is yet; on failure nothing is left at `to`.
bool PlatformCopyFile(const std::string& from, const std::string& to);
// A new name for a file or folder where nothing is yet; a file moves to
// another file system as a copy.
bool PlatformMoveFile(const std::string& from, const std::string& to);
// Takes away every write permission, or gives the owner (and the others
// who may read it, as the umask allows) write permission.
bool PlatformSetWritable(const std::string& path, bool writable);

// An extended attribute of the user namespace ("user." is added); false
// when the file has none of that name or the file system keeps none.
bool PlatformGetUserAttribute(const std::string& path, const char* name, std::string& value);
bool PlatformSetUserAttribute(const std::string& path, const char* name, std::string_view value);

// Times of an open file; a null stamp leaves that time as it is.
bool PlatformSetFileTimes(FileHandle f, const FileStamp* access, const FileStamp* write);

bool PlatformCurrentDirectory(std::string& path);
bool PlatformChangeDirectory(const std::string& path);

}  // namespace tobik
