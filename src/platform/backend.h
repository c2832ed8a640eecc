// What a backend supplies to the platform layer: windows, the wait for the
// next event, messages to the user. The queue, the clock, signals, the
// console streams and files are the platform layer's own and shared.
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/platform_dialogs.h"
#include "platform/window.h"

namespace tobik {

// What a backend is told at its start: plain fields only, since the
// desktop backend is a module of its own.
struct BackendOptions {
  int32_t screenWidth = 0, screenHeight = 0;  // the headless screen
  bool smooth = false;                        // scale the field smoothly
};

// Built with named fields: two entries of one type cannot change places.
struct PlatformBackend {
  const char* name;
  bool (*init)(const BackendOptions& options);
  void (*term)();
  bool (*createMainWindow)();
  void (*destroyMainWindow)();
  void (*showFatalMessage)(const char* caption, const char* text);  // UTF-8
  void (*setConsoleMode)(bool on);
  // Waits until the monotonic clock reads `when_ms` or an event of the
  // backend arrives (a signal cuts it short too).
  void (*waitUntil)(int64_t when_ms);
  // Takes the system's pending events without waiting.
  void (*poll)();
  PlatformScreen (*screen)();
  PlatformFrame (*frame)();
  int32_t (*statusBarHeight)();
  // Carries out what changed in an object's shared state (ObjectChange
  // bits); kChangeCreate makes its window, kChangeDestroy takes it away.
  void (*applyObject)(PlatformObjectId object, uint32_t changes);
  // Does to a control what the user would, as the control takes it.
  void (*actAsUser)(const PlatformUserAction& action);
  void (*present)(const uint8_t* indices, int32_t stride, int32_t width, int32_t height, int32_t x, int32_t y,
                  const PlatformRect& changed);
  // Colours 0xRRGGBB of a rectangle of the screen, rows from the top.
  void (*grabScreen)(const PlatformRect& area, uint32_t* rgb);
  // Shows a standard dialog and waits for the user; null where there is
  // no one to ask (the dialog is then cancelled).
  void (*runDialog)(const PlatformDialog& dialog, PlatformDialogAnswer& answer);
  // The 3D view over the field (PlatformPresentOverlay); may be null.
  void (*presentOverlay)(const uint32_t* argb, int32_t width, int32_t height, const PlatformRect& where);
  // The main window's client area with its controls, rows from the top;
  // null where the backend shows no window.
  bool (*grabClient)(uint32_t* rgb, int32_t width, int32_t height);
};

enum ObjectChange : uint32_t {
  kChangeTitle = 1,  // a window's title, a control's text
  kChangeIcon = 2,
  kChangeStatusBar = 4,
  kChangeCursor = 8,
  kChangePlace = 16,
  kChangeShow = 32,
  kChangeFullScreen = 64,
  kChangeMinimise = 128,  // minimised or maximised
  kChangeForeground = 256,
  kChangeCreate = 1u << 9,
  kChangeDestroy = 1u << 10,
  kChangeEnable = 1u << 11,  // enabled, read-only
  kChangeCheck = 1u << 12,   // checked, indeterminate
  kChangeItems = 1u << 13,
  kChangeSelection = 1u << 14,  // the selected item, an edit's selection
  kChangePosition = 1u << 15,
  kChangeFont = 1u << 16,
  kChangeColours = 1u << 17,
  kChangeStyle = 1u << 18,  // caption, border, sizable, top-most, closable
  kChangePicture = 1u << 19,
  kChangeFocus = 1u << 20,
};

// The window state both sides share: the runtime's requests go in through
// the Platform... setters, the user's changes through the backend. Object
// 0 is the main window.
PlatformWindowState& SharedWindow();
// Another object's record; null when it has no live window.
PlatformWindowState* SharedObject(PlatformObjectId object);
// Back to no window at all (a backend's end; its own windows are gone).
void ResetSharedObjects();
// The palette's colours as 0xFFRRGGBB.
const uint32_t* PaletteColours();
// The runtime's rule for the client size while the user drags the border.
void SnapClientSize(int32_t& clientWidth, int32_t& clientHeight);

const PlatformBackend* HeadlessBackend();
// The desktop backend when it is built, a display answers and its module
// loads; else null with the reason.
const PlatformBackend* DesktopBackend(std::string& why);

// The monotonic clock in milliseconds (real time).
int64_t MonotonicNow_ms();

}  // namespace tobik
