// Line settings through termios, for the framings a pseudo-terminal cannot
// hold: each row is written into a terminal left cooked, must come out raw
// with the row's flags, and must read back as the row (one and a half stop
// bits with five data bits). Port names and the --serial option.
#include <gtest/gtest.h>

#include <vector>

#include "net/serial_ports.h"
#include "platform/posix/serial_termios.h"

namespace tobik {
namespace {

struct FramingCase {
  SerialSettings in;
  tcflag_t size, cflagSet, cflagClear, iflagSet;
  SerialStopBits stopBack;
};

termios Cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | PARMRK | INPCK;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  t.c_cflag = CS8 | CRTSCTS | PARENB | PARODD | CSTOPB;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

TEST(SerialSettings, FramingsToTermiosAndBack) {
  using P = SerialParity;
  using S = SerialStopBits;
  const FramingCase cases[] = {
      {{9600, 8, P::None, false, S::One}, CS8, 0, PARENB | PARODD | CMSPAR | CSTOPB, 0, S::One},
      {{1200, 7, P::Even, true, S::One}, CS7, PARENB, PARODD | CMSPAR | CSTOPB, INPCK, S::One},
      {{2400, 7, P::Odd, true, S::Two}, CS7, PARENB | PARODD | CSTOPB, CMSPAR, INPCK, S::Two},
      {{4800, 6, P::Mark, true, S::One}, CS6, PARENB | PARODD | CMSPAR, CSTOPB, INPCK, S::One},
      {{19200, 5, P::Space, false, S::Two}, CS5, PARENB | CMSPAR | CSTOPB, PARODD, 0, S::OneAndHalf},
      {{115200, 5, P::None, false, S::OneAndHalf}, CS5, CSTOPB, PARENB | PARODD | CMSPAR, 0, S::OneAndHalf},
      {{57600, 8, P::Even, false, S::OneAndHalf}, CS8, PARENB | CSTOPB, PARODD | CMSPAR, 0, S::Two},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.baudRate << " baud, " << int(c.in.dataBits) << " bits, parity "
                                      << int(c.in.parity));
    termios t = Cooked();
    EXPECT_TRUE(PutSerialSettings(c.in, t));
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(t.c_cflag & c.cflagSet, c.cflagSet);
    EXPECT_EQ(t.c_cflag & c.cflagClear, 0u);
    // Checked input comes marked, for the error character.
    EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), c.iflagSet ? tcflag_t(INPCK | PARMRK) : 0u);
    // Raw: bytes pass unchanged, without flow control or modem waits.
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | IGNPAR), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));

    SerialSettings back = SerialSettingsOf(t);
    EXPECT_EQ(back.baudRate, c.in.baudRate);
    EXPECT_EQ(back.dataBits, c.in.dataBits);
    EXPECT_EQ(back.parity, c.in.parity);
    EXPECT_EQ(back.parityCheck, c.in.parityCheck);
    EXPECT_EQ(back.stopBits, c.stopBack);
  }
}

TEST(SerialSettings, UnknownBaudRateKeepsTheSpeed) {
  for (int32_t baud : {0, -9600, 14400, 9601, INT32_MIN}) {
    termios t = Cooked();
    EXPECT_FALSE(PutSerialSettings({baud, 8, SerialParity::None, false, SerialStopBits::One}, t)) << baud;
    EXPECT_EQ(cfgetospeed(&t), speed_t(B38400)) << baud;
    EXPECT_EQ(SerialSettingsOf(t).baudRate, 38400) << baud;
  }
}

TEST(SerialSettings, MarkedInput) {
  struct {
    std::vector<uint8_t> in;
    int32_t used;
    uint8_t byte;
  } cases[] = {
      {{}, 0, 0},
      {{0x41, 0xFF}, 1, 0x41},
      {{0x00}, 1, 0x00},
      {{0xFF}, 0, 0},                  // the rest of the mark still to come
      {{0xFF, 0xFF, 0x41}, 2, 0xFF},   // a received 0xFF
      {{0xFF, 0x00}, 0, 0},
      {{0xFF, 0x00, 0x41}, 3, 255},    // received with an error: the error character
      {{0xFF, 0x00, 0xFF}, 3, 255},
      {{0xFF, 0x00, 0x00}, 3, 0x00},   // a break
      {{0xFF, 0x41}, 1, 0xFF},         // no mark: taken as it is, the 0x41 next
  };
  for (const auto& c : cases) {
    uint8_t byte = 0;
    EXPECT_EQ(DecodeMarkedInput(c.in.data(), int32_t(c.in.size()), byte), c.used) << ::testing::PrintToString(c.in);
    if (c.used) {
      EXPECT_EQ(byte, c.byte) << ::testing::PrintToString(c.in);
    }
  }
}

TEST(SerialPorts, NamesAndDevices) {
  struct {
    const char* name;
    const char* key;
    const char* device;
  } cases[] = {
      {"COM1", "COM1", "/dev/ttyS0"},     {" com 2 ", "COM2", "/dev/ttyS1"},  {"\t\\\\.\\com10\r\n", "\\\\.\\COM10", "/dev/ttyS9"},
      {"COM256", "COM256", "/dev/ttyS255"}, {"COM257", "COM257", ""},        {"COM0", "COM0", ""},
      {"COM01", "COM01", ""},             {"COM", "COM", ""},                 {"COM1X", "COM1X", ""},
      {"LPT1", "LPT1", ""},               {"/dev/ttyS0", "/DEV/TTYS0", ""},   {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string key = PortKeyOf(c.name);
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(PortDeviceOf(key), c.device) << c.name;
  }
  std::string error;
  EXPECT_TRUE(MapPortDevice(" com 7=/dev/ttyUSB0", error));
  EXPECT_EQ(PortDeviceOf("COM7"), "/dev/ttyUSB0");
  EXPECT_TRUE(MapPortDevice("com7=/dev/pts/5=odd", error));
  EXPECT_EQ(PortDeviceOf("COM7"), "/dev/pts/5=odd");
  for (const char* bad : {"COM7", "=/dev/ttyS0", "COM7=", " =x"}) {
    error.clear();
    EXPECT_FALSE(MapPortDevice(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(PortDeviceOf("COM7"), "/dev/pts/5=odd");
}

}  // namespace
}  // namespace tobik
