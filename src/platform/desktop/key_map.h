// Qt's key events as Windows virtual-key codes, the codes programs read.
#pragma once
#include <Qt>
#include <cstdint>

namespace tobik {

// The key code of a key event: `key` and `modifiers` as Qt gives them,
// `scanCode` the X keycode (evdev + 8) and `keySym` the keysym where the
// platform gives them (0 otherwise). Left and right Shift, Ctrl and Alt
// come as 160-165; punctuation and digits of the main block by their place
// on the keyboard when the scan code is known. 0 for keys without a code.
int32_t VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers, uint32_t scanCode, uint32_t keySym);

}  // namespace tobik
