// Serial devices as the runtime uses them: opened raw and exclusively, the
// line settings written and read back as the device took them, bytes in
// and out with time-outs, and the modem lines.
#pragma once
#include <cstdint>
#include <string>

namespace tobik {

using SerialHandle = int;
constexpr SerialHandle kNoSerial = -1;

enum class SerialParity : uint8_t { None, Odd, Even, Mark, Space };
enum class SerialStopBits : uint8_t { One, OneAndHalf, Two };

// The line settings of a port. Flow control, echo, line editing and
// translations are always off: a port carries bytes unchanged.
struct SerialSettings {
  int32_t baudRate = 1200;
  uint8_t dataBits = 8;  // 5 ... 8
  SerialParity parity = SerialParity::None;
  bool parityCheck = false;  // received bytes are checked against the parity
  SerialStopBits stopBits = SerialStopBits::One;
};

// The device of port COMn on this system (n from 1).
std::string PlatformSerialDeviceOf(int32_t n);
// Opens an existing serial device for reading and writing, raw, unless
// another holder has it; kNoSerial otherwise.
SerialHandle PlatformOpenSerial(const std::string& device);
// Gives up the exclusive hold, then closes.
void PlatformCloseSerial(SerialHandle h);
// Gives up the exclusive hold only, as the process ends; safe in a signal
// handler.
void PlatformReleaseSerial(SerialHandle h);
// False when the device has no settings to read.
bool PlatformReadSerialSettings(SerialHandle h, SerialSettings& settings);
// Writes what the device can take (a baud rate it does not know keeps the
// one it has); read the settings back to see what it took.
bool PlatformWriteSerialSettings(SerialHandle h, const SerialSettings& settings);
// Drops what is waiting in both directions.
void PlatformPurgeSerial(SerialHandle h);
// Up to `count` bytes, waiting at most `timeoutMs` in all; the number read
// (0 on a time-out, a hang-up or an error).
int32_t PlatformReadSerial(SerialHandle h, uint8_t* bytes, int32_t count, int32_t timeoutMs);
// Writes, waiting at most `timeoutMs` in all; the number written.
int32_t PlatformWriteSerial(SerialHandle h, const uint8_t* bytes, int32_t count, int32_t timeoutMs);
// Bytes received and not yet read.
int32_t PlatformSerialWaiting(SerialHandle h);

enum class SerialLine : uint8_t { Rts, Dtr, Cts, Dsr };
// Raises or lowers an output line (RTS, DTR); false when the device has none.
bool PlatformSetSerialLine(SerialHandle h, SerialLine line, bool on);
// The state of an input line (CTS, DSR); false when it cannot be read.
bool PlatformSerialLineOn(SerialHandle h, SerialLine line);

}  // namespace tobik
