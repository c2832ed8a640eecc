/*
 * Turns the platform's input events into one shared state, Input, which programs then read at
 * their own pace. FilterInput hands each event to a key, character or mouse helper; these keep the
 * key table with its count, the two rings and the button flags in step. Mouse moves are stored in
 * client pixels and turned into field squares only when asked for, using the field's scale and
 * place at that moment. Joysticks work the other way round: they are read on demand, and InputTick
 * has to run between ticks to permit a new reading.
 */
#include "field/input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/codepage.h"
#include "base/languages.h"
#include "engine/main_loop.h"
#include "field/field_state.h"
#include "field/main_window.h"
#include "platform/joysticks.h"
#include "platform/platform.h"
#include "platform/platform_images.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace tobik {

InputState Input;

namespace {

enum : uint8_t {
  kEnter = kVk_RETURN, kShift = kVk_SHIFT, kCtrl = kVk_CONTROL, kAlt = kVk_MENU, kPause = kVk_PAUSE,
  kCapsLockKey = kVk_CAPITAL, kInsertKey = kVk_INSERT, kNumLockKey = kVk_NUMLOCK, kScrollLockKey = kVk_SCROLL,
  kLeftShift = kVk_LSHIFT, kLeftCtrl = kVk_LCONTROL, kLeftAlt = kVk_LMENU, kRightAlt = kVk_RMENU,
};

// Left modifiers are the plain codes, right ones their own.
uint8_t Normalise(int32_t code) {
  // Codes without a case keep their low eight bits, so the result can index the 256 entries of
  // Input.keys without a range check.
  switch (code) {
    case kLeftShift: return kShift;
    case kLeftCtrl: return kCtrl;
    case kLeftAlt: return kAlt;
    default: return uint8_t(code);
  }
}

// Gives the index into Input.locks and Input.lockSet, or -1 for a key that is no lock; KeyDown
// tests for that before indexing.
int LockOf(uint8_t code) {
  switch (code) {
    case kNumLockKey: return kNumLock;
    case kCapsLockKey: return kCapsLock;
    case kScrollLockKey: return kScrollLock;
    case kInsertKey: return kInsertLock;
    default: return -1;
  }
}

// Normalise folds the left Alt into the plain code but leaves the right one alone, so both entries
// have to be looked at.
bool AltDown() { return Input.keys[kAlt] || Input.keys[kRightAlt]; }

// Counts only the change from up to down. A held key that repeats therefore leaves keysDown alone,
// and keysDown stays equal to the number of set entries.
void SetKey(uint8_t code) {
  if (!Input.keys[code]) ++Input.keysDown;
  Input.keys[code] = 1;
}
// A release without a press seen before changes nothing, so keysDown can't fall below zero.
void ClearKey(uint8_t code) {
  if (Input.keys[code]) --Input.keysDown;
  Input.keys[code] = 0;
}

// The last code put in the ring, taken back out.
bool DropLastKey(uint8_t code) {
  // The newest code sits at first + count - 1, wrapped: with first 18 and count 5 that is 22 % 20
  // = 2. Lowering count is enough to remove it, since Put writes to that place next.
  KeyRing& r = Input.keyRing;
  if (r.count == 0 || r.codes[(r.first + r.count - 1) % kRingSize] != code) return false;
  --r.count;
  return true;
}

// The order of the steps matters: full screen and pause each use up the key before it reaches the
// table or the ring, and the lock and Ctrl steps need the table as it was before this press.
void KeyDown(int32_t raw) {
  uint8_t code = Normalise(raw);
  // Alt+Enter: full screen on or off.
  if (code == kEnter && AltDown() && Input.fullScreenByKeyboard) {
    if (MainWindow.fullScreen) LeaveFullScreen();
    else EnterFullScreen();
    return;
  }
  // The key that ends a pause is swallowed. Pause itself ends it here too, returning before the
  // line below could start the pause again.
  if (Paused) {
    Paused = false;
    return;
  }
  // Notes whether Ctrl was already held before this press, so that the right Alt step can tell a
  // Ctrl sent along with it from one the user holds. In the latter case only the ring entry goes
  // and the key stays down.
  if (code == kCtrl) Input.ctrlWasDown = Input.keys[kCtrl];
  if (code == kPause) Paused = true;
  // A lock turns over only while its table entry is still clear, so a repeating key doesn't flip
  // it back and forth. SetKey must therefore come later.
  int lock = LockOf(code);
  // The runtime's own view of a lock follows the key unless the program
  // set it.
  if (lock >= 0 && !Input.lockSet[lock] && !Input.keys[code]) Input.locks[lock] = !Input.locks[lock];
  // Some layouts send Ctrl with the right Alt key.
  if (code == kRightAlt && DropLastKey(kCtrl) && !Input.ctrlWasDown) ClearKey(kCtrl);
  SetKey(code);
  // Repeats of a held key are put in the ring as well, unlike in the count of keys down.
  Input.keyRing.Put(code);
}

constexpr uint8_t kRightShift = kVk_RSHIFT;

void KeyUp(int32_t raw, bool shiftStillDown) {
  uint8_t code = Normalise(raw);
  ClearKey(code);
  // The system may not report the release of one Shift while the other
  // is down: when it has none down, neither is.
  if ((code == kShift || code == kRightShift) && !shiftStillDown) ClearKey(code == kShift ? kRightShift : uint8_t(kShift));
}

// Each byte of the converted character takes its own place in charRing, so a character of several
// bytes is read back in several steps.
void Character(int32_t codePoint) {
  std::string utf8 = EncodeUtf8(char32_t(codePoint));
  std::string bytes;
  FromUtf8Lossy(utf8, Language.currentCodePage, bytes);
  for (char c : bytes) Input.charRing.Put(uint8_t(c));
}

// A release leaves the click flags set, so a click shorter than the time between two looks isn't
// lost. A double click also counts as a press and a click.
void MouseButton(int32_t button, bool down, bool twice) {
  if (button == 0) {
    Input.leftDown = down;
    if (down) Input.leftClick = true;
    if (twice) Input.leftDouble = true;
  } else if (button == 1) {
    Input.rightDown = down;
    if (down) Input.rightClick = true;
    if (twice) Input.rightDouble = true;
  }
}

}  // namespace

