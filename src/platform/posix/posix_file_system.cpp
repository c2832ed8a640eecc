// Files and folders by path, through POSIX and Linux calls.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/platform_file_system.h"

namespace tobik {

namespace {

// Queries and changes files by path, reporting failure through a false or empty result. Most
// operations turn down an empty path before making a system call. Moving builds on copying: a
// rename is tried first, and a regular file that must cross file systems is copied and then
// removed at its source. Copy and move both refuse an existing destination, and a failed copy
// removes what it had created. Times pass through the two stamp converters, where a null stamp
// means to leave that time alone.
FileStamp StampOf(const struct statx_timestamp& t) { return {t.tv_sec, int32_t(t.tv_nsec)}; }

timespec TimespecOf(const FileStamp* s) {
  if (!s) return {0, UTIME_OMIT};
  return {time_t(s->seconds), long(s->nanoseconds)};
}

// write may take fewer bytes than it is given, so the loop goes on from where it stopped; a signal
// before any byte was written just repeats the call.
bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

// umask can read the mask only by setting it, so it is set to 0 and put back at once. The mask
// belongs to the whole process.
mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool PlatformFileFacts(const std::string& path, FileFacts& facts) {
  facts = FileFacts();
  if (path.empty()) return false;
  struct statx st;
  // With no flags statx follows symbolic links, so the facts are those of the link's target.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
  facts.directory = S_ISDIR(st.stx_mode);
  facts.regular = S_ISREG(st.stx_mode);
  facts.ownerWritable = (st.stx_mode & S_IWUSR) != 0;
  // The mask tells whether the file system reports this attribute at all; without that the
  // attribute bit means nothing.
  facts.compressed = (st.stx_attributes_mask & STATX_ATTR_COMPRESSED) && (st.stx_attributes & STATX_ATTR_COMPRESSED);
  facts.access = StampOf(st.stx_atime);
  facts.write = StampOf(st.stx_mtime);
  // Not every file system records a birth time; when it is missing, birth keeps its default and
  // hasBirth is false.
  facts.hasBirth = (st.stx_mask & STATX_BTIME) != 0;
  if (facts.hasBirth) facts.birth = StampOf(st.stx_btime);
  return true;
}

// Every part of the path must exist, otherwise the result is empty. realpath allocates its answer
// here, so it is copied and freed.
std::string PlatformRealPath(const std::string& path) {
  if (path.empty()) return "";
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string out = real;
  free(real);
  return out;
}

bool PlatformCanList(const std::string& path) {
  struct stat st;
  // Reading a folder yields its names, but reaching its entries also takes execute permission, so
  // both are asked for.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), R_OK | X_OK) == 0;
}

bool PlatformCreateFile(const std::string& path) {
  if (path.empty()) return false;
  // An existing file is emptied, not refused.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return close(fd) == 0;
}

bool PlatformDeleteFile(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, as unlink does: a link to a folder can be deleted, a folder
  // cannot.
  if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

bool PlatformRemoveDirectory(const std::string& path) { return !path.empty() && rmdir(path.c_str()) == 0; }

bool PlatformCopyFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  // O_EXCL fails when the destination exists. The unlink after a failed copy relies on this: it
  // can only meet a file created here.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  static char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    // End of file (0) leaves ok true; a read error has already made it false, and the short
    // circuit keeps a negative count from WriteAll.
    if (n <= 0 || !(ok = WriteAll(out, buffer, size_t(n)))) break;
  }
  timespec times[2] = {st.st_atim, st.st_mtim};
  // The umask may have taken bits from the mode given to open, so it is set again. The times come
  // after the last write, which would otherwise change them.
  ok = ok && fchmod(out, st.st_mode & 0777) == 0 && futimens(out, times) == 0;
  // close stands first so that it runs even after a failure; it can also report a late write
  // error.
  ok = close(out) == 0 && ok;
  close(in);
  if (!ok) unlink(to.c_str());
  return ok;
}

bool PlatformMoveFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return false;
  int error = 0;
#ifdef RENAME_NOREPLACE
  // The kernel checks and renames in one step, so no file appearing in between can be overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  error = errno;
  // EINVAL and ENOSYS mean the flag is not supported, and EXDEV that the paths are on different
  // file systems; each has a way on below. Other errors, such as EEXIST, are final.
  if (error != EINVAL && error != ENOSYS && error != EXDEV) return false;
#endif
  if (error != EXDEV) {
    // A file system that cannot refuse to replace: look first.
    struct stat there;
    if (lstat(to.c_str(), &there) == 0) return false;
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
  }
  if (!S_ISREG(st.st_mode) || !PlatformCopyFile(from, to)) return false;
  if (unlink(from.c_str()) == 0) return true;
  // The source could not be removed, so the copy goes instead and the file does not end up in both
  // places.
  unlink(to.c_str());
  return false;
}

bool PlatformSetWritable(const std::string& path, bool writable) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  // Group and others gain write only where they can read and the umask allows it; shifting right
  // by one turns a read bit into its write bit. Mode 0444 becomes 0644 under umask 022, but 0664
  // under umask 002.
  if (writable) mode |= S_IWUSR | (((mode & (S_IRGRP | S_IROTH)) >> 1) & ~CurrentUmask());
  else mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  return chmod(path.c_str(), mode) == 0;
}

bool PlatformGetUserAttribute(const std::string& path, const char* name, std::string& value) {
  value.clear();
  std::string key = std::string("user.") + name;
  char buffer[256];
  ssize_t n = getxattr(path.c_str(), key.c_str(), buffer, sizeof buffer);
  if (n < 0 && errno == ERANGE) {
    // Longer than attributes of ours ever are: its size, then the value.
    n = getxattr(path.c_str(), key.c_str(), nullptr, 0);
    if (n < 0) return false;
    value.resize(size_t(n));
    n = getxattr(path.c_str(), key.c_str(), value.data(), value.size());
    if (n < 0) return false;
    // The value may have shrunk since its size was asked; if it grew, the second call fails.
    value.resize(size_t(n));
    return true;
  }
  if (n < 0) return false;
  value.assign(buffer, size_t(n));
  return true;
}

bool PlatformSetUserAttribute(const std::string& path, const char* name, std::string_view value) {
  std::string key = std::string("user.") + name;
  // Flag 0 creates the attribute or replaces its value.
  return !path.empty() && setxattr(path.c_str(), key.c_str(), value.data(), value.size(), 0) == 0;
}

bool PlatformSetFileTimes(FileHandle f, const FileStamp* access, const FileStamp* write) {
  timespec times[2] = {TimespecOf(access), TimespecOf(write)};
  return f != kNoFile && futimens(f, times) == 0;
}

bool PlatformCurrentDirectory(std::string& path) {
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return false;
  path = cwd;
  free(cwd);
  return true;
}

bool PlatformChangeDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

}  // namespace tobik
