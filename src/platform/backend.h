// What a backend supplies to the platform layer: windows, the wait for the
// next event, messages to the user. The queue, the clock, signals, the
// console streams and files are the platform layer's own and shared.
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tobik {

struct PlatformBackend {
  const char* name;
  bool (*init)(const PlatformOptions& options);
  void (*term)();
  bool (*createMainWindow)();
  void (*destroyMainWindow)();
  void (*showFatalMessage)(const std::string& caption, const std::string& text);
  void (*setConsoleMode)(bool on);
  // Waits until the monotonic clock reads `when_ms` or an event of the
  // backend arrives (a signal cuts it short too).
  void (*waitUntil)(int64_t when_ms);
};

const PlatformBackend* HeadlessBackend();
// The desktop backend when it is built and a display answers; else null.
const PlatformBackend* DesktopBackend();

// The monotonic clock in milliseconds (real time).
int64_t MonotonicNow_ms();

}  // namespace tobik