// With first 0 and count 20, first moves to 1 and count to 19, so the new code lands at (1 + 19) %
// 20 = 0, over the oldest one.
void KeyRing::Put(uint8_t c) {
  if (count == kRingSize) {
    first = (first + 1) % kRingSize;
    --count;
  }
  codes[(first + count++) % kRingSize] = c;
}

// On an empty ring c is left untouched, so callers must test the result before using it.
bool KeyRing::Take(uint8_t& c) {
  if (count == 0) return false;
  c = codes[first];
  first = (first + 1) % kRingSize;
  --count;
  return true;
}

void FilterInput(const PlatformEvent& e) {
  switch (e.kind) {
    case EventKind::KeyDown: KeyDown(e.a); break;
    case EventKind::KeyUp: KeyUp(e.a, e.b != 0); break;
    case EventKind::Character: Character(e.a); break;
    case EventKind::MouseMove:
      Input.clientX = e.a, Input.clientY = e.b;
      if (e.c == kMouseInFieldPixels) {
        // Field pixels at the field's scale and place: x from its left
        // edge, y up from its bottom edge.
        const FieldState& f = Field;
        // With offsetX 10 and scale 2, field pixel 5 becomes client pixel 20. Rounding is needed
        // because the scale may be a fraction.
        Input.clientX = int32_t(std::lround(f.offsetX + e.a * f.scale));
        Input.clientY = int32_t(std::lround(f.offsetY + f.shownHeight - 1 - e.b * f.scale));
      }
      UpdateCursor();
      break;
    case EventKind::MouseDown: MouseButton(e.a, true, false); break;
    case EventKind::MouseUp: MouseButton(e.a, false, false); break;
    case EventKind::MouseDouble: MouseButton(e.a, true, true); break;
    case EventKind::Focus:
      // Keys let go elsewhere never came up here.
      if (e.a) {
        // Only the table and its count are cleared, and together, or keysDown would no longer
        // match. Codes waiting in the rings stay readable.
        std::fill(std::begin(Input.keys), std::end(Input.keys), 0);
        Input.keysDown = 0;
      }
      break;
    default: break;
  }
}

double MouseFieldX() {
  const FieldState& f = Field;
  // A square is 32 field pixels: client x 74 with offsetX 10 and scale 2 gives 64 / 2 / 32 = 1.
  return (Input.clientX - f.offsetX) / f.scale / 32;
}

double MouseFieldY() {
  const FieldState& f = Field;
  // The 1 taken off makes the lowest shown row y = 0: with offsetY 0 and 200 rows shown, client
  // row 199 gives 0.
  return (f.offsetY + f.shownHeight - Input.clientY - 1) / f.scale / 32;
}

