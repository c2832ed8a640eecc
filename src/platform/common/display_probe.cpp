/*
 * Finds out whether a display server accepts connections by connecting to its socket and closing
 * it at once, without speaking any protocol. DisplayReachable reads the environment and stops at
 * the first yes: a platform set for Qt, then the Wayland socket, then the X display.
 * DesktopBackend asks it before it loads or starts anything of the desktop.
 */
#include "platform/common/display_probe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tobik {

namespace {

bool ConnectUnix(const std::string& path, bool abstract) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  size_t offset = abstract ? 1 : 0;
  // One byte is kept free for the terminating zero of a file path or the leading zero of an
  // abstract name.
  if (path.size() + offset >= sizeof addr.sun_path) {
    close(fd);
    return false;
  }
  std::memcpy(addr.sun_path + offset, path.data(), path.size());
  // An abstract name is compared by its length, so no terminator may be counted.
  // "/tmp/.X11-unix/X0" has 17 characters and gives 18 either way: 17 and the end zero, or the
  // leading zero and 17.
  socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0;
  close(fd);
  return ok;
}

bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    ok = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is the local
// socket, named in the file system or in the abstract space.
bool XDisplayAnswers(const std::string& display) {
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon);
  // atoi stops at the dot, so "host:10.0" gives display 10, and TCP port 6010 below.
  int number = std::atoi(display.c_str() + colon + 1);
  if (host.empty() || host == "unix") {
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return ConnectUnix(path, false) || ConnectUnix(path, true);
  }
  return ConnectTcp(host, 6000 + number);
}

bool WaylandAnswers(const std::string& name) {
  if (!name.empty() && name[0] == '/') return ConnectUnix(name, false);
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  return dir && ConnectUnix(std::string(dir) + "/" + name, false);
}

}  // namespace

bool DisplayReachable() {
  // A platform chosen by hand (tests use "offscreen") is taken as it is.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && WaylandAnswers(wayland)) return true;
  const char* x = std::getenv("DISPLAY");
  return x && *x && XDisplayAnswers(x);
}

}  // namespace tobik
