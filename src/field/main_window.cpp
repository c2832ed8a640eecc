/*
 * Decides where the program's window stands, how large it is and what its texts say, and has the
 * platform carry that out. CreateMainWindow resets the state and places a hidden window;
 * ShowMainWindow later makes it visible. Switching to full screen tries display modes in turn, and
 * leaving it reads the screen's sizes again and places a normal window. Caption and status changes
 * are only noted in MainWindow until UpdateWindowTexts delivers them. After a change of size or
 * mode the field is laid out first and then repainted.
 */
#include "field/main_window.h"

#include <algorithm>
#include <cmath>

#include "base/codepage.h"
#include "base/exit.h"
#include "base/languages.h"
#include "engine/exec_item.h"
#include "engine/compiler.h"
#include "engine/value_kind_table.h"
#include "engine/value_tables.h"
#include "field/field_render.h"
#include "field/field_state.h"
#include "field/input.h"
#include "field/sprites.h"
#include "field/status_log.h"
#include "graphics/icon.h"
#include "graphics/palette.h"
#include "platform/platform.h"
#include "platform/platform_images.h"

namespace tobik {

MainWindowState MainWindow;

namespace {

// Texts are held in the language's code page while the platform is given UTF-8, so every text on
// its way to the window passes here.
std::string Utf8Of(const Text& text) { return ToUtf8(text.View(), Language.currentCodePage); }

// TryMode overwrites the screen sizes with those of the mode, so they have to be read again after
// full screen.
void ReadScreenMetrics() {
  PlatformScreen s = PlatformScreenMetrics();
  MainWindow.fullClientWidth = s.maxClientWidth;
  MainWindow.fullClientHeight = s.maxClientHeight;
  MainWindow.screenWidth = s.width;
  MainWindow.screenHeight = s.height;
  MainWindow.screenBits = s.bitsPerPixel;
}

// The client area as the platform has it now, without the status bar.
void LayoutForClient() {
  PlatformWindowState w = PlatformWindowNow();
  LayoutField(w.clientWidth, w.clientHeight);
}

// The layout uses the client size the platform reports after placing, which need not be the one
// asked for.
void PlaceForField() {
  PlatformPlaceWindow(WindowRectForField());
  LayoutForClient();
}

// Today's displays keep their mode: full screen is a borderless window
// showing the mode's logical screen, which always succeeds.
bool TryMode(const DisplayMode& mode) {
  PlatformSetFullScreen(true, mode.width, mode.height);
  if (!PlatformWindowNow().fullScreen) return false;
  // Recorded only once the platform confirms full screen, so a failed attempt leaves the earlier
  // mode and screen sizes in place.
  MainWindow.modeInUse = mode;
  MainWindow.screenWidth = mode.width;
  MainWindow.screenHeight = mode.height;
  MainWindow.screenBits = mode.bits;
  PlatformSetCursor(kPlatformArrowCursor);
  MainWindow.modeChanging = false;
  // Laid out for the mode's logical size rather than the client area, as FieldSizeChanged also
  // does in full screen.
  LayoutField(mode.width, mode.height);
  MarkAllDirty();
  RepaintWindow();
  return true;
}

}  // namespace

int OpeningScale(int32_t fieldWidth, int32_t fieldHeight, int32_t clientWidth, int32_t clientHeight) {
  // Keeps the divisions below from dividing by zero when there is no field yet.
  if (fieldWidth <= 0 || fieldHeight <= 0) return 1;
  // Comfortably: three quarters of the room each way, for the frame, the
  // status line and the desktop around the window.
  int64_t across = int64_t(clientWidth) * 3 / 4 / fieldWidth;
  // For a field of 320 by 200 in a client area of 1920 by 1040, across is 1440 / 320 = 4 and down
  // is 780 / 200 = 3, so the scale is 3. A field too large for the room gives 0, which the clamp
  // raises to 1.
  int64_t down = int64_t(clientHeight) * 3 / 4 / fieldHeight;
  return int(std::clamp<int64_t>(std::min(across, down), 1, 16));
}

PlatformRect WindowRectForField() {
  const MainWindowState& m = MainWindow;
  PlatformFrame frame = PlatformWindowFrame();
  double s = m.normalScale;
  // Rounded up so that a fractional scale doesn't cut off the last column or row.
  int64_t w = std::min<int64_t>(int64_t(std::ceil(Field.width * s)), m.screenWidth);
  int64_t h = std::min<int64_t>(int64_t(std::ceil(Field.height * s)), m.screenHeight);
  w += frame.left + frame.right;
  h += frame.top + frame.bottom + (PlatformWindowNow().statusBarShown ? PlatformStatusBarHeight() : 0);
  // The frame and status bar can push the size past the screen again, so it is limited a second
  // time.
  w = std::min<int64_t>(w, m.screenWidth);
  h = std::min<int64_t>(h, m.screenHeight);
  PlatformRect r;
  r.width = int32_t(w);
  r.height = int32_t(h);
  // Kept at 0 or more so that the left and top edges stay on the screen: centre 900 and width 1900
  // would give -50 and become 0.
  r.x = std::max(0, m.centreX - r.width / 2);
  r.y = std::max(0, m.centreY - r.height / 2);
  return r;
}

bool CreateMainWindow() {
  MainWindowState& m = MainWindow;
  // Everything set below relies on this fresh state, so nothing may be stored in MainWindow
  // earlier in the function.
  m = MainWindowState();
  m.titleText = Program.TitleTextNumber();
  const auto& texts = Values.texts;
  // A title number outside the table leaves the caption empty.
  if (m.titleText >= 0 && m.titleText < texts.Count()) m.caption = texts[m.titleText];
  ReadScreenMetrics();
  m.centreX = m.fullClientWidth / 2;
  m.centreY = m.fullClientHeight / 2;
  FieldMapChanged();
  // A scale given in the options wins over the computed one. Field's size is read below, so
  // FieldMapChanged has to come first.
  if (PlatformOptionsInUse().scale > 0) m.normalScale = PlatformOptionsInUse().scale;
  // On a real display a small field opens large enough to see; headless
  // runs keep scale 1, which their window sizes are measured in.
  else if (PlatformCapsInUse().window)
    m.normalScale = OpeningScale(Field.width, Field.height, m.fullClientWidth, m.fullClientHeight);
  Clip = SpriteClip();
  ResetSprites();
  ResetInput();
  // The calls below act on the platform's window, so they wait until it exists.
  if (!PlatformCreateMainWindow()) return false;
  uint32_t colours[kPaletteSize];
  // Packs each entry as red, green, blue from the high byte down: 255, 128, 0 becomes 0xFF8000.
  for (int i = 0; i < kPaletteSize; ++i)
    colours[i] = uint32_t(StandardPalette[i].r) << 16 | uint32_t(StandardPalette[i].g) << 8 | StandardPalette[i].b;
  PlatformSetPalette(colours);
  PlatformSetWindowTitle(Utf8Of(m.caption));
  const auto& icons = ValueKindTable<Icon, Kind::Icon>::values;
  if (icons.Count() > 0) PlatformSetWindowIcon(IconWindowHandle(icons[0]));
  PlatformSetStatusBar(false, "");
  PlatformSetCursor(kPlatformArrowCursor);
  PlatformSetSizingHook(SnapWindowSize);
  PlaceForField();
  // Set last, because FieldSizeChanged does nothing until the window is set up and placed.
  m.created = true;
  return true;
}

void ShowMainWindow() {
  if (MainWindow.shown) return;
  MainWindow.shown = true;
  // The field is laid out before the window appears and painted straight after.
  LayoutForClient();
  PlatformShowWindow(true);
  RepaintWindow();
}

void FieldSizeChanged() {
  if (!MainWindow.created) return;
  // In full screen the window keeps its size and only the field's place within the mode changes.
  if (InFullScreen()) LayoutField(MainWindow.modeInUse.width, MainWindow.modeInUse.height);
  else PlaceForField();
  RepaintWindow();
}

bool EnterFullScreen() {
  MainWindowState& m = MainWindow;
  // Already in full screen, it goes back first so that the mode is chosen afresh. wasMaximised is
  // then kept, since only a normal window can tell it.
  if (InFullScreen()) LeaveFullScreen();
  else m.wasMaximised = PlatformWindowNow().maximised;
  if (!m.shown) ShowMainWindow();
  PlatformSetStatusBar(false, Utf8Of(m.statusText));
  if (!m.modesBuilt) {
    // Built once, from the screen sizes at the first switch, and used again for later ones.
    m.modes = BuildModeList(OfferedModes(m.screenWidth, m.screenHeight));
    m.modesBuilt = true;
  }
  int chosen = ChooseMode(m.modes, m.requested.width, m.requested.height, m.requested.bits, Field.width,
                          Field.height, Field.squaresWide, Field.squaresHigh);
  // While this is set, HandleWindowEvent ignores size events, which would lay the field out for a
  // passing size. TryMode clears it before making its own layout.
  m.modeChanging = true;
  for (int i : ModeAttempts(m.modes, chosen))
    if (TryMode(m.modes[size_t(i)])) return true;
  m.modeChanging = false;
  // No attempt worked, so the normal layout and cursor are put back before the failure is
  // reported.
  LeaveFullScreen();
  return false;
}

void LeaveFullScreen() {
  MainWindowState& m = MainWindow;
  // Taken before the platform is switched, as InFullScreen would answer false afterwards.
  bool was = InFullScreen();
  PlatformSetFullScreen(false, 0, 0);
  if (was) {
    ReadScreenMetrics();
    // The bar comes before the placing, because WindowRectForField adds its height only when it is
    // shown.
    PlatformSetStatusBar(m.statusText.Length() > 0, Utf8Of(m.statusText));
    PlatformPlaceWindow(WindowRectForField());
    if (m.wasMaximised) PlatformMinimise(false);
  }
  LayoutForClient();
  MarkAllDirty();
  RepaintWindow();
  PlatformSetCursor(kPlatformArrowCursor);
}

// Only the last text set between two refreshes reaches the bar and the log.
void SetStatusText(const Text& text) {
  MainWindow.statusText = text;
  MainWindow.statusChanged = true;
}

void SetCaption(const Text& text) {
  MainWindow.caption = text;
  MainWindow.captionChanged = true;
}

void UpdateWindowTexts() {
  MainWindowState& m = MainWindow;
  if (m.captionChanged) {
    m.captionChanged = false;
    PlatformSetWindowTitle(Utf8Of(m.caption));
  }
  if (m.statusChanged) {
    m.statusChanged = false;
    LogStatusText(m.statusText);
    // A status line shows in its bar under the field, which the window
    // grows by; an empty one takes the bar away. Full screen has none.
    bool shown = m.statusText.Length() > 0 && !InFullScreen();
    // Read before the bar is set, or the comparison below could not notice a change. The window is
    // placed again only when the bar appears or goes, not for every new text.
    bool was = PlatformWindowNow().statusBarShown;
    PlatformSetStatusBar(shown, Utf8Of(m.statusText));
    if (shown != was) {
      PlaceForField();
      RepaintWindow();
    }
  }
}

void HandleWindowEvent(const PlatformEvent& event) {
  MainWindowState& m = MainWindow;
  // The program's own windows and controls are the controls' concern.
  if (event.object != kMainWindowObject) return;
  switch (event.kind) {
    case EventKind::Close:
      // A program that doesn't allow closing just gets closeRequested set and runs on; otherwise
      // the stop flag ends it with exit code 0.
      if (m.closable) {
        ExitCode = 0;
        StopFlags |= kStopEnd;
      } else {
        m.closeRequested = true;
      }
      break;
    case EventKind::Resized:
      if (m.modeChanging) break;
      LayoutField(event.point.x, event.point.y);
      RepaintWindow();
      break;
    case EventKind::Activated:
      // A full-screen window of today's displays keeps its mode; only
      // the field is shown again on activation.
      if (InFullScreen() && event.on) RepaintWindow();
      break;
    default:
      break;
  }
}

}  // namespace tobik
