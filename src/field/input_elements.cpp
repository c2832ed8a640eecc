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
#include "platform/virtual_keys.h"

namespace tobik {

namespace {

// Codes 19 and 0 are answered from the pause flag and the key count, before the table is
// considered.
uint8_t ExecKeyIsDown() {
  int32_t code = ReadInt32Operand();
  if (code == 19) return Paused;
  // A pause counts as a key being down, so this is false while paused even with an empty table.
  if (code == 0) return Input.keysDown == 0 && !Paused;
  // The operand can be any number, so the range is tested before it indexes the table.
  return code >= 1 && code <= 255 && Input.keys[code];
}

// Code 0 stands for an empty ring, the same value as the kNoKey constant.
double ExecNextKey() {
  uint8_t c;
  return Input.keyRing.Take(c) ? c : 0;
}

// Waits with the message loop running until the ring has something or
// the program is stopped.
bool WaitForRing(KeyRing& ring, uint8_t& c) {
  // Runs once before the first look at the ring, even if a code is already waiting there; the hook
  // may be unset.
  if (BeforeWait) BeforeWait();
  while (!ring.Take(c)) {
    // Tested only after the ring was found empty, so a code already there is still delivered when
    // a stop has been asked for.
    if (StopFlags) return false;
    // The rings are filled by FilterInput from the message loop's events, so without this call the
    // loop would find the ring empty for good.
    PumpMessages(true);
  }
  return true;
}

// A result of 0 here means that the program was stopped during the wait, not that no key was
// there.
double ExecWaitKey() {
  uint8_t c;
  return WaitForRing(Input.keyRing, c) ? c : 0;
}
// The command form still takes the key out of the ring, so a later ExecNextKey doesn't see it.
void ExecWaitKeyDrop() { ExecWaitKey(); }

// The text is a single byte in the current code page, as Character put it in the ring. An empty
// text, not a zero byte, says that nothing was typed.
void ExecNextChar(Text& out) {
  uint8_t c;
  out = Input.charRing.Take(c) ? Text(std::string(1, char(c))) : Text();
}
// As with keys, the empty text comes back only when the wait was cut short by a stop.
void ExecWaitChar(Text& out) {
  uint8_t c;
  out = WaitForRing(Input.charRing, c) ? Text(std::string(1, char(c))) : Text();
}
// Shares the wait with ExecWaitChar and lets the text go, so the character is used up.
void ExecWaitCharDrop() {
  Text t;
  ExecWaitChar(t);
}

// Only the rings are emptied. The key table stays, so a key held at this moment still reads as
// down.
void ExecClearKeys() {
  Input.keyRing.Clear();
  Input.charRing.Clear();
}

// The lock is a template argument, so each lock gets a plain function that fits a table row
// without operands.
template <int kLock>
uint8_t ExecLock() {
  return Input.locks[kLock];
}
// The runtime's view follows the program; the keyboard's own lights are
// the system's.
template <int kLock>
void ExecSetLock() {
  Input.locks[kLock] = RunLogical() != 0;
  // From now on KeyDown no longer turns this lock over when its key is pressed, until ResetInput
  // clears the mark.
  Input.lockSet[kLock] = true;
}

// Gives the state at this moment; a press and release between two calls shows only in the click
// flags.
uint8_t ExecLeftDown() { return Input.leftDown; }
uint8_t ExecRightDown() { return Input.rightDown; }

// Reading clears the flag, so each click is reported once. The click and double-click flags are
// separate: taking the double click leaves the single click that came with it still set.
template <bool InputState::*kFlag>
uint8_t ExecTakeFlag() {
  bool v = Input.*kFlag;
  Input.*kFlag = false;
  return v;
}

double ExecMouseX() { return MouseFieldX(); }
double ExecMouseY() { return MouseFieldY(); }

uint8_t ExecMouseIn() {
  // Each initialiser in a declaration is finished before the next begins, so the operands run in
  // the order of kRect. As arguments of one call their order would not be fixed.
  double x = RunNumber(), y = RunNumber(), w = RunNumber(), h = RunNumber();
  double mx = MouseFieldX(), my = MouseFieldY();
  // The left and bottom edges belong to the rectangle, the right and top ones don't, so rectangles
  // side by side never both contain the mouse. A zero width or height contains nothing.
  return mx >= x && mx < x + w && my >= y && my < y + h;
}

// The icon operand comes first in kIconRect and has to be run first.
void ExecCursorRegion() {
  Icon icon;
  RunValue(icon);
  int32_t x = ReadPixelsOperand(), y = ReadPixelsOperand();
  int32_t w = ReadPixelsOperand(), h = ReadPixelsOperand();
  // The sum is made in 64 bits because x + w could overflow 32. A negative or zero size gives
  // right <= left or top <= bottom, which AddCursorRegion ignores.
  AddCursorRegion(x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h), icon);
}

// A number outside 0 to 3 reads as a centred stick. The test also keeps PollJoystick inside its
// array of four.
template <int kAxis>
double ExecJoyAxis() {
  int32_t n = ReadInt32Operand();
  return n >= 0 && n < 4 ? PollJoystick(n).axes[kAxis] : 0;
}
// The range test stands before the poll, so an unknown joystick reads as a button not pressed.
template <int kButton>
uint8_t ExecJoyButton() {
  int32_t n = ReadInt32Operand();
  return n >= 0 && n < 4 && PollJoystick(n).buttons[kButton];
}

// These lists have to agree in number and order with what the functions above read, since each
// function fetches its operands itself.
constexpr Operand kNumber[] = {{Kind::Number}};
constexpr Operand kLogical[] = {{Kind::Logical}};
constexpr Operand kRect[] = {{Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number}};
constexpr Operand kIconRect[] = {{Kind::Icon}, {Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number}};

// For functions that read no operands.
#define PLAIN(ID, KIND, FN, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Plain, .fn = AsAny(FN), .meaning = MEANING }
// For functions that read the operands listed, in that order.
#define WITH(ID, KIND, FN, OPERANDS, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Positional, .fn = AsAny(FN), .operands = OPERANDS, .meaning = MEANING }
// A constant has no function; the row itself carries its value.
#define KEY(ID, CODE) \
  ElementRow { .id = ID, .kind = Kind::Number, .shape = Shape::Constant, .value = CODE, .meaning = "a key code" }
// Makes two rows with one id: as a logical value it reads the lock, as a command it sets it. The
// kind tells them apart, as with kWaitKey and kWaitChar in the table.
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
    KEY(kRightWinKey, kVk_RWIN),
    KEY(kRightShiftKey, kVk_RSHIFT),
    KEY(kRightCtrlKey, kVk_RCONTROL),
    KEY(kRightAltKey, kVk_RMENU),
};

