// The desktop backend lives in a module of its own (Qt and what it brings
// are loaded only when a window can be shown). The two sides meet in two
// plain tables of named fields, each with its version and size: a module
// of another build is refused instead of called.
#pragma once
#include <cstdint>

#include "platform/backend.h"
#include "platform/platform_images.h"

namespace tobik {

// Raised whenever a field of either table changes meaning or place.
constexpr uint32_t kDesktopInterfaceVersion = 5;

extern "C" {

// What the runtime lends the module.
struct DesktopHost {
  uint32_t version;  // kDesktopInterfaceVersion
  uint32_t size;     // sizeof(DesktopHost)
  PlatformWindowState* (*windowState)();
  // Another window or control; null when it has no live window.
  PlatformWindowState* (*objectState)(PlatformObjectId object);
  // Back to a window that does not exist; the runtime owns the state's texts.
  void (*resetWindowState)();
  const uint32_t* (*paletteColours)();
  void (*snapClientSize)(int32_t* clientWidth, int32_t* clientHeight);
  int64_t (*monotonicNow_ms)();
  const PlatformImage* (*imageOf)(int32_t handle);
  // An event with its text (UTF-8, `length` bytes; null for none).
  void (*postEvent)(const PlatformEvent* event, const char* utf8, uint32_t length);
  // What the user does to a control, by the rules of controls without a
  // widget of their own.
  void (*actByRules)(const PlatformUserAction* action);
  // The font file the field's text uses for a family and style (so that
  // controls look the same); null when none opens. Valid until the next call.
  const char* (*fontFile)(const char* family, bool bold, bool italic);
};

// What the module gives back.
struct DesktopModule {
  uint32_t version;  // kDesktopInterfaceVersion
  uint32_t size;     // sizeof(DesktopModule)
  const PlatformBackend* backend;
};

// The module's entry, looked up by this name. Null when the host table is
// not of the module's version and size.
typedef const DesktopModule* (*DesktopEntry)(const DesktopHost* host);

}  // extern "C"

constexpr const char kDesktopEntryName[] = "TobikDesktopEntry";
constexpr const char kDesktopModuleName[] = "libtobik-desktop.so";

// Inside the desktop sources: checks the host table and keeps it. Linked
// into the module, and into the tests directly.
const DesktopModule* DesktopStart(const DesktopHost* host);
// The host table the desktop sources call through.
const DesktopHost& Host();
inline PlatformWindowState& HostWindow() { return *Host().windowState(); }
inline PlatformWindowState* HostObject(PlatformObjectId object) { return Host().objectState(object); }

}  // namespace tobik
