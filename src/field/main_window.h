// The program's main window: its title and caption, status line, place on
// the screen, full screen with its display modes, closing and focus. The
// platform shows it; this is what the runtime decides.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/text.h"
#include "field/display_modes.h"
#include "platform/window.h"

namespace tobik {

struct MainWindowState {
  // The runtime's own decisions; what the window is now (full screen,
  // minimised, maximised, its status bar) is the platform's state alone.
  bool created = false, shown = false;  // set up; shown by the first redraw
  // The screen: a maximised window's client area and the screen itself.
  int32_t fullClientWidth = 0, fullClientHeight = 0;
  int32_t screenWidth = 0, screenHeight = 0, screenBits = 32;
  int32_t centreX = 0, centreY = 0;  // kept when the field's size changes the window
  double normalScale = 1;            // the field's scale in the last normal window
  bool wasMaximised = false;
  DisplayMode modeInUse;
  bool modeChanging = false;
  std::vector<DisplayMode> modes;  // built on the first switch to full screen
  bool modesBuilt = false;
  DisplayMode requested;  // element 794; 0 lets the choice decide
  bool closable = true, closeRequested = false;
  int32_t titleText = -1;  // the text number of the title
  Text caption, statusText;
  bool captionChanged = false, statusChanged = false;
  int32_t foregroundSet = -1;  // element 885's last value
};
extern MainWindowState MainWindow;

// At start-up, after loading: hidden, placed for the field; false when no
// window can be made.
bool CreateMainWindow();
// Once, before the first redraw.
void ShowMainWindow();
// The window is full screen now.
inline bool InFullScreen() { return PlatformWindowNow().fullScreen; }

// The whole scale a window opens at without --scale: the largest that fits
// three quarters of the client area each way, 1 to 16.
int OpeningScale(int32_t fieldWidth, int32_t fieldHeight, int32_t clientWidth, int32_t clientHeight);
// The outer rectangle of a normal window for the field at the remembered
// scale, centred on the window centre.
PlatformRect WindowRectForField();
// The field's size changed: the window grows or shrinks around its centre,
// or the full-screen placement is made again.
void FieldSizeChanged();

bool EnterFullScreen();
void LeaveFullScreen();

// The texts shown at the next refresh.
void SetStatusText(const Text& text);
void SetCaption(const Text& text);
// What the refresh does for the window: the status bar and caption.
void UpdateWindowTexts();

// Close, focus, size, minimise and activation as the user gives them.
void HandleWindowEvent(const struct PlatformEvent& event);

}  // namespace tobik
