// The keyboard, the mouse and the joysticks as programs read them: a key
// table and rings of keys and characters filled by the input filter from
// the events of the message loop, button states and clicks, the mouse in
// field squares, cursor regions, joysticks polled at most once a tick.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/icon.h"

namespace tobik {

constexpr int kRingSize = 20;

struct KeyRing {
  uint8_t codes[kRingSize];
  int32_t first = 0, count = 0;
  // A full ring drops its oldest code.
  void Put(uint8_t c);
  bool Take(uint8_t& c);
  void Clear() { first = count = 0; }
};

enum LockKey { kNumLock, kCapsLock, kScrollLock, kInsertLock, kLockKeys };

struct CursorRegion {
  int32_t left, bottom, right, top;  // field pixels
  Icon icon;
};

struct JoystickState {
  double axes[3] = {0, 0, 0};  // x, y (up), z from -1 to 1, three decimals
  bool buttons[4] = {false, false, false, false};
  int32_t lastRaw[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  bool polled = false;  // this tick
  int32_t retry = 0;    // ticks before the system is asked again
};

struct InputState {
  uint8_t keys[256] = {};
  int32_t keysDown = 0;
  KeyRing keyRing, charRing;
  bool locks[kLockKeys] = {};
  bool lockSet[kLockKeys] = {};  // the program set it
  bool ctrlWasDown = false;
  bool leftDown = false, rightDown = false;
  bool leftClick = false, rightClick = false, leftDouble = false, rightDouble = false;
  int32_t clientX = -1000000, clientY = -1000000;  // client pixels, top left
  std::vector<CursorRegion> regions;
  JoystickState joysticks[4];
  bool fullScreenByKeyboard = true;
};
extern InputState Input;

// The input filter: every event of the message loop passes it.
void FilterInput(const struct PlatformEvent& event);
// The mouse in field squares, y upward from the field's bottom edge.
double MouseFieldX();
double MouseFieldY();
// The cursor of the regions for the mouse where it is now.
void UpdateCursor();
// A region of field pixels with the icon's cursor (element 404).
void AddCursorRegion(int32_t left, int32_t bottom, int32_t right, int32_t top, const Icon& icon);
// Joystick n read at most once a tick.
const JoystickState& PollJoystick(int32_t n);
// The tick's part: joysticks may be asked again.
void InputTick();
void ResetInput();

}  // namespace tobik
