// The platform interface: everything the runtime needs from the system's
// windows, input, time and console. One backend is linked in; the headless
// backend runs in memory with real or virtual time.
//
// Call order: PlatformInit once, then PlatformCreateMainWindow, then any of
// the rest; PlatformTerm last.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

enum class BackendChoice : uint8_t {
  Automatic,  // the desktop when a display answers and its module loads
  Desktop,    // the desktop or nothing (PlatformInit fails with the reason)
  Headless,   // no window, even when a display is there
};

struct PlatformOptions {
  BackendChoice backend = BackendChoice::Automatic;
  bool virtualTime = false;  // waits take the next tick at once
  // The headless backend's screen.
  int32_t screenWidth = 1024, screenHeight = 768;
  // The window: the field at `scale` (0: as the program's own rule
  // says), scaled smoothly instead of by whole pixels.
  int32_t scale = 0;
  bool smooth = false;
  // Every block sent to the sound device is also written to this WAV file.
  std::string audioOut;
};

// In virtual time a look at the queue that finds nothing advances the
// clock by this much, so that loops which never wait still see ticks.
constexpr int32_t kVirtualPeek_ms = 1;

// What the platform chose at its start; the services read this, never
// what was asked for.
struct PlatformCaps {
  const char* backend = "headless";  // "desktop" or "headless"
  bool window = false;      // windows are shown on a display
  bool sound = false;       // sounds reach a sound device, not only the silent one
  bool screenGrab = false;  // the real screen can be read back
  bool gl = false;          // GL contexts can be made
};

// False when it cannot start; `why` then says why in one line.
bool PlatformInit(const PlatformOptions& options, std::string& why);
const PlatformOptions& PlatformOptionsInUse();
const PlatformCaps& PlatformCapsInUse();
void PlatformTerm();

// False when no main window can be made (the runtime then exits with 252).
bool PlatformCreateMainWindow();
void PlatformDestroyMainWindow();

// A fatal message shown to the user (UTF-8); on a display a message box,
// headless one line on standard error.
void PlatformShowFatalMessage(const std::string& caption, const std::string& text);

enum class ConsoleStream { Output, Error };
void PlatformSetConsoleMode(bool on);
void PlatformConsoleWrite(ConsoleStream stream, std::string_view utf8);
// One line including its line break; false at the end of the input.
bool PlatformConsoleReadLine(std::string& utf8);

// The message queue and the window timer. The pump asks for the next
// message; a timer message stands for every interval elapsed since the
// last one (they do not pile up). Events are what the user (or an input
// script) does to the window, the keyboard, the mouse and joysticks.
enum class Message { None, Timer, Quit, Event };

enum class EventKind : uint8_t {
  Close,        // the window's close button
  Focus,        // a: 1 gained, 0 lost
  Resized,      // a, b: the client size the user gave the window
  Minimised,    // a: 1 minimised, 0 restored
  Activated,    // a: 1 the application became active, 0 inactive
  KeyDown,      // a: virtual-key code, b: repeat count
  KeyUp,        // a: virtual-key code, b: 1 while the system still has a Shift down
  Character,    // a: the typed character's code point
  MouseMove,    // a, b: client-area pixel from the top left
  MouseDown,    // a: 0 left, 1 right, 2 middle
  MouseUp,      // a: button
  MouseDouble,  // a: button
  MouseWheel,   // a: notches, positive away from the user
  JoyConnect,   // a: joystick, b: 1 connected, 0 gone
  JoyAxis,      // a: joystick, b: axis 0-5 (x y z r u v), c: value x 1000000 (-1 ... 1)
  JoyButton,    // a: joystick, b: button, c: 1 down, 0 up
  JoyPov,       // a: joystick, b: hundredths of a degree, -1 centred
};

struct PlatformEvent {
  EventKind kind = EventKind::Close;
  int32_t a = 0, b = 0, c = 0;
};
// In `c` of a MouseMove: a and b are field pixels (an input script's
// "mouse move field"), which the field turns into the window's pixels.
constexpr int32_t kMouseInFieldPixels = 1;
void PlatformStartTimer(int32_t interval_ms);
void PlatformStopTimer();
// A timer message is waiting (looked at without removing it).
bool PlatformTimerDue();
// The next message; with `block`, waits for one. An event message fills
// `event`.
Message PlatformNextMessage(bool block, PlatformEvent* event = nullptr);
// Queues an event (backends, input scripts); taken in order.
void PlatformPostEvent(const PlatformEvent& event);
// Posts the quit message (also from signal handlers).
void PlatformPostQuit();
// A program that does not take the quit message soon after a signal is
// ended by `end` (called in a signal handler, with 128 + the signal);
// without one the process ends at once.
void PlatformSetForcedEnd(void (*end)(int code));

// The runtime's clock in milliseconds: real, or virtual in virtual time.
int64_t PlatformNow_ms();

// The user's local time.
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond, weekday;
};
LocalTime PlatformLocalTime();

}  // namespace tobik
