// The serial ports of a program: 64 slots, one of them current, each with
// its device and its line settings as the device took them. Every element
// works on the current slot; a closed one does nothing and reads the
// defaults. Failures of the device are not reported.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/text.h"
#include "platform/platform_serial.h"

namespace tobik {

constexpr int32_t kPortSlots = 64;
// Reads and writes wait 100 ms for each byte, with no constant part.
constexpr int32_t kPortMsPerByte = 100;

struct PortSlot {
  SerialHandle handle = kNoSerial;
  SerialSettings settings;  // as the device took them
  // The data bits the program chose. A line that cannot change its framing
  // (a pseudo-terminal keeps eight) still carries the program's
  // characters: bytes are masked to the fewer of these and the device's.
  uint8_t chosenBits = 8;
  bool rts = false, dtr = false;  // the output lines as last set
};

struct PortState {
  PortSlot slots[kPortSlots];
  int32_t current = 0;
};
extern PortState Ports;

// The slot opened, which becomes current; -1 when no slot is free, the name
// names no port or the device cannot be had.
int32_t OpenPort(const Text& name);
void ClosePort(int32_t slot);
void ClosePorts();
// Every exit, the forced one too: the devices' exclusive modes end, so
// that other programs can open them (the system closes the rest).
void ReleasePortsAtExit();
// Open slots only; anything else keeps the current one.
void SelectPort(int32_t slot);
// The current slot when it is open, else null.
PortSlot* CurrentPort();

void SetPortBaudRate(int32_t baud);
void SetPortDataBits(int32_t bits);  // clamped to 5 ... 8
void SetPortStopBits(bool moreThanOne);
void SetPortParity(int32_t parity);  // 0 ... 4; anything else is none
void SetPortLine(SerialLine line, bool on);

// Bits a byte keeps on the current port (8 when it is closed).
int32_t PortMaskBits();
// One byte masked to the data bits; false when none came in time.
bool ReadPortByte(uint8_t& byte);
// Each byte masked to the data bits.
void WritePortBytes(const char* bytes, int32_t count);

// Port names: upper case, trimmed, without spaces ("com 1" is "COM1").
std::string PortKeyOf(std::string_view name);
// --serial NAME=DEVICE: the port NAME is that device from now on.
bool MapPortDevice(std::string_view option, std::string& error);
// The device of a port name: the one mapped to it, else that of COMn; empty
// for any other name.
std::string PortDeviceOf(const std::string& key);

}  // namespace tobik
