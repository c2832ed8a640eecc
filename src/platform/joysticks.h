// Joysticks 0 to 3 as the system reports them: the range and position of
// the x, y and z axes and the buttons. Real devices come from SDL2's
// joystick and game-controller API; an input script's joysticks replace
// the real one of the same number.
#pragma once
#include <cstdint>

namespace tobik {

constexpr int kJoysticks = 4;

struct PlatformJoystick {
  int32_t min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  int32_t position[3] = {0, 0, 0};
  uint32_t buttons = 0;  // bit k: button k + 1 down
};

// False when joystick n is not there.
bool PlatformReadJoystick(int32_t n, PlatformJoystick& out);

// Input scripts: joystick n is plugged in or out, an axis (0-5: x y z r u
// v) moves to value / 1000000 of its range from -1 to 1, a button (0
// first) goes down or up, the hat points at hundredths of degrees (-1:
// centred).
void ScriptJoystick(int32_t n, bool connected);
void ScriptJoystickAxis(int32_t n, int32_t axis, int32_t value);
void ScriptJoystickButton(int32_t n, int32_t button, bool down);
void ScriptJoystickPov(int32_t n, int32_t hundredths);

void JoysticksInit();
void JoysticksTerm();

}  // namespace tobik
