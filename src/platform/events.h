// What the user (or an input script) does, as the runtime is told it:
// one record per event, with named fields for each kind, the object of the
// window table it concerns and, for edits, a text beside it in the queue.
// Plain data: it crosses into the desktop module as it is.
#pragma once
#include <cstdint>

namespace tobik {

// The window-table entry an event or request concerns: 0 the main window.
using PlatformObjectId = int32_t;
constexpr PlatformObjectId kMainWindowObject = 0;

enum class EventKind : uint8_t {
  Close,        // the window's close button
  Focus,        // on: gained / lost
  Resized,      // point: the client size the user gave the window
  Minimised,    // on: minimised / restored
  Activated,    // on: the application became active / inactive
  KeyDown,      // key: code, repeat (auto-repeat messages)
  KeyUp,        // key: code, shiftHeld (the system still has a Shift down)
  Character,    // character: the typed character's code point
  MouseMove,    // point: client-area pixel from the top left (or a field pixel, fieldPixels)
  MouseDown,    // button: 0 left, 1 right, 2 middle
  MouseUp,      // button
  MouseDouble,  // button
  MouseWheel,   // notches, positive away from the user
  JoyConnect,   // joy: joystick, value 1 connected / 0 gone
  JoyAxis,      // joy: joystick, index (axis 0-5: x y z r u v), value x 1000000 (-1 ... 1)
  JoyButton,    // joy: joystick, index (button), value 1 down / 0 up
  JoyPov,       // joy: joystick, value in hundredths of a degree, -1 centred
  // The user's doings to a control (`object`), after the control took them
  // as it does: a button is pressed, a box or radio button has its new
  // state, an edit holds its new text.
  ControlClicked,   // a button pressed, a box or static clicked, a window's close button
  ControlEdited,    // the text of an edit part changed; the event's text is the new text
  ControlSelected,  // item: the list or combo selection (-1 none)
  ControlScrolled,  // position: the track bar's position, 0 ... 100 as the control holds it
  ControlFocused,   // the control got the keyboard focus
};

struct KeyInfo {
  int32_t code;
  int32_t repeat;
  bool shiftHeld;
};
struct PointInfo {
  int32_t x, y;
  // Input scripts may place the mouse on the field instead: x from its
  // left edge, y up from its bottom edge, at any scale of the window.
  bool fieldPixels;
};
struct JoyInfo {
  int32_t joystick, index, value;
};

struct PlatformEvent {
  EventKind kind = EventKind::Close;
  PlatformObjectId object = kMainWindowObject;
  // The field of the kind, as the list above names it.
  union {
    KeyInfo key = {};
    PointInfo point;
    JoyInfo joy;
    int32_t character;
    int32_t button;
    int32_t notches;
    int32_t item;
    int32_t position;
    bool on;
  };
  // A text waits beside the event in the queue (PlatformEventText).
  bool hasText = false;
};

inline PlatformEvent KeyEvent(EventKind kind, int32_t code, int32_t repeat = 0, bool shiftHeld = false) {
  PlatformEvent e;
  e.kind = kind;
  e.key = {code, repeat, shiftHeld};
  return e;
}
inline PlatformEvent PointEvent(EventKind kind, int32_t x, int32_t y) {
  PlatformEvent e;
  e.kind = kind;
  e.point = {x, y, false};
  return e;
}
inline PlatformEvent ValueEvent(EventKind kind, int32_t value, PlatformObjectId object = kMainWindowObject) {
  PlatformEvent e;
  e.kind = kind;
  e.object = object;
  switch (kind) {
    case EventKind::Character: e.character = value; break;
    case EventKind::MouseWheel: e.notches = value; break;
    case EventKind::ControlSelected: e.item = value; break;
    case EventKind::ControlScrolled: e.position = value; break;
    default: e.button = value; break;
  }
  return e;
}
inline PlatformEvent FlagEvent(EventKind kind, bool on) {
  PlatformEvent e;
  e.kind = kind;
  e.on = on;
  return e;
}
inline PlatformEvent JoyEvent(EventKind kind, int32_t joystick, int32_t index, int32_t value) {
  PlatformEvent e;
  e.kind = kind;
  e.joy = {joystick, index, value};
  return e;
}

}  // namespace tobik