// Elements 134 to 233 in their order.
constexpr uint8_t kKeyCodes[] = {
    kVk_F1, kVk_F1 + 1, kVk_F1 + 2, kVk_F1 + 3, kVk_F1 + 4, kVk_F1 + 5, kVk_F1 + 6, kVk_F1 + 7, kVk_F1 + 8,
    kVk_F1 + 9, kVk_F1 + 10, kVk_F1 + 11,
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
    'W', 'X', 'Y', 'Z',
    kVk_NUMPAD0, kVk_NUMPAD0 + 1, kVk_NUMPAD0 + 2, kVk_NUMPAD0 + 3, kVk_NUMPAD0 + 4, kVk_NUMPAD0 + 5,
    kVk_NUMPAD0 + 6, kVk_NUMPAD0 + 7, kVk_NUMPAD0 + 8, kVk_NUMPAD0 + 9,
    kVk_DECIMAL, kVk_ADD, kVk_SUBTRACT, kVk_MULTIPLY, kVk_DIVIDE, kVk_VOLUME_MUTE, kVk_NUMLOCK,
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
    kVk_OEM_3, kVk_OEM_MINUS, kVk_OEM_PLUS, kVk_OEM_5, kVk_OEM_4, kVk_OEM_6, kVk_OEM_1, kVk_OEM_7, kVk_OEM_COMMA,
    kVk_OEM_PERIOD, kVk_OEM_2,
    kVk_ESCAPE, kVk_TAB, kVk_CAPITAL, kVk_LWIN, kVk_BACK, kVk_RETURN, kVk_APPS, kVk_LEFT, kVk_RIGHT, kVk_UP,
    kVk_DOWN, kVk_INSERT, kVk_DELETE, kVk_HOME, kVk_END, kVk_PRIOR, kVk_NEXT, kVk_PRINT, kVk_SCROLL, kVk_PAUSE,
    kVk_SHIFT, kVk_CONTROL, kVk_MENU, kVk_SPACE,
};
// Codes are matched to elements by place alone, so one left out would shift all those after it.
// This catches a wrong count but not a wrong order.
static_assert(sizeof kKeyCodes == kKeyCodeLast - kKeyCodeFirst + 1, "one code for each element");

}  // namespace

void RegisterInputElements() {
  RegisterElements(kInputElements);
  // Static, so that the rows outlive this call just as kInputElements does. One byte per code
  // makes sizeof the number of rows.
  static ElementRow keys[sizeof kKeyCodes];
  // Row k pairs element kKeyCodeFirst + k with code k: k = 0 is F1, and k = 12, after the twelve
  // function keys, is 'A' with value 65.
  for (size_t k = 0; k < sizeof kKeyCodes; ++k)
    keys[k] = KEY(int32_t(kKeyCodeFirst + k), double(kKeyCodes[k]));
  RegisterElements(keys);
}

}  // namespace tobik
