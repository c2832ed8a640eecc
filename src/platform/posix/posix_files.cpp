// Files through POSIX calls; every backend shares them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform_files.h"

namespace tobik {

// Provides file access by handle, folder creation and listing, and whole-file reading and
// replacement. Handles are plain descriptors, and reads and writes through them name their offset,
// so no shared file position is involved. Whole-file reading is bounded by a limit even where the
// size is unknown in advance. Replacement writes a temporary file beside the target and renames it
// over the target, so a reader sees either the old contents or the new. Transfers repeat after
// partial results and interrupting signals.
FileHandle PlatformOpenFile(const std::string& path, bool write) {
  if (path.empty()) return kNoFile;
  // Opening for writing creates a missing file but keeps the contents of an existing one; the
  // handle cannot be read from.
  int fd = write ? open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat st;
  // A folder can be opened for reading without an error, so it is turned away here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

void PlatformCloseFile(FileHandle f) {
  if (f != kNoFile) close(f);
}

// Fewer bytes than asked for means the file ended there. An error gives -1, even when some bytes
// had already arrived.
int64_t PlatformReadAt(FileHandle f, void* buffer, int64_t count, int64_t offset) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = pread(f, static_cast<char*>(buffer) + done, size_t(count - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool PlatformWriteAt(FileHandle f, const void* buffer, int64_t count, int64_t offset) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(f, static_cast<const char*>(buffer) + done, size_t(count - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

int64_t PlatformFileSize(FileHandle f) {
  struct stat st;
  return fstat(f, &st) == 0 ? int64_t(st.st_size) : -1;
}

bool PlatformSetFileSize(FileHandle f, int64_t size) { return ftruncate(f, off_t(size)) == 0; }

bool PlatformPathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool PlatformMakeDirectory(const std::string& path) {
  struct stat st;
  // An existing folder counts as success, an empty path as failure.
  if (path.empty() || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return !path.empty();
  size_t slash = path.find_last_of('/');
  // Parents are made first: /a/b/c asks for /a/b, which asks for /a, and the slash at position 0
  // ends the recursion. A trailing slash works too: a/b/ first makes a/b, then finds it by EEXIST.
  if (slash != std::string::npos && slash > 0 && !PlatformMakeDirectory(path.substr(0, slash))) return false;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  // Something of that name may be there: only a folder will do.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlatformListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* d = opendir(path.empty() ? "." : path.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return true;
}

bool PlatformReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                           uint64_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // fopen can open a folder for reading and only the read would fail, so this gives a clearer
  // message.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    error = "cannot read " + path + ": it is a folder";
    return false;
  }
  auto tooLong = [&] {
    error = "cannot read " + path + ": it is larger than " + std::to_string(limit) + " bytes";
    return false;
  };
  bytes.clear();
  // A regular file's size is known; a pipe or device may never end, and
  // stops at the limit.
  if (S_ISREG(st.st_mode)) {
    if (uint64_t(st.st_size) > limit) {
      std::fclose(f);
      return tooLong();
    }
    bytes.reserve(size_t(st.st_size));
  }
  uint8_t buf[65536];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // bytes never holds more than limit, so the subtraction cannot wrap. With a limit of 100000, a
    // first block of 65536 leaves room for 34464, and a second full block is too much. This also
    // catches a regular file that grew after its size was taken.
    if (n > limit - bytes.size()) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  bool failed = std::ferror(f);
  // fclose may change errno, so the reason for a read error is kept first.
  int saved = errno;
  std::fclose(f);
  if (tooLarge) {
    bytes.clear();
    bytes.shrink_to_fit();
    return tooLong();
  }
  if (failed) {
    error = "cannot read " + path + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

namespace {

// The folder part without its slash: "a" gives ".", "/a" gives "/", "/x/a" gives "/x".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What a chain of symbolic links ends at (which need not exist).
std::string FollowLinks(std::string path) {
  // The bound ends a circle of links; the path reached by then is returned.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    // A link's size is the length of its target, though some file systems report 0. The spare byte
    // shows truncation: a result that fills the buffer may have been cut short.
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0 || size_t(n) >= buf.size()) break;
    std::string to(buf.data(), size_t(n));
    // A relative target counts from the folder of the link, not from the current directory.
    path = to[0] == '/' ? to : DirectoryOf(path) + "/" + to;
  }
  return path;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool PlatformReplaceFile(const std::string& path, std::string_view bytes, bool executable, std::string& error,
                         LinkRule links) {
  auto fail = [&](const std::string& what) {
    error = "cannot write " + path + ": " + what + ": " + std::strerror(errno);
    return false;
  };
  std::string target = links == LinkRule::Follow ? FollowLinks(path) : path;
  struct stat st;
  bool exists = (links == LinkRule::Follow ? stat(target.c_str(), &st) : lstat(target.c_str(), &st)) == 0;
  // A link that is replaced is no file to keep the mode of.
  if (exists && S_ISLNK(st.st_mode)) exists = false;
  // A device or pipe is written in place, since a rename would put a regular file where it stood.
  if (exists && !S_ISREG(st.st_mode)) {
    int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail("open");
    bool ok = WriteAll(fd, bytes);
    return (close(fd) == 0 && ok) || fail("write");
  }
  mode_t mask = umask(0);
  umask(mask);
  // An executable can run: its owner may start it, and so may everyone the
  // umask lets start new programs.
  mode_t mode = exists ? st.st_mode & 07777 : (executable ? 0777 : 0666) & ~mask;
  // An existing file of mode 0644 becomes 0755 under umask 022. The owner's bit is added whatever
  // the umask says.
  if (executable) mode |= (0111 & ~mask) | 0100;
  size_t slash = target.find_last_of('/');
  // The temporary file sits in the target's folder because rename cannot cross file systems: x/a
  // gets x/.a. and six characters that mkstemp fills in.
  std::string temp = DirectoryOf(target) + "/." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return fail("create a file beside it");
  // mkstemp creates the file for its owner alone. The final mode is set before the rename, so the
  // target never shows the temporary one; fchmod ignores the umask, which is why it was applied
  // above.
  bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), target.c_str()) == 0) return true;
  // unlink may change errno, which the message still needs.
  int saved = errno;
  unlink(temp.c_str());
  errno = saved;
  return fail("write");
}

}  // namespace tobik
