// The headless backend: no window on a screen, but the same window state
// kept in memory on a virtual screen; messages on standard error, waits
// that sleep. Tests, CI, servers and --headless run on it.
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "platform/backend.h"
#include "platform/common/control_actions.h"

namespace tobik {

namespace {

PlatformScreen screen;

// A frame and status bar of the usual sizes, so that outer and client
// rectangles differ as they do on a desktop.
constexpr PlatformFrame kFrame = {4, 27, 4, 4};
constexpr int32_t kStatusBarHeight = 20;

bool Init(const BackendOptions& o) {
  screen.width = o.screenWidth > 0 ? o.screenWidth : 1024;
  screen.height = o.screenHeight > 0 ? o.screenHeight : 768;
  screen.bitsPerPixel = 32;
  screen.maxClientWidth = screen.width;
  screen.maxClientHeight = screen.height;
  return true;
}

void Term() { ResetSharedObjects(); }

bool CreateMainWindow() {
  SharedWindow().created = true;
  return true;
}

void DestroyMainWindow() { ResetSharedObjects(); }

void ShowFatalMessage(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

void SetConsoleMode(bool) {}

void WaitUntil(int64_t when_ms) {
  int64_t left = when_ms - MonotonicNow_ms();
  if (left <= 0) return;
  timespec ts{time_t(left / 1000), long(left % 1000) * 1000000};
  nanosleep(&ts, nullptr);
}

void Poll() {}
PlatformScreen Screen() { return screen; }
PlatformFrame Frame() { return kFrame; }
int32_t StatusBarHeight() { return kStatusBarHeight; }

// What a window manager would do with the requests.
void ApplyObject(PlatformObjectId object, uint32_t changes) {
  if (object != kMainWindowObject) return;
  PlatformWindowState& w = SharedWindow();
  if (changes & kChangeFullScreen) {
    if (w.fullScreen) w.outer = {0, 0, screen.width, screen.height};
  }
  if (changes & kChangeForeground && w.foreground) w.focused = true;
}

void Present(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, const PlatformRect&) {}

// The virtual screen shows nothing but the program's own window: black.
void GrabScreen(const PlatformRect& area, uint32_t* rgb) {
  std::fill(rgb, rgb + size_t(area.width) * size_t(area.height), 0u);
}

const PlatformBackend kHeadless = {.name = "headless",
                                   .init = Init,
                                   .term = Term,
                                   .createMainWindow = CreateMainWindow,
                                   .destroyMainWindow = DestroyMainWindow,
                                   .showFatalMessage = ShowFatalMessage,
                                   .setConsoleMode = SetConsoleMode,
                                   .waitUntil = WaitUntil,
                                   .poll = Poll,
                                   .screen = Screen,
                                   .frame = Frame,
                                   .statusBarHeight = StatusBarHeight,
                                   .applyObject = ApplyObject,
                                   .actAsUser = ActOnControl,
                                   .present = Present,
                                   .grabScreen = GrabScreen,
                                   .runDialog = nullptr,
                                   // The 3D view reaches screenshots directly.
                                   .presentOverlay = nullptr,
                                   .grabClient = nullptr};

}  // namespace

const PlatformBackend* HeadlessBackend() { return &kHeadless; }

}  // namespace tobik
