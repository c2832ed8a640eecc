// The elements that read the keyboard, the mouse and the joysticks, and
// the key-code constants.
#include <cmath>

#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/exec_item.h"
#include "engine/main_loop.h"
#include "engine/operands.h"
#include "engine/text.h"
#include "engine/value_kind_table.h"
#include "field/input.h"

namespace tobik {

namespace {

uint8_t ExecKeyIsDown() {
  int32_t code = ReadInt32Operand();
  if (code == 19) return Paused;
  if (code == 0) return Input.keysDown == 0 && !Paused;
  return code >= 1 && code <= 255 && Input.keys[code];
}

double ExecNextKey() {
  uint8_t c;
  return Input.keyRing.Take(c) ? c : 0;
}

// Waits with the message loop running until the ring has something or
// the program is stopped.
bool WaitForRing(KeyRing& ring, uint8_t& c) {
  while (!ring.Take(c)) {
    if (StopFlags) return false;
    PumpMessages(true);
  }
  return true;
}

double ExecWaitKey() {
  uint8_t c;
  return WaitForRing(Input.keyRing, c) ? c : 0;
}
void ExecWaitKeyDrop() { ExecWaitKey(); }

void ExecNextChar(Text& out) {
  uint8_t c;
  out = Input.charRing.Take(c) ? Text(std::string(1, char(c))) : Text();
}
void ExecWaitChar(Text& out) {
  uint8_t c;
  out = WaitForRing(Input.charRing, c) ? Text(std::string(1, char(c))) : Text();
}
void ExecWaitCharDrop() {
  Text t;
  ExecWaitChar(t);
}

void ExecClearKeys() {
  Input.keyRing.Clear();
  Input.charRing.Clear();
}

template <int kLock>
uint8_t ExecLock() {
  return Input.locks[kLock];
}
// The runtime's view follows the program; the keyboard's own lights are
// the system's.
template <int kLock>
void ExecSetLock() {
  Input.locks[kLock] = RunLogical() != 0;
  Input.lockSet[kLock] = true;
}

uint8_t ExecLeftDown() { return Input.leftDown; }
uint8_t ExecRightDown() { return Input.rightDown; }

template <bool InputState::*kFlag>
uint8_t ExecTakeFlag() {
  bool v = Input.*kFlag;
  Input.*kFlag = false;
  return v;
}

double ExecMouseX() { return MouseFieldX(); }
double ExecMouseY() { return MouseFieldY(); }

uint8_t ExecMouseIn() {
  double x = RunNumber(), y = RunNumber(), w = RunNumber(), h = RunNumber();
  double mx = MouseFieldX(), my = MouseFieldY();
  return mx >= x && mx < x + w && my >= y && my < y + h;
}

void ExecCursorRegion() {
  Icon icon;
  RunValue(icon);
  int32_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  int32_t w = ReadPixelsOperand(), h = ReadPixelsOperand();
  AddCursorRegion(x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h), icon);
}

template <int kAxis>
double ExecJoyAxis() {
  int32_t n = ReadInt32Operand();
  return n >= 0 && n < 4 ? PollJoystick(n).axes[kAxis] : 0;
}
template <int kButton>
uint8_t ExecJoyButton() {
  int32_t n = ReadInt32Operand();
  return n >= 0 && n < 4 && PollJoystick(n).buttons[kButton];
}

constexpr Operand kNumber[] = {{Kind::Number}};
constexpr Operand kLogical[] = {{Kind::Logical}};
constexpr Operand kRect[] = {{Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number}};
constexpr Operand kIconRect[] = {{Kind::Icon}, {Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number}};

#define PLAIN(ID, KIND, FN, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Plain, .fn = AsAny(FN), .meaning = MEANING }
#define WITH(ID, KIND, FN, OPERANDS, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Positional, .fn = AsAny(FN), .operands = OPERANDS, .meaning = MEANING }
#define KEY(ID, CODE) \
  ElementRow { .id = ID, .kind = Kind::Number, .shape = Shape::Constant, .value = CODE, .meaning = "a key code" }
#define LOCK(ID, LOCK_, NAME)                                                            \
  PLAIN(ID, Kind::Logical, ExecLock<LOCK_>, NAME " is on"),                              \
      WITH(ID, Kind::Command, ExecSetLock<LOCK_>, kLogical, "set " NAME)

const ElementRow kInputElements[] = {
    WITH(kKeyIsDown, Kind::Logical, ExecKeyIsDown, kNumber, "the key is down (19: paused; 0: no key down)"),
    PLAIN(kNextKey, Kind::Number, ExecNextKey, "the next key code pressed, 0 for none"),
    PLAIN(kWaitKey, Kind::Number, ExecWaitKey, "the next key code pressed, waiting for one"),
    PLAIN(kWaitKey, Kind::Command, ExecWaitKeyDrop, "wait for a key"),
    PLAIN(kNextChar, Kind::Text, ExecNextChar, "the next character typed, empty for none"),
    PLAIN(kWaitChar, Kind::Text, ExecWaitChar, "the next character typed, waiting for one"),
    PLAIN(kWaitChar, Kind::Command, ExecWaitCharDrop, "wait for a character"),
    PLAIN(kClearKeys, Kind::Command, ExecClearKeys, "forget the keys and characters not read yet"),
    LOCK(kNumLockState, kNumLock, "Num Lock"),
    LOCK(kCapsLockState, kCapsLock, "Caps Lock"),
    LOCK(kScrollLockState, kScrollLock, "Scroll Lock"),
    LOCK(kInsertState, kInsertLock, "Insert"),
    PLAIN(kLeftButton, Kind::Logical, ExecLeftDown, "the left mouse button is down"),
    PLAIN(kRightButton, Kind::Logical, ExecRightDown, "the right mouse button is down"),
    PLAIN(kLeftClick, Kind::Logical, ExecTakeFlag<&InputState::leftClick>, "a left click since the last look"),
    PLAIN(kRightClick, Kind::Logical, ExecTakeFlag<&InputState::rightClick>, "a right click since the last look"),
    PLAIN(kLeftDouble, Kind::Logical, ExecTakeFlag<&InputState::leftDouble>, "a left double click since the last look"),
    PLAIN(kRightDouble, Kind::Logical, ExecTakeFlag<&InputState::rightDouble>,
          "a right double click since the last look"),
    PLAIN(kMouseX, Kind::Number, ExecMouseX, "the mouse's x in field squares"),
    PLAIN(kMouseY, Kind::Number, ExecMouseY, "the mouse's y in field squares"),
    WITH(kMouseIn, Kind::Logical, ExecMouseIn, kRect, "the mouse lies in the rectangle x, y, width, height"),
    WITH(kCursorRegion, Kind::Command, ExecCursorRegion, kIconRect, "the icon as the cursor over a part of the field"),
    WITH(kJoyX, Kind::Number, ExecJoyAxis<0>, kNumber, "joystick x"),
    WITH(kJoyY, Kind::Number, ExecJoyAxis<1>, kNumber, "joystick y"),
    WITH(kJoyZ, Kind::Number, ExecJoyAxis<2>, kNumber, "joystick z"),
    WITH(kJoyButton1, Kind::Logical, ExecJoyButton<0>, kNumber, "joystick button 1"),
    WITH(kJoyButton2, Kind::Logical, ExecJoyButton<1>, kNumber, "joystick button 2"),
    WITH(kJoyButton3, Kind::Logical, ExecJoyButton<2>, kNumber, "joystick button 3"),
    WITH(kJoyButton4, Kind::Logical, ExecJoyButton<3>, kNumber, "joystick button 4"),
    KEY(kNoKey, 0),
    KEY(kRightWinKey, 92),
    KEY(kRightShiftKey, 161),
    KEY(kRightCtrlKey, 163),
    KEY(kRightAltKey, 165),
};

// Elements 134 to 233 in their order.
constexpr uint8_t kKeyCodes[] = {
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,                   // F1 - F12
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  // A - P
    81,  82,  83,  84,  85,  86,  87,  88,  89,  90,                              // Q - Z
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105,                             // keypad 0 - 9
    110, 107, 109, 106, 111, 173, 144,                                            // keypad . + - * /, 173, Num Lock
    49,  50,  51,  52,  53,  54,  55,  56,  57,  48,                              // 1 - 9, 0
    192, 189, 187, 220, 219, 221, 186, 222, 188, 190, 191,                        // main block punctuation
    27,  9,   20,  91,  8,   13,  93,  37,  39,  38,  40,  45,  46,  36,  35,  33, 34, 42, 145, 19, 16, 17, 18, 32,
};
static_assert(sizeof kKeyCodes == kKeyCodeLast - kKeyCodeFirst + 1, "one code for each element");

}  // namespace

void RegisterInputElements() {
  RegisterElements(kInputElements);
  static ElementRow keys[sizeof kKeyCodes];
  for (size_t k = 0; k < sizeof kKeyCodes; ++k)
    keys[k] = KEY(int32_t(kKeyCodeFirst + k), double(kKeyCodes[k]));
  RegisterElements(keys);
}

}  // namespace tobik
