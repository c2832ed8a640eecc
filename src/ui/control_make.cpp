// Making windows and controls in the window table, and deleting them.
#include "field/field_state.h"
#include "platform/backend.h"
#include "ui/control_styles.h"
#include "ui/controls.h"
#include "ui/font_cache.h"

namespace tobik {

namespace {

struct KindRow {
  int32_t width, height;
  uint32_t style, exStyle;
  bool windowColours;  // the window's text and background, else the button's
};

constexpr uint32_t kGT = kStyleGroup | kStyleTabStop;
constexpr uint32_t kComboStyle = kStyleVScroll | kGT;

// Controls, kinds 2 to 23, in kind order.
constexpr KindRow kKinds[] = {
    {80, 24, kGT, 0, false},                              // push button
    {80, 24, kGT, 0, false},                              // default push button
    {40, 40, kGT, 0, false},                              // icon button
    {128, 16, kGT, 0, false},                             // check box
    {128, 16, kGT, 0, false},                             // three-state check box
    {128, 16, 0, 0, false},                               // radio button
    {128, 16, kGT, 0, false},                             // radio button starting a group
    {128, 21, kGT, kExClientEdge, true},                  // edit line
    {160, 73, kStyleVScroll | kGT, kExClientEdge, true},  // multi-line edit
    {192, 96, 0, kExTransparent, false},                  // group frame
    {128, 192, kStyleVScroll | kGT, kExClientEdge, true},  // list box
    {128, 192, kComboStyle, 0, true},                     // simple combo box
    {128, 192, kComboStyle, 0, true},                     // drop-down list
    {128, 192, kComboStyle, 0, true},                     // drop-down combo
    {128, 16, 0, 0, false},                               // text
    {32, 32, 0, 0, false},                                // icon
    {32, 32, 0, 0, false},                                // picture
    {160, 73, kStyleVScroll | kGT, kExClientEdge, true},  // rich text
    {160, 73, kStyleVScroll | kStyleHScroll | kGT, kExClientEdge, true},  // rich text without wrap
    {202, 16, 0, 0, false},                               // progress bar
    {128, 34, kGT, 0, false},                             // horizontal track bar
    {42, 128, kGT, 0, false},                             // vertical track bar
};

constexpr uint32_t kEveryChange = kChangePlace | kChangeShow | kChangeEnable | kChangeCheck | kChangeFont |
                                  kChangeColours | kChangeStyle;

void DisableOwner(int32_t window, bool disabled) {
  WindowObject* w = LiveObject(window);
  if (!w) return;
  w->disabled = disabled;
  if (window == 0) {
    SharedWindow().enabled = !disabled;
    PlatformApplyObject(0, kChangeEnable);
  } else {
    PushObject(window, kChangeEnable);
  }
}

bool MainWindowHoldsControls() {
  WindowObject* w = LiveObject(0);
  for (int32_t i = w->next; i != 0; i = LiveObject(i)->next)
    if (!IsWindowKind(LiveObject(i)->kind)) return true;
  return false;
}

}  // namespace

int32_t CreateControl(ObjectKind kind, TextAlign align) {
  if (kind < ObjectKind::PushButton || kind > ObjectKind::VerticalTrackBar) return -1;
  int32_t window = CurrentWindowObject();
  int32_t index = TakeWindowEntry();
  WindowObject& o = *LiveObject(index);
  const KindRow& row = kKinds[int(kind) - int(ObjectKind::PushButton)];
  if (window == 0 && !Controls.controlsPresent) {
    Controls.controlsPresent = true;
    RepaintWindow();
  }
  o.owner = window;
  o.kind = kind;
  LinkAfter(window, index);
  o.width = row.width;
  o.height = row.height;
  o.x = int32_t((int64_t(ClientWidthOf(window)) - o.width) / 2);
  o.y = int32_t((int64_t(ClientHeightOf(window)) - o.height) / 2);
  o.style = kStyleChild | row.style;
  o.exStyle = row.exStyle;
  o.tabStop = (row.style & kStyleTabStop) != 0;
  o.hasBorder = (row.exStyle & kExClientEdge) != 0;
  // A client edge takes two pixels on each side.
  o.clientWidth = o.width - (o.hasBorder ? 4 : 0);
  o.clientHeight = o.height - (o.hasBorder ? 4 : 0);
  o.textColour = row.windowColours ? kWindowTextColour : kButtonTextColour;
  o.backColour = row.windowColours ? kWindowColour : kButtonFaceColour;
  o.backBrush = row.windowColours ? kWindowBrush : kButtonFaceBrush;
  o.textValid = true;  // a new control holds the empty text
  o.hasWindow = PlatformCreateObject(index, kind, window);
  if (PlatformWindowState* p = PlatformObjectOf(index); p && o.hasWindow) {
    p->align = align;
    if (kind == ObjectKind::VerticalTrackBar) p->position = 100;
  }
  Controls.currentObject = index;
  PushObject(index, kEveryChange);
  RemakeFont(index);
  if (Controls.focusObject == window) MoveFocusOn(window, window);
  return index;
}

int32_t CreateProgramWindow(ObjectKind kind) {
  if (kind != ObjectKind::Window && kind != ObjectKind::WindowNoMenu) return -1;
  int32_t owner = CurrentWindowObject();
  int32_t index = TakeWindowEntry();
  WindowObject& o = *LiveObject(index);
  o.owner = owner;
  o.kind = kind;
  // The owner's outer rectangle, 16 pixels in on each side where it is
  // large enough; kept relative to the owner's client area.
  PlatformFrame f = PlatformWindowFrame();
  int32_t width, height;
  if (owner == 0) {
    const PlatformWindowState& w = PlatformWindowNow();
    width = w.fullScreen ? w.clientWidth : w.outer.width;
    height = w.fullScreen ? w.clientHeight : w.outer.height;
  } else {
    width = LiveObject(owner)->width, height = LiveObject(owner)->height;
  }
  o.x = -f.left, o.y = -f.top;
  if (width >= 64) o.x += 16, width -= 32;
  if (height >= 64) o.y += 16, height -= 32;
  o.width = width, o.height = height;
  o.clientWidth = width - f.left - f.right;
  o.clientHeight = height - f.top - f.bottom;
  o.hasBorder = o.hasCaption = o.closable = true;
  o.style = kStyleCaption | kStyleClipSiblings | kStyleClipChildren |
            (kind == ObjectKind::Window ? uint32_t(kStyleSystemMenu) : 0u);
  o.exStyle = kExControlParent | kExModalFrame;
  o.textColour = kButtonTextColour;
  o.backColour = kButtonFaceColour;
  o.backBrush = kButtonFaceBrush;
  o.textValid = true;
  // Hidden, as controls are, until the program shows it.
  o.hasWindow = PlatformCreateObject(index, kind, owner);
  PushObject(index, kEveryChange);
  RemakeFont(index);
  Controls.currentObject = index;
  Controls.currentWindow = index;
  Controls.focusObject = index;
  DisableOwner(owner, true);
  return index;
}

void DeleteWindowObject(int32_t index) {
  WindowObject* o = LiveObject(index);
  if (!o || index == 0) return;
  if (IsWindowKind(o->kind)) {
    // Everything it owns first, from the last entry to the first.
    for (int32_t i = ObjectCount() - 1; i > 0; --i) {
      WindowObject* c = LiveObject(i);
      if (c && c->owner == index) DeleteWindowObject(i);
    }
    o = LiveObject(index);
    int32_t owner = o->owner;
    DisableOwner(owner, false);
    PlatformDestroyObject(index);
    ReleaseFont(o->font);
    FreeWindowEntry(index);
    Controls.currentWindow = LiveObject(owner) ? owner : 0;
    Controls.focusObject = Controls.currentWindow;
  } else {
    int32_t window = o->owner;
    if (Controls.focusObject == index) MoveFocusOn(window, index);
    if (Controls.focusObject == index) Controls.focusObject = window;
    UnlinkObject(index);
    PlatformDestroyObject(index);
    ReleaseFont(o->font);
    FreeWindowEntry(index);
    if (window == 0 && Controls.controlsPresent && !MainWindowHoldsControls()) {
      Controls.controlsPresent = false;
      RepaintWindow();
    }
  }
  if (Controls.currentObject == index) Controls.currentObject = -1;
  if (Controls.cancelObject == index) Controls.cancelObject = -1;
  // The main window alone again: it has the focus.
  bool alone = true;
  for (int32_t i = 1; i < ObjectCount() && alone; ++i) alone = !LiveObject(i);
  if (alone) Controls.focusObject = 0;
}

void ResetControls() {
  for (int32_t i = ObjectCount() - 1; i > 0; --i)
    if (WindowObject* o = LiveObject(i)) {
      PlatformDestroyObject(i);
      ReleaseFont(o->font);
    }
  ResetWindowTable();
}

}  // namespace tobik