void UpdateCursor() {
  const FieldState& f = Field;
  double cx = Input.clientX, cy = Input.clientY;
  bool outside = cx < f.offsetX || cy < f.offsetY || cx >= f.offsetX + f.shownWidth || cy >= f.offsetY + f.shownHeight;
  if (outside) {
    if (!MainWindow.fullScreen) {
      PlatformSetCursor(kPlatformArrowCursor);
      return;
    }
    // In full screen a mouse beside the field counts as being on its nearest edge pixel, so a
    // region at the edge still gives its cursor.
    cx = std::clamp(cx, double(f.offsetX), double(f.offsetX + f.shownWidth - 1));
    cy = std::clamp(cy, double(f.offsetY), double(f.offsetY + f.shownHeight - 1));
  }
  double px = std::nearbyint((cx - f.offsetX) / f.scale), py = std::nearbyint((f.offsetY + f.shownHeight - cy) / f.scale);
  // Searched from the newest region back, so where regions overlap the one added last wins.
  for (size_t k = Input.regions.size(); k-- > 0;) {
    const CursorRegion& r = Input.regions[k];
    if (px < r.left || px >= r.right || py < r.bottom || py >= r.top) continue;
    // The empty icon's cursor ends the search: the usual one applies.
    PlatformSetCursor(r.icon.IsEmpty() ? kPlatformArrowCursor : IconCursorHandle(r.icon));
    return;
  }
  PlatformSetCursor(kPlatformArrowCursor);
}

void AddCursorRegion(int32_t left, int32_t bottom, int32_t right, int32_t top, const Icon& icon) {
  if (left >= right || bottom >= top) return;
  auto& regions = Input.regions;
  // Regions wholly inside the new one could no longer be found by the newest-first search.
  // Dropping them keeps the list from growing when a program sets the same rectangle again and
  // again.
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [&](const CursorRegion& r) {
                                 return r.left >= left && r.right <= right && r.bottom >= bottom && r.top <= top;
                               }),
                regions.end());
  regions.push_back({left, bottom, right, top, icon});
  UpdateCursor();
}

// n must be 0 to 3, which the callers check. Further calls in the same tick get the stored state.
const JoystickState& PollJoystick(int32_t n) {
  JoystickState& j = Input.joysticks[n];
  if (j.polled || j.retry > 0) return j;
  j.polled = true;
  PlatformJoystick raw;
  if (!PlatformReadJoystick(n, raw)) {
    // A failed read centres the axes, releases the buttons and forgets lastRaw, so the first good
    // reading later is taken whatever its value. The reset also wipes polled, which is why it is
    // set again.
    j = JoystickState();
    j.polled = true;
    j.retry = 90;
    return j;
  }
  for (int a = 0; a < 3; ++a) {
    // Held in 64 bits because the span of a full 32-bit axis, and the doubled position below,
    // would overflow 32.
    int64_t min = raw.min[a], max = raw.max[a], range = max - min + 1;
    if (range <= 2) {
      j.axes[a] = 0;
      continue;
    }
    int64_t pos = std::clamp<int64_t>(raw.position[a], min, max);
    // Small trembles of the stick are not taken.
    if (j.lastRaw[a] != INT32_MIN && std::llabs(pos - j.lastRaw[a]) <= range / 512) continue;
    // Stored only when a movement is accepted, so a slow drift adds up until it passes the
    // threshold. With a range of 65536 that is more than 128 steps.
    j.lastRaw[a] = int32_t(pos);
    // For 0 to 65535, position 0 gives -65536 / 65536 = -1 and 65535 gives 65534 / 65536, which
    // rounds to 1. Axis 1 has the sign turned, so its smallest raw position is 1.
    int64_t twice = a == 1 ? min + max - 2 * pos + 1 : 2 * pos - min - max - 1;
    j.axes[a] = std::nearbyint(double(twice) / double(range) * 1000) * 0.001;
  }
  for (int b = 0; b < 4; ++b) j.buttons[b] = raw.buttons >> b & 1;
  return j;
}

// The wait after a failed read is counted here, so it passes whether or not a program asks for the
// joystick.
void InputTick() {
  for (JoystickState& j : Input.joysticks) {
    j.polled = false;
    if (j.retry > 0) --j.retry;
  }
}

void ResetInput() { Input = InputState(); }

}  // namespace tobik
