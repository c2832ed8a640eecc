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

struct PlatformOptions {
  bool headless = false;     // no window, even when a display is there
  bool virtualTime = false;  // waits take the next tick at once
};

// In virtual time a look at the queue that finds nothing advances the
// clock by this much, so that loops which never wait still see ticks.
constexpr int32_t kVirtualPeek_ms = 1;

bool PlatformInit(const PlatformOptions& options);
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
// last one (they do not pile up).
enum class Message { None, Timer, Quit };
void PlatformStartTimer(int32_t interval_ms);
void PlatformStopTimer();
// A timer message is waiting (looked at without removing it).
bool PlatformTimerDue();
// The next message; with `block`, waits for one.
Message PlatformNextMessage(bool block);
// Posts the quit message (also from signal handlers).
void PlatformPostQuit();
// A program that does not take the quit message soon after a signal is
// ended by `end` (called in a signal handler, with 128 + the signal);
// without one the process ends at once.
void PlatformSetForcedEnd(void (*end)(int code));

// The user's local time.
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond, weekday;
};
LocalTime PlatformLocalTime();

}  // namespace tobik
