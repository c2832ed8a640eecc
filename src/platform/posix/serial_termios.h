// Line settings to and from termios, kept apart from the device calls so
// that the mapping can be checked without a device.
#pragma once
#include <termios.h>

#include "platform/platform_serial.h"

namespace tobik {

// Raw mode with the settings' framing; false when the baud rate has no
// speed code here (the speed in `t` is then left as it was).
bool PutSerialSettings(const SerialSettings& s, termios& t);
SerialSettings SerialSettingsOf(const termios& t);

}  // namespace tobik
