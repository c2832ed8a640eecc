#include "platform/posix/serial_termios.h"

#include <cstddef>

namespace tobik {

namespace {

struct Speed {
  int32_t baud;
  speed_t code;
};

const Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},         {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},       {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},     {38400, B38400},
#ifdef B57600
    {57600, B57600},
#endif
#ifdef B115200
    {115200, B115200},
#endif
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};

}  // namespace

bool PutSerialSettings(const SerialSettings& s, termios& t) {
  // Raw: no echo, line editing, signals, translations or flow control; a
  // broken-off line does not end the process.
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                         IXANY);
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CRTSCTS
  t.c_cflag &= ~tcflag_t(CRTSCTS);
#endif
#ifdef CMSPAR
  t.c_cflag &= ~tcflag_t(CMSPAR);
#endif
  t.c_cflag |= CREAD | CLOCAL;
  // Reads are timed with poll, never by the driver.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;

  uint8_t bits = s.dataBits < 5 ? 5 : s.dataBits > 8 ? 8 : s.dataBits;
  t.c_cflag |= kSizes[bits - 5];
  if (s.stopBits != SerialStopBits::One) t.c_cflag |= CSTOPB;  // 1.5 with five data bits
  switch (s.parity) {
    case SerialParity::None: break;
    case SerialParity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case SerialParity::Even: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
    case SerialParity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SerialParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
#else
    // No stick parity here: the device reads back without it.
    case SerialParity::Mark:
    case SerialParity::Space: break;
#endif
  }
  // Bytes received with an error come marked, so that they can read as
  // the error character (see DecodeMarkedInput).
  if (s.parityCheck) t.c_iflag |= INPCK | PARMRK;

  for (const Speed& sp : kSpeeds)
    if (sp.baud == s.baudRate) {
      cfsetispeed(&t, sp.code);
      cfsetospeed(&t, sp.code);
      return true;
    }
  return false;
}

SerialSettings SerialSettingsOf(const termios& t) {
  SerialSettings s;
  speed_t code = cfgetospeed(&t);
  s.baudRate = 0;
  for (const Speed& sp : kSpeeds)
    if (sp.code == code) s.baudRate = sp.baud;
  tcflag_t size = t.c_cflag & CSIZE;
  s.dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
  if (t.c_cflag & CSTOPB) s.stopBits = s.dataBits == 5 ? SerialStopBits::OneAndHalf : SerialStopBits::Two;
  if (t.c_cflag & PARENB) {
    bool odd = (t.c_cflag & PARODD) != 0;
#ifdef CMSPAR
    if (t.c_cflag & CMSPAR) s.parity = odd ? SerialParity::Mark : SerialParity::Space;
    else
#endif
      s.parity = odd ? SerialParity::Odd : SerialParity::Even;
  }
  s.parityCheck = (t.c_iflag & INPCK) != 0;
  return s;
}

int32_t DecodeMarkedInput(const uint8_t* bytes, int32_t count, uint8_t& byte) {
  if (count <= 0) return 0;
  if (bytes[0] != 0xFF) {
    byte = bytes[0];
    return 1;
  }
  if (count < 2) return 0;
  if (bytes[1] == 0xFF) {
    byte = 0xFF;
    return 2;
  }
  if (bytes[1] != 0) {
    // Not a mark: the driver sends none such; the bytes stand as they are.
    byte = 0xFF;
    return 1;
  }
  if (count < 3) return 0;
  byte = bytes[2] == 0 ? 0 : kSerialErrorByte;  // a break reads as 0
  return 3;
}

}  // namespace tobik
