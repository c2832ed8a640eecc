// Line settings to and from termios, kept apart from the device calls so
// that the mapping can be checked without a device.
#pragma once
#include <termios.h>

#include <cstdint>

#include "platform/platform_serial.h"

namespace tobik {

// Raw mode with the settings' framing; false when the baud rate has no
// speed code here (the speed in `t` is then left as it was).
bool PutSerialSettings(const SerialSettings& s, termios& t);
SerialSettings SerialSettingsOf(const termios& t);

// What a byte received with a parity or framing error reads as.
constexpr uint8_t kSerialErrorByte = 255;
// With parity checking on, input comes marked (PARMRK): a byte with an
// error as 0xFF 0x00 byte, a break as 0xFF 0x00 0x00 and the byte 0xFF
// doubled. The number of bytes the first received byte takes, with that
// byte in `byte`; 0 when the mark is not complete yet.
int32_t DecodeMarkedInput(const uint8_t* bytes, int32_t count, uint8_t& byte);

}  // namespace tobik
