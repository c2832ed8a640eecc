// The window table: the main window (entry 0), the program's own windows
// and their controls. Programs name objects by their entry; each live
// entry has a record of the platform (PlatformObjectOf) that shows it.
#pragma once
#include <cstdint>

#include "engine/text.h"
#include "graphics/icon.h"
#include "graphics/picture.h"
#include "platform/window.h"
#include "ui/rich_text.h"

namespace tobik {

// Brushes of a control's background: the two the system shares, or one
// of the control's own in its background colour.
constexpr int32_t kButtonFaceBrush = -1;
constexpr int32_t kWindowBrush = -2;

struct WindowObject {
  bool hasWindow = false;  // the platform made its window
  int32_t owner = 0;
  ObjectKind kind = ObjectKind::MainWindow;
  int32_t next = 0, prev = 0;  // the circular list of a window and its controls
  Text text;                   // the cached text while textValid
  Icon icon;
  Picture picture;
  int32_t pictureImage = 0;  // the platform image made of the picture
  // Pixels, y from the top of the owner's client area.
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t clientWidth = 0, clientHeight = 0;
  bool hasCaption = false, hasBorder = false, sizable = false, topMost = false, closable = false, tabStop = false;
  bool visible = false, disabled = false, changed = false, textValid = false;
  bool checked = false, indeterminate = false;
  bool bold = false, italic = false, underline = false, strikeOut = false, serif = false, fixedPitch = false;
  int32_t fontHeight = 0;
  double fontWidth = 0, fontAngle = 0;
  uint32_t textColour = 0, backColour = 0;  // colour numbers 0x00BBGGRR
  int32_t backBrush = kButtonFaceBrush;
  int32_t font = -1;  // the font cache slot, -1 none
  uint32_t style = 0, exStyle = 0;  // the style bits (control_styles.h)
  RichText richText;  // rich-text kinds: the formatted contents
};

// The system colours controls start with, as colour numbers.
constexpr uint32_t kButtonTextColour = 0x000000;
constexpr uint32_t kButtonFaceColour = 0xF0F0F0;
constexpr uint32_t kWindowTextColour = 0x000000;
constexpr uint32_t kWindowColour = 0xFFFFFF;

struct ControlsState {
  int32_t currentObject = 0;  // -1 after an invalid selection
  int32_t currentWindow = 0;
  int32_t focusObject = 0;
  int32_t cancelObject = -1;
  bool controlsPresent = false;  // the main window holds a control
  bool guard = false;            // the program itself changes a control
};
extern ControlsState Controls;

// The entry as a live object, or null.
WindowObject* LiveObject(int32_t index);
// The current object when it is live, or null.
inline WindowObject* CurrentLive() { return LiveObject(Controls.currentObject); }
// The window whose dialogs and new objects belong to it: the current
// program window, 0 for the main window.
int32_t CurrentWindowObject();
int32_t ObjectCount();  // entries in the table, free ones included

// A free entry, the table grown by 40 when none is left; its record new.
int32_t TakeWindowEntry();
// Back to the free list; its text, icon and picture released.
void FreeWindowEntry(int32_t index);

// The circular list: `index` right after `window`, or out of its list.
void LinkAfter(int32_t window, int32_t index);
void UnlinkObject(int32_t index);

// The whole table back to the main window alone.
void ResetWindowTable();

inline bool IsWindowKind(ObjectKind k) {
  return k == ObjectKind::Window || k == ObjectKind::WindowNoMenu || k == ObjectKind::MainWindow;
}
inline bool IsEditKind(ObjectKind k) { return k == ObjectKind::EditLine || k == ObjectKind::MultiLineEdit; }
inline bool IsRichKind(ObjectKind k) { return k == ObjectKind::RichText || k == ObjectKind::RichTextNoWrap; }
inline bool IsComboKind(ObjectKind k) { return k >= ObjectKind::SimpleCombo && k <= ObjectKind::DropDownCombo; }
inline bool IsListKind(ObjectKind k) { return k >= ObjectKind::ListBox && k <= ObjectKind::DropDownCombo; }
inline bool IsRadioKind(ObjectKind k) { return k == ObjectKind::RadioButton || k == ObjectKind::RadioGroupStart; }
inline bool IsTrackKind(ObjectKind k) { return k == ObjectKind::TrackBar || k == ObjectKind::VerticalTrackBar; }

}  // namespace tobik
