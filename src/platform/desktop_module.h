// The desktop backend lives in a module of its own (Qt and what it brings
// are loaded only when a window can be shown). The module reaches the
// runtime through this table, handed over when it is loaded.
#pragma once
#include <cstdint>

#include "platform/backend.h"
#include "platform/platform_images.h"

namespace tobik {

struct DesktopHost {
  PlatformWindowState& (*sharedWindow)();
  const uint32_t* (*paletteColours)();
  void (*snapClientSize)(int32_t& clientWidth, int32_t& clientHeight);
  int64_t (*monotonicNow_ms)();
  const PlatformImage* (*platformImageOf)(int32_t handle);
  void (*postEvent)(const PlatformEvent& event);
};

// The module's entry, looked up by this name: takes the host table and
// gives the backend.
using DesktopEntry = const PlatformBackend* (*)(const DesktopHost* host);
constexpr const char kDesktopEntryName[] = "TobikDesktopEntry";
constexpr const char kDesktopModuleName[] = "libtobik-desktop.so";

// The backend itself, where the desktop sources are linked in directly
// (the tests) rather than loaded.
const PlatformBackend* DesktopBackendOfQt();

}  // namespace tobik
