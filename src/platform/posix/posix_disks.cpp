// Disks through statvfs, the process's mount table and sysfs.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/platform_disks.h"
#include "platform/platform_file_system.h"

namespace tobik {

namespace {

// Gathers size, id, type, removability and label for the disk that holds a folder. statvfs answers
// first and alone decides success; the rest is added when a mount is found and otherwise keeps its
// default. The folder's resolved path is matched against the mount table, because mount points
// there are real paths. The mount found then supplies both later lookups: its device numbers lead
// to the removable flag in sysfs, its source to a label under /dev/disk/by-label.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fields of the mount table escape space, tab, newline and backslash as
// three octal digits.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // The first digit stops at 3 so that the value fits in one byte: \040 gives 0 * 64 + 4 * 8 + 0
    // = 32, a space. A backslash without three such digits after it is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

struct Mount {
  std::string point, type, source;
  unsigned major = 0, minor = 0;
};

// The mount whose point holds `real` most closely; the later of two on
// the same point, which covers the earlier.
bool FindMount(const std::string& real, Mount& found) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  size_t best = 0;
  bool any = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, word;
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    // The number of optional fields varies from line to line, so they are skipped up to the lone
    // "-"; type and source follow it.
    while (fields >> word && word != "-") {
    }
    Mount m;
    if (!(fields >> m.type >> m.source)) continue;
    m.point = UnescapeMountField(point);
    m.source = UnescapeMountField(m.source);
    if (std::sscanf(device.c_str(), "%u:%u", &m.major, &m.minor) != 2) continue;
    const std::string& p = m.point;
    // The prefix must end at a path boundary: /mnt/a holds /mnt/a/x but not /mnt/ab. The root is a
    // case of its own, as its slash is already part of the prefix.
    bool holds = p == "/" || (real.compare(0, p.size(), p) == 0 && (real.size() == p.size() || real[p.size()] == '/'));
    if (holds && p.size() >= best) {
      best = p.size();
      found = m;
      any = true;
    }
  }
  return any;
}

// A partition is as removable as the disk it is part of.
bool IsRemovable(unsigned major, unsigned minor) {
  // Major number 0 marks file systems without a block device, such as tmpfs, so sysfs has no disk
  // to ask about.
  if (major == 0) return false;
  std::string dev = PlatformRealPath("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
  if (dev.empty()) return false;
  struct stat st;
  // In sysfs a partition's folder lies inside its disk's, and the flag belongs to the disk:
  // .../sdb/sdb1 becomes .../sdb.
  if (stat((dev + "/partition").c_str(), &st) == 0) dev = dev.substr(0, dev.find_last_of('/'));
  std::ifstream in(dev + "/removable");
  int flag = 0;
  return in >> flag && flag == 1;
}

std::string LabelOf(const std::string& source) {
  std::string device = PlatformRealPath(source);
  if (device.empty() || device.compare(0, 5, "/dev/") != 0) return "";
  const std::string folder = "/dev/disk/by-label";
  DIR* d = opendir(folder.c_str());
  if (!d) return "";
  std::string label;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // The entries are symbolic links named by label, so both sides are compared as resolved device
    // paths.
    if (PlatformRealPath(folder + "/" + name) == device) {
      label = DecodeDeviceLabel(name);
      break;
    }
  }
  closedir(d);
  return label;
}

}  // namespace

std::string DecodeDeviceLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    int hi, lo;
    // hi and lo are set inside the condition and used only when both are hex digits: \x20 gives 2
    // * 16 + 0 = 32, a space. Anything else passes through unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && (hi = HexDigit(name[i + 2])) >= 0 &&
        (lo = HexDigit(name[i + 3])) >= 0) {
      out += char(hi * 16 + lo);
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

bool PlatformDiskFacts(const std::string& folder, DiskFacts& facts) {
  facts = DiskFacts();
  struct statvfs vfs;
  if (folder.empty() || statvfs(folder.c_str(), &vfs) != 0) return false;
  facts.totalBytes = uint64_t(vfs.f_blocks) * vfs.f_frsize;
  // f_bavail leaves out the blocks reserved for privileged users. Both counts are in units of
  // f_frsize, and widening before the multiplication keeps large disks from overflowing.
  facts.freeBytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
  facts.fileSystemId = uint64_t(vfs.f_fsid);
  Mount m;
  if (FindMount(PlatformRealPath(folder), m)) {
    facts.fileSystemType = m.type;
    facts.removable = IsRemovable(m.major, m.minor);
    facts.label = LabelOf(m.source);
  }
  return true;
}

}  // namespace tobik
