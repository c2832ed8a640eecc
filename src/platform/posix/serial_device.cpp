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
#include <cstddef>
#include <cstring>
#include <vector>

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

// Bytes of a port read from the device and not yet taken: the start of a
// mark that has not come whole.
struct Received {
  SerialHandle handle;
  uint8_t bytes[3];
  int32_t count;
};
std::vector<Received> received;

Received& ReceivedOf(SerialHandle h) {
  for (Received& r : received)
    if (r.handle == h) return r;
  received.push_back({h, {}, 0});
  return received.back();
}

void ForgetReceived(SerialHandle h) {
  for (size_t i = 0; i < received.size(); ++i)
    if (received[i].handle == h) {
      received.erase(received.begin() + std::ptrdiff_t(i));
      return;
    }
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
  ForgetReceived(h);
  ioctl(h, TIOCNXCL);
  flock(h, LOCK_UN);
  close(h);
}

void PlatformReleaseSerial(SerialHandle h) {
  if (h != kNoSerial) ioctl(h, TIOCNXCL);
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
  if (h == kNoSerial) return;
  tcflush(h, TCIOFLUSH);
  ForgetReceived(h);
}

int32_t PlatformReadSerial(SerialHandle h, uint8_t* bytes, int32_t count, int32_t timeoutMs) {
  if (h == kNoSerial || count <= 0) return 0;
  int64_t deadline = NowMs() + timeoutMs;
  termios t;
  bool marked = tcgetattr(h, &t) == 0 && (t.c_iflag & PARMRK) != 0;
  Received& in = ReceivedOf(h);
  int32_t done = 0;
  while (done < count) {
    uint8_t b = 0;
    int32_t used = marked ? DecodeMarkedInput(in.bytes, in.count, b) : in.count > 0;
    if (!marked && used) b = in.bytes[0];
    if (used) {
      in.count -= used;
      std::memmove(in.bytes, in.bytes + used, size_t(in.count));
      bytes[done++] = b;
      continue;
    }
    // One more byte of the device (a mark can be three).
    ssize_t n = read(h, in.bytes + in.count, 1);
    if (n > 0) {
      in.count += int32_t(n);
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
  if (h == kNoSerial || ioctl(h, FIONREAD, &n) != 0 || n < 0) n = 0;
  for (const Received& r : received)
    if (r.handle == h) n += r.count;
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
