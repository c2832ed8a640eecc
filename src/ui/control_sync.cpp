// The platform's record of each object, brought in step with the window
// table, and the keyboard focus among a window's controls.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/backend.h"
#include "ui/controls.h"
#include "ui/font_cache.h"

namespace tobik {

namespace {

// Carries table entries over to the platform's records and moves the keyboard focus. PushObject
// copies the groups of fields named by the change bits, converting on the way: colours swap their
// red and blue bytes, and program windows get screen coordinates. It then tells the platform once,
// with the same bits. The focus functions walk the table's links to find the next tab stop, record
// it in Controls and update the focused flags of the platform's records.
uint32_t RgbOf(uint32_t colour) {
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// The top left of a window's client area on the screen.
void ClientOrigin(int32_t window, int64_t& x, int64_t& y) {
  if (window == 0) {
    const PlatformWindowState& w = PlatformWindowNow();
    PlatformFrame f = PlatformWindowFrame();
    x = w.fullScreen ? 0 : w.outer.x + f.left;
    y = w.fullScreen ? 0 : w.outer.y + f.top;
    return;
  }
  const WindowObject* o = LiveObject(window);
  if (!o) {
    x = y = 0;
    return;
  }
  // Climbs the chain of owners until the main window or an entry that is not live ends it, then
  // adds each window's offset and frame on the way back.
  ClientOrigin(o->owner, x, y);
  PlatformFrame f = PlatformWindowFrame();
  x += o->x + f.left;
  y += o->y + f.top;
}

FontRequest RequestOf(const WindowObject& o) {
  FontRequest r;
  r.bold = o.bold, r.italic = o.italic, r.underline = o.underline, r.strikeOut = o.strikeOut;
  r.serif = o.serif, r.fixedPitch = o.fixedPitch;
  r.height = o.fontHeight, r.widthFactor = o.fontWidth, r.angle = o.fontAngle;
  return r;
}

// Objects that take the focus by Tab: tab stops, enabled (edit and rich
// text may be read-only), shown.
bool TakesTab(const WindowObject& o) {
  if (!o.tabStop || !o.visible || IsWindowKind(o.kind)) return false;
  return !o.disabled || IsEditKind(o.kind) || IsRichKind(o.kind);
}

}  // namespace

void PushObject(int32_t index, uint32_t changes) {
  WindowObject* o = LiveObject(index);
  PlatformWindowState* p = PlatformObjectOf(index);
  // The main window is not handled here; callers that change it write its platform state
  // themselves.
  if (!o || !p || index == 0 || !o->hasWindow) return;
  if (changes & kChangePlace) {
    if (IsWindowKind(o->kind)) {
      int64_t ox, oy;
      ClientOrigin(o->owner, ox, oy);
      auto add = [](int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); };
      // Windows are placed on the screen, so the owner's client origin is added; controls below
      // stay relative to their owner's client area.
      p->outer = {add(ox, o->x), add(oy, o->y), o->width, o->height};
    } else {
      p->outer = {o->x, o->y, o->width, o->height};
    }
    p->clientWidth = o->clientWidth;
    p->clientHeight = o->clientHeight;
  }
  if (changes & kChangeShow) p->visible = o->visible;
  if (changes & kChangeEnable) {
    bool readOnlyKind = IsEditKind(o->kind) || IsRichKind(o->kind);
    // Disabled edit and rich text kinds stay enabled for the platform and become read-only
    // instead.
    p->enabled = readOnlyKind || !o->disabled;
    p->readOnly = readOnlyKind && o->disabled;
  }
  if (changes & kChangeCheck) p->checked = o->checked, p->indeterminate = o->indeterminate;
  if (changes & kChangeFont) {
    FontLook look = LookOfFont(RequestOf(*o));
    p->font.family = look.family;
    p->font.height = look.height, p->font.width = look.width, p->font.angle = look.escapement;
    p->font.bold = o->bold, p->font.italic = o->italic, p->font.underline = o->underline;
    p->font.strikeOut = o->strikeOut;
  }
  if (changes & kChangeColours) p->textColour = RgbOf(o->textColour), p->backColour = RgbOf(o->backColour);
  if (changes & kChangeStyle) {
    p->hasCaption = o->hasCaption, p->hasBorder = o->hasBorder, p->sizable = o->sizable;
    p->topMost = o->topMost, p->closable = o->closable;
  }
  if (changes & kChangeIcon) p->icon = o->icon.IsEmpty() ? 0 : IconWindowHandle(o->icon);
  if (changes & kChangePicture) p->picture = o->pictureImage;
  PlatformApplyObject(index, changes);
}

void GiveFocus(int32_t index) {
  WindowObject* o = LiveObject(index);
  if (!o || IsWindowKind(o->kind)) return;
  // The table's record of the focus is set even when the platform has no record of the object.
  Controls.focusObject = index;
  for (PlatformObjectId id : PlatformObjectsInOrder()) {
    PlatformWindowState* p = PlatformObjectOf(id);
    // The old holder loses its flag before the new one gains it, so the platform is not told of
    // two focused objects at once.
    if (p->focused && id != index) {
      p->focused = false;
      PlatformApplyObject(id, kChangeFocus);
    }
  }
  PlatformWindowState* p = PlatformObjectOf(index);
  if (p && !p->focused) {
    p->focused = true;
    PlatformApplyObject(index, kChangeFocus);
  }
}

int32_t NextTabStop(int32_t window, int32_t from, bool backwards) {
  WindowObject* w = LiveObject(window);
  if (!w) return -1;
  WindowObject* start = LiveObject(from);
  // A start that is no longer live is replaced by the window, which makes the search begin with
  // the oldest control.
  if (!start) from = window;
  // Tab order is creation order: the `prev` links from the window.
  int32_t i = from;
  for (int32_t n = 0; n < ObjectCount(); ++n) {
    i = backwards ? LiveObject(i)->next : LiveObject(i)->prev;
    // Coming round to the start ends the search, so a sole tab stop gets -1 rather than itself.
    // DeleteWindowObject relies on this to avoid handing the focus back to the control it is
    // deleting.
    if (i == from) break;
    if (i != window && TakesTab(*LiveObject(i))) return i;
  }
  return -1;
}

void MoveFocusOn(int32_t window, int32_t from) {
  int32_t next = NextTabStop(window, from, false);
  if (next >= 0 && next != from) {
    GiveFocus(next);
    return;
  }
  Controls.focusObject = window;
}

}  // namespace tobik
