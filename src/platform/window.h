// The program's main window as the platform shows it: title, icon, status
// bar, cursor, where it lies, full screen, and the field image it shows.
// The runtime decides all of these; backends only carry them out and
// report what the user does to the window as events.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

struct PlatformRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct PlatformScreen {
  int32_t width = 0, height = 0, bitsPerPixel = 32;
  // The client area of a maximised window.
  int32_t maxClientWidth = 0, maxClientHeight = 0;
};
PlatformScreen PlatformScreenMetrics();

// How much a normal window's outer rectangle exceeds its client area.
struct PlatformFrame {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
PlatformFrame PlatformWindowFrame();
int32_t PlatformStatusBarHeight();

// What the window is now, as the user and the runtime left it.
struct PlatformWindowState {
  bool created = false, visible = false, minimised = false, maximised = false, focused = false;
  bool fullScreen = false, statusBarShown = false, foreground = false;
  bool console = false;  // the program talks through the console; the window is hidden
  PlatformRect outer;             // screen pixels
  int32_t clientWidth = 0, clientHeight = 0;  // without the status bar
  int32_t fullScreenWidth = 0, fullScreenHeight = 0;  // the logical screen
  std::string title, statusText;  // UTF-8
  int32_t icon = 0, cursor = 0;   // platform image handles
};
PlatformWindowState PlatformWindowNow();

void PlatformSetWindowTitle(std::string_view utf8);
void PlatformSetWindowIcon(int32_t image);
void PlatformSetStatusBar(bool shown, std::string_view utf8);
void PlatformSetCursor(int32_t image);
// The outer rectangle of the normal window.
void PlatformPlaceWindow(const PlatformRect& outer);
void PlatformShowWindow(bool show);
// A borderless window over the whole screen showing a logical screen of
// width x height, scaled to fit with its aspect kept; or back.
void PlatformSetFullScreen(bool on, int32_t width, int32_t height);
void PlatformMinimise(bool minimise);
// In front of other windows, or the foreground back to where it was.
void PlatformSetForeground(bool front);

// While the user drags the window's size: the client size the runtime
// wants instead of the one asked for.
void PlatformSetSizingHook(void (*snap)(int32_t& clientWidth, int32_t& clientHeight));

// The 256 colours of palette indices, 0xRRGGBB, for what is shown.
void PlatformSetPalette(const uint32_t rgb[256]);

// The field image: width x height palette indices, rows of `stride` bytes
// bottom first, with its top left corner at (x, y) of the client area; the
// rest of the client area is black. Only `changed` (image pixels, counted
// from the top left) differs from what was presented before, unless the
// image's size or place changed.
void PlatformPresentField(const uint8_t* indices, int32_t stride, int32_t width, int32_t height, int32_t x,
                          int32_t y, const PlatformRect& changed);

// Colours 0xRRGGBB of a screen rectangle, rows from the top; black where
// the system shows nothing or does not let the program look.
void PlatformGrabScreen(const PlatformRect& area, uint32_t* rgb);

}  // namespace tobik
