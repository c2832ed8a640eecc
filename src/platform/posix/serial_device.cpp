// Serial devices through termios: non-blocking descriptors timed with
// poll, the modem lines through their ioctls.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform_serial.h"
#include "platform/posix/serial_termios.h"

namespace tobik {

namespace {

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits for `events` until `deadline`; false on a time-out, a hang-up or an
// error of the device.
bool WaitFor(int fd, short events, int64_t deadline) {
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left < 0) left = 0;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, int(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (p.revents & events) return true;
    return false;  // POLLHUP, POLLERR, POLLNVAL alone
  }
}

int ModemBit(SerialLine line) {
  switch (line) {
    case SerialLine::Rts: return TIOCM_RTS;
    case SerialLine::Dtr: return TIOCM_DTR;
    case SerialLine::Cts: return TIOCM_CTS;
    case SerialLine::Dsr: return TIOCM_DSR;
  }
  return 0;
}

}  // namespace

std::string PlatformSerialDeviceOf(int32_t n) { return "/dev/ttyS" + std::to_string(n - 1); }

SerialHandle PlatformOpenSerial(const std::string& device) {
  if (device.empty()) return kNoSerial;
  // Non-blocking, so that opening does not wait for a carrier and reads and
  // writes are timed by poll; never the process's controlling terminal.
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kNoSerial;
  termios t;
  // Only terminals: a path that names a file or a pipe is no port. The lock
  // keeps out other holders that lock (and ourselves in another slot), the
  // exclusive mode those that do not, unless they are privileged.
  if (!isatty(fd) || tcgetattr(fd, &t) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    return kNoSerial;
  }
  return fd;
}

void PlatformCloseSerial(SerialHandle h) {
  if (h == kNoSerial) return;
  ioctl(h, TIOCNXCL);
  flock(h, LOCK_UN);
  close(h);
}

bool PlatformReadSerialSettings(SerialHandle h, SerialSettings& settings) {
  termios t;
  if (h == kNoSerial || tcgetattr(h, &t) != 0) return false;
  settings = SerialSettingsOf(t);
  return true;
}

bool PlatformWriteSerialSettings(SerialHandle h, const SerialSettings& settings) {
  termios t;
  if (h == kNoSerial || tcgetattr(h, &t) != 0) return false;
  PutSerialSettings(settings, t);
  return tcsetattr(h, TCSANOW, &t) == 0;
}

void PlatformPurgeSerial(SerialHandle h) {
  if (h != kNoSerial) tcflush(h, TCIOFLUSH);
}

int32_t PlatformReadSerial(SerialHandle h, uint8_t* bytes, int32_t count, int32_t timeoutMs) {
  if (h == kNoSerial || count <= 0) return 0;
  int64_t deadline = NowMs() + timeoutMs;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = read(h, bytes + done, size_t(count - done));
    if (n > 0) {
      done += int32_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing yet: wait. End of file or an error (a hang-up): stop.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
    if (!WaitFor(h, POLLIN, deadline)) break;
  }
  return done;
}

int32_t PlatformWriteSerial(SerialHandle h, const uint8_t* bytes, int32_t count, int32_t timeoutMs) {
  if (h == kNoSerial || count <= 0) return 0;
  int64_t deadline = NowMs() + timeoutMs;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = write(h, bytes + done, size_t(count - done));
    if (n > 0) {
      done += int32_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
    if (!WaitFor(h, POLLOUT, deadline)) break;
  }
  return done;
}

int32_t PlatformSerialWaiting(SerialHandle h) {
  int n = 0;
  if (h == kNoSerial || ioctl(h, FIONREAD, &n) != 0 || n < 0) return 0;
  return n;
}

bool PlatformSetSerialLine(SerialHandle h, SerialLine line, bool on) {
  int bit = ModemBit(line);
  return h != kNoSerial && ioctl(h, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool PlatformSerialLineOn(SerialHandle h, SerialLine line) {
  int bits = 0;
  return h != kNoSerial && ioctl(h, TIOCMGET, &bits) == 0 && (bits & ModemBit(line)) != 0;
}

}  // namespace tobik
