// The program's main window as the platform shows it: title, icon, status
// bar, cursor, where it lies, full screen, and the field image it shows.
// The runtime decides all of these; backends only carry them out and
// report what the user does to the window as events.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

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

// The kinds of windows and controls, numbered as the runtime's window
// table numbers them; the main window is a kind of its own.
enum class ObjectKind : uint8_t {
  Window = 0,         // a program window with a system menu
  WindowNoMenu = 1,   // a program window without one
  PushButton = 2,
  DefaultButton = 3,
  IconButton = 4,
  CheckBox = 5,
  ThreeStateBox = 6,
  RadioButton = 7,
  RadioGroupStart = 8,  // a radio button that starts a group
  EditLine = 9,
  MultiLineEdit = 10,
  GroupFrame = 11,
  ListBox = 12,
  SimpleCombo = 13,
  DropDownList = 14,
  DropDownCombo = 15,
  Label = 16,
  IconStatic = 17,
  PictureStatic = 18,
  RichText = 19,
  RichTextNoWrap = 20,
  ProgressBar = 21,
  TrackBar = 22,
  VerticalTrackBar = 23,
  MainWindow = 24,
};

enum class TextAlign : uint8_t { Left, Centre, Right };

// A control's font as the runtime chose it from its font cache.
struct PlatformFontSpec {
  std::string family;  // UTF-8
  int32_t height = 16, width = 0;  // pixels; width 0: the font's own
  int32_t angle = 0;               // tenths of a degree
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

// A piece of a rich-text control's content with one format. Paragraphs
// end with '\n' inside the texts.
struct PlatformRichRun {
  std::string text;       // UTF-8
  std::string family;     // UTF-8; empty: the control's font
  int32_t size = 0;       // half-points; 0: the control's font
  int32_t colour = -1;    // 0xRRGGBB; -1: the control's text colour
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool operator==(const PlatformRichRun&) const = default;
};

// What a window or control is now, as the user and the runtime left it.
// One record per object of the window table; the main window is object 0.
struct PlatformWindowState {
  bool created = false, visible = false, minimised = false, maximised = false, focused = false;
  bool fullScreen = false, statusBarShown = false, foreground = false;
  bool console = false;  // the program talks through the console; the window is hidden
  // Windows: the outer rectangle in screen pixels. Controls: their
  // rectangle in the owner's client area, from its top left.
  PlatformRect outer;
  int32_t clientWidth = 0, clientHeight = 0;  // without the status bar
  int32_t fullScreenWidth = 0, fullScreenHeight = 0;  // the logical screen
  std::string title, statusText;  // UTF-8; title is a control's text
  int32_t icon = 0, cursor = 0;   // platform image handles
  // Windows and controls beside the main window.
  ObjectKind kind = ObjectKind::MainWindow;
  PlatformObjectId owner = kMainWindowObject;
  uint64_t sequence = 0;  // order of making: groups and tab order follow it
  bool enabled = true, readOnly = false, checked = false, indeterminate = false;
  bool hasCaption = true, hasBorder = true, sizable = false, topMost = false, closable = true;
  TextAlign align = TextAlign::Left;
  int32_t picture = 0;             // platform image handle of a picture static
  std::vector<std::string> items;  // list and combo boxes, UTF-8
  int32_t selection = -1;          // the selected item, -1 none
  int32_t selectionStart = 0, selectionEnd = 0;  // edits: characters
  int32_t position = 0;            // progress and track bars: 0 ... 100
  PlatformFontSpec font;
  uint32_t textColour = 0, backColour = 0xFFFFFF;  // 0xRRGGBB
  // A formatted rich-text control's content (kChangeTitle); empty: `title`
  // as plain text. What the user types comes back in both.
  std::vector<PlatformRichRun> richRuns;
};

// The main window's state (object 0), as it is now.
const PlatformWindowState& PlatformWindowNow();

// Windows and controls by their window-table entry. Making one fails when
// the system cannot (the entry then has no window); requests change the
// record and then say what changed (ObjectChange bits) so the backend
// carries it out.
bool PlatformCreateObject(PlatformObjectId id, ObjectKind kind, PlatformObjectId owner);
void PlatformDestroyObject(PlatformObjectId id);
// Null when the entry has no live window.
PlatformWindowState* PlatformObjectOf(PlatformObjectId id);
void PlatformApplyObject(PlatformObjectId id, uint32_t changes);
// The live objects in the order they were made.
std::vector<PlatformObjectId> PlatformObjectsInOrder();

// What a user does to a control, as input scripts say it: carried out by
// the backend as the control takes it, which then reports the change.
enum class UserActionKind : uint8_t { Click, Type, Select, Drag, Focus };
struct PlatformUserAction {
  UserActionKind kind = UserActionKind::Click;
  PlatformObjectId object = kMainWindowObject;
  int32_t item = -1;     // Select
  double value = 0;      // Drag: 0 ... 1 as the program reads the control
  const char* text = nullptr;  // Type: UTF-8, textLength bytes
  uint32_t textLength = 0;
};
void PlatformActAsUser(const PlatformUserAction& action);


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

// The 3D view over the field: width x height colours 0xFFRRGGBB, rows from
// the top, shown scaled into `where` (client pixels); null takes it away.
void PlatformPresentOverlay(const uint32_t* argb, int32_t width, int32_t height, const PlatformRect& where);
// The main window's client area with its controls as the user sees it:
// width x height colours 0xRRGGBB, rows from the top. False where the
// backend shows no window.
bool PlatformGrabClient(std::vector<uint32_t>& rgb, int32_t& width, int32_t& height);

// Colours 0xRRGGBB of a screen rectangle, rows from the top; black where
// the system shows nothing or does not let the program look.
void PlatformGrabScreen(const PlatformRect& area, uint32_t* rgb);

}  // namespace tobik
