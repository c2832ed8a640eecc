// Files through POSIX calls; every backend shares them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform_files.h"

namespace tobik {

FileHandle PlatformOpenFile(const std::string& path, bool write) {
  if (path.empty()) return kNoFile;
  // Without O_TRUNC, opening for writing keeps what an existing file holds; PlatformSetFileSize is
  // what shortens it. The handle is then write-only, so PlatformReadAt on it returns -1.
  int fd = write ? open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat st;
  // Opening a directory read-only succeeds on POSIX, so the type is checked on the open
  // descriptor, which must be closed before giving up or it would leak.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

void PlatformCloseFile(FileHandle f) {
  if (f != kNoFile) close(f);
}

// pread may deliver less than asked, so the loop continues until `count` bytes or the end of the
// file. A short result therefore means the end was reached; an error gives -1 even after some
// bytes have arrived.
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
    // Zero counts as failure too, otherwise the loop could spin without progress. Bytes written
    // before the failure stay in the file.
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

bool PlatformReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool PlatformWriteWholeFile(const std::string& path, const std::string& bytes) {
  // The data goes to a neighbouring file first and rename puts it in place in one step, so a
  // failed write leaves the old file at `path` intact.
  std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose flushes the last buffered bytes, so its result counts; it stands first in the condition
  // so that the file is closed even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace tobik
