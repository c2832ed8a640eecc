// Files and directories as the runtime uses them: positioned reads and
// writes on descriptors, and directory listings for name matching.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobik {

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// Opens for reading (existing files only) or for writing (created when
// missing, never truncated). kNoFile on failure.
FileHandle PlatformOpenFile(const std::string& path, bool write);
void PlatformCloseFile(FileHandle f);
// Bytes read (0 at the end), or -1 on failure.
int64_t PlatformReadAt(FileHandle f, void* buffer, int64_t count, int64_t offset);
// True when all bytes were written.
bool PlatformWriteAt(FileHandle f, const void* buffer, int64_t count, int64_t offset);
int64_t PlatformFileSize(FileHandle f);  // -1 on failure
bool PlatformSetFileSize(FileHandle f, int64_t size);
bool PlatformPathExists(const std::string& path);
// Makes a folder and the folders above it that are missing; true when it
// is there afterwards.
bool PlatformMakeDirectory(const std::string& path);
// The names in a directory (without "." and ".."); false when it cannot be read.
bool PlatformListDirectory(const std::string& path, std::vector<std::string>& names);
// The whole file, of at most `limit` bytes (the largest program file by
// default); false with "cannot open PATH: reason" or "cannot read ..." (a
// folder, a longer file or endless input).
constexpr uint64_t kReadLimitProgram = 0xFFFFFFFFu;
bool PlatformReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                           uint64_t limit = kReadLimitProgram);
// Makes `bytes` the content of what `path` names. A regular file (or none)
// is replaced whole by a new file written beside it, keeping the old
// file's mode (else 0666, or 0777 with `executable`, less the umask; an
// `executable` one gains the execute bits the umask allows); symbolic
// links are followed, or with `LinkRule::Replace` the link itself is
// replaced; anything else (a FIFO, a device) is written in place. False
// with the reason on failure, which leaves an old file as it was.
enum class LinkRule { Follow, Replace };
bool PlatformReplaceFile(const std::string& path, std::string_view bytes, bool executable, std::string& error,
                         LinkRule links = LinkRule::Follow);

}  // namespace tobik
