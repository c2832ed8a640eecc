#include "net/serial_ports.h"

#include <algorithm>
#include <map>

namespace tobik {

PortState Ports;

namespace {

// Port names given on the command line, by key; they outlive programs.
std::map<std::string, std::string>& DeviceMap() {
  static std::map<std::string, std::string> map;
  return map;
}

bool IsOpen(int32_t slot) {
  return slot >= 0 && slot < kPortSlots && Ports.slots[slot].handle != kNoSerial;
}

// The settings go to the device and come back as it took them; what was
// waiting in either direction is dropped.
void ApplySettings(PortSlot& p) {
  SerialSettings& s = p.settings;
  if (s.stopBits != SerialStopBits::One) s.stopBits = s.dataBits < 6 ? SerialStopBits::OneAndHalf : SerialStopBits::Two;
  PlatformPurgeSerial(p.handle);
  PlatformWriteSerialSettings(p.handle, s);
  PlatformReadSerialSettings(p.handle, s);
}

// COMn for n from 1 to 256, without leading zeros; 0 for any other key.
int32_t ComNumberOf(std::string_view key) {
  if (key.substr(0, 4) == "\\\\.\\") key.remove_prefix(4);
  if (key.size() < 4 || key.size() > 6 || key.substr(0, 3) != "COM" || key[3] == '0') return 0;
  int32_t n = 0;
  for (char c : key.substr(3)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= 256 ? n : 0;
}

}  // namespace

std::string PortKeyOf(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ') continue;
    key += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  // Trimmed of the other blanks and controls at both ends.
  size_t first = 0, last = key.size();
  while (first < last && uint8_t(key[first]) <= 32) ++first;
  while (last > first && uint8_t(key[last - 1]) <= 32) --last;
  return key.substr(first, last - first);
}

bool MapPortDevice(std::string_view option, std::string& error) {
  size_t eq = option.find('=');
  if (eq == std::string_view::npos) {
    error = "wants NAME=DEVICE, for example COM1=/dev/ttyUSB0";
    return false;
  }
  std::string key = PortKeyOf(option.substr(0, eq));
  std::string device(option.substr(eq + 1));
  if (key.empty() || device.empty()) {
    error = "wants NAME=DEVICE, for example COM1=/dev/ttyUSB0";
    return false;
  }
  DeviceMap()[key] = device;
  return true;
}

std::string PortDeviceOf(const std::string& key) {
  auto it = DeviceMap().find(key);
  if (it != DeviceMap().end()) return it->second;
  int32_t n = ComNumberOf(key);
  return n ? PlatformSerialDeviceOf(n) : std::string();
}

int32_t OpenPort(const Text& name) {
  Text upper = name;
  upper.Upper();  // in the program's code page
  std::string device = PortDeviceOf(PortKeyOf(upper.View()));
  if (device.empty()) return -1;
  int32_t slot = 0;
  while (slot < kPortSlots && Ports.slots[slot].handle != kNoSerial) ++slot;
  if (slot == kPortSlots) return -1;
  SerialHandle h = PlatformOpenSerial(device);
  if (h == kNoSerial) return -1;

  PortSlot& p = Ports.slots[slot];
  p = PortSlot();
  p.handle = h;
  Ports.current = slot;
  // The kernel's queues are its own size; they start empty.
  PlatformPurgeSerial(h);
  if (!PlatformReadSerialSettings(h, p.settings)) p.settings = SerialSettings();
  // Raw, without flow control; parity checking stays as it was. The output
  // lines are under the program's control and start off.
  ApplySettings(p);
  p.chosenBits = p.settings.dataBits;
  PlatformSetSerialLine(h, SerialLine::Rts, false);
  PlatformSetSerialLine(h, SerialLine::Dtr, false);
  return slot;
}

void ClosePort(int32_t slot) {
  if (!IsOpen(slot)) return;
  PlatformCloseSerial(Ports.slots[slot].handle);
  Ports.slots[slot] = PortSlot();
}

void ClosePorts() {
  for (int32_t i = 0; i < kPortSlots; ++i) ClosePort(i);
}

void ReleasePortsAtExit() {
  for (const PortSlot& p : Ports.slots) PlatformReleaseSerial(p.handle);
}

void SelectPort(int32_t slot) {
  if (IsOpen(slot)) Ports.current = slot;
}

PortSlot* CurrentPort() { return IsOpen(Ports.current) ? &Ports.slots[Ports.current] : nullptr; }

void SetPortBaudRate(int32_t baud) {
  PortSlot* p = CurrentPort();
  if (!p || p->settings.baudRate == baud) return;
  p->settings.baudRate = baud;
  ApplySettings(*p);
}

void SetPortDataBits(int32_t bits) {
  PortSlot* p = CurrentPort();
  if (!p) return;
  uint8_t b = uint8_t(std::clamp(bits, 5, 8));
  // Compared with the bits chosen before, so that a device that keeps its
  // own framing is not set again (and its queues purged) for nothing.
  if (p->chosenBits == b) return;
  p->chosenBits = b;
  if (p->settings.dataBits == b) return;
  p->settings.dataBits = b;
  ApplySettings(*p);
}

void SetPortStopBits(bool moreThanOne) {
  PortSlot* p = CurrentPort();
  if (!p || (p->settings.stopBits != SerialStopBits::One) == moreThanOne) return;
  p->settings.stopBits = moreThanOne ? SerialStopBits::Two : SerialStopBits::One;
  ApplySettings(*p);
}

void SetPortParity(int32_t parity) {
  PortSlot* p = CurrentPort();
  if (!p) return;
  SerialParity want = parity >= 1 && parity <= 4 ? SerialParity(parity) : SerialParity::None;
  bool check = want != SerialParity::None;
  if (p->settings.parity == want && p->settings.parityCheck == check) return;
  p->settings.parity = want;
  p->settings.parityCheck = check;
  ApplySettings(*p);
}

void SetPortLine(SerialLine line, bool on) {
  PortSlot* p = CurrentPort();
  if (!p) return;
  PlatformSetSerialLine(p->handle, line, on);
  (line == SerialLine::Rts ? p->rts : p->dtr) = on;
}

int32_t PortMaskBits() {
  const PortSlot* p = CurrentPort();
  return p ? std::min(p->chosenBits, p->settings.dataBits) : 8;
}

bool ReadPortByte(uint8_t& byte) {
  byte = 0;
  PortSlot* p = CurrentPort();
  if (!p || PlatformReadSerial(p->handle, &byte, 1, kPortMsPerByte) != 1) return false;
  byte &= uint8_t((1u << PortMaskBits()) - 1);
  return true;
}

void WritePortBytes(const char* bytes, int32_t count) {
  PortSlot* p = CurrentPort();
  if (!p) return;
  uint8_t mask = uint8_t((1u << PortMaskBits()) - 1);
  // In pieces, each with its share of the time; a piece that does not go
  // out in its time ends the write.
  uint8_t chunk[4096];
  for (int32_t done = 0; done < count;) {
    int32_t n = std::min<int32_t>(count - done, int32_t(sizeof chunk));
    for (int32_t i = 0; i < n; ++i) chunk[i] = uint8_t(bytes[done + i]) & mask;
    if (PlatformWriteSerial(p->handle, chunk, n, n * kPortMsPerByte) != n) return;
    done += n;
  }
}

}  // namespace tobik
