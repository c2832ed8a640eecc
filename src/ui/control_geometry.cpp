// Places and sizes of objects: pixels in the table, squares of 32 pixels
// for the program, y upward from the bottom of the owner's client area.
#include <algorithm>
#include <cstdint>

#include "platform/backend.h"
#include "ui/controls.h"

namespace tobik {

namespace {

// Reads and changes the position and size of the main window and of table entries. Getters turn
// stored pixels, with y counted downward, into squares with y counted upward; setters take pixels,
// update the entry and hand it to PushObject. Index 0 takes its own path: its rectangle is read
// from the platform, changed and placed again, so its table entry is not touched here. For other
// entries the outer and client sizes are stored separately and each setter must keep them in step.
constexpr double kSquare = 32;

// Sums of hostile sizes kept in range rather than overflowing.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The main window as an entry: its outer rectangle on the screen.
PlatformRect MainOuter() {
  const PlatformWindowState& w = PlatformWindowNow();
  return w.outer;
}

// Frames between the outer and client sizes: a window's frame, the
// client edge of a control with a border.
int32_t FrameWidth(const WindowObject& o) {
  if (IsWindowKind(o.kind)) {
    PlatformFrame f = PlatformWindowFrame();
    return f.left + f.right;
  }
  // A client edge is two pixels on each side, so a bordered control loses four in all: 128 outside
  // leaves 124 inside.
  return o.hasBorder ? 4 : 0;
}
int32_t FrameHeight(const WindowObject& o) {
  if (IsWindowKind(o.kind)) {
    PlatformFrame f = PlatformWindowFrame();
    return f.top + f.bottom;
  }
  return o.hasBorder ? 4 : 0;
}

// The owner's client height, against which y counts upward.
int32_t OwnerHeight(int32_t index) {
  if (index == 0) return PlatformScreenMetrics().height;
  // The entry is used without a test, so callers check that the index is live first.
  return ClientHeightOf(LiveObject(index)->owner);
}

void PlaceMainWindow(const PlatformRect& outer) { PlatformPlaceWindow(outer); }

}  // namespace

int32_t ClientWidthOf(int32_t window) {
  if (window == 0) return PlatformWindowNow().clientWidth;
  const WindowObject* o = LiveObject(window);
  return o ? o->clientWidth : 0;
}

int32_t ClientHeightOf(int32_t window) {
  if (window == 0) return PlatformWindowNow().clientHeight;
  const WindowObject* o = LiveObject(window);
  return o ? o->clientHeight : 0;
}

double ObjectX(int32_t index) {
  if (!LiveObject(index)) return 0;
  return (index == 0 ? MainOuter().x : LiveObject(index)->x) / kSquare;
}

double ObjectY(int32_t index) {
  if (!LiveObject(index)) return 0;
  if (index == 0) {
    PlatformRect r = MainOuter();
    // Flips the axis to the window's bottom edge: on a screen 1080 high, a window 400 high at y
    // 100 gives (1080 - 400 - 100) / 32 = 18.125 squares.
    return (double(OwnerHeight(0)) - r.height - r.y) / kSquare;
  }
  const WindowObject& o = *LiveObject(index);
  return (double(OwnerHeight(index)) - o.height - o.y) / kSquare;
}

double ObjectWidth(int32_t index) {
  // An index with no live entry answers with the screen's width, not with 0 as the position
  // getters do.
  if (!LiveObject(index)) return PlatformScreenMetrics().width / kSquare;
  return (index == 0 ? MainOuter().width : LiveObject(index)->width) / kSquare;
}

double ObjectHeight(int32_t index) {
  if (!LiveObject(index)) return PlatformScreenMetrics().height / kSquare;
  return (index == 0 ? MainOuter().height : LiveObject(index)->height) / kSquare;
}

double ObjectClientWidth(int32_t index) {
  if (!LiveObject(index)) return PlatformScreenMetrics().maxClientWidth / kSquare;
  if (index == 0) return ClientWidthOf(0) / kSquare;
  return LiveObject(index)->clientWidth / kSquare;
}

double ObjectClientHeight(int32_t index) {
  if (!LiveObject(index)) return PlatformScreenMetrics().maxClientHeight / kSquare;
  if (index == 0) return ClientHeightOf(0) / kSquare;
  return LiveObject(index)->clientHeight / kSquare;
}

void SetObjectX(int32_t index, int32_t pixels) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  if (index == 0) {
    PlatformRect r = MainOuter();
    r.x = pixels;
    PlaceMainWindow(r);
    return;
  }
  o->x = pixels;
  PushObject(index, kChangePlace);
}

void SetObjectY(int32_t index, int32_t pixels) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  if (index == 0) {
    PlatformRect r = MainOuter();
    // The inverse of ObjectY: pixels is the height of the bottom edge above the screen's bottom.
    // The sum runs in 64 bits and is clamped before it is stored.
    r.y = Clamp32(int64_t(OwnerHeight(0)) - r.height - pixels);
    PlaceMainWindow(r);
    return;
  }
  o->y = Clamp32(int64_t(OwnerHeight(index)) - o->height - pixels);
  PushObject(index, kChangePlace);
}

void SetObjectWidth(int32_t index, int32_t pixels) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  if (index == 0) {
    PlatformRect r = MainOuter();
    r.width = pixels;
    PlaceMainWindow(r);
    return;
  }
  // The client width moves by the same amount as the outer one: from 128 and 124, a new width of
  // 200 gives 196. The old width is needed here, so it is overwritten afterwards.
  o->clientWidth = Clamp32(int64_t(o->clientWidth) + pixels - o->width);
  o->width = pixels;
  PushObject(index, kChangePlace);
}

void SetObjectHeight(int32_t index, int32_t pixels) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  if (index == 0) {
    PlatformRect r = MainOuter();
    // With y 100 and height 50, a new height of 80 moves y to 70, and the bottom edge stays at
    // 150. It must run before the height is replaced.
    r.y = Clamp32(int64_t(r.y) + r.height - pixels);
    r.height = pixels;
    PlaceMainWindow(r);
    return;
  }
  // The bottom edge stays where it is.
  o->y = Clamp32(int64_t(o->y) + o->height - pixels);
  o->clientHeight = Clamp32(int64_t(o->clientHeight) + pixels - o->height);
  o->height = pixels;
  PushObject(index, kChangePlace);
}

void SetObjectClientWidth(int32_t index, int32_t pixels) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  if (index == 0) {
    PlatformRect r = MainOuter();
    // The frame is whatever outer and client width differ by now: 816 outside and 800 inside,
    // asked for 640, gives 656.
    r.width = Clamp32(int64_t(r.width) + pixels - ClientWidthOf(0));
    PlaceMainWindow(r);
    return;
  }
  o->width = Clamp32(int64_t(pixels) + FrameWidth(*o));
  o->clientWidth = pixels;
  PushObject(index, kChangePlace);
}

void SetObjectClientHeight(int32_t index, int32_t pixels) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  if (index == 0) {
    PlatformRect r = MainOuter();
    r.height = Clamp32(int64_t(r.height) + pixels - ClientHeightOf(0));
    PlaceMainWindow(r);
    return;
  }
  // Only the height changes and the stored y stays, so the top edge is fixed and the bottom one
  // moves, unlike in SetObjectHeight.
  o->height = Clamp32(int64_t(pixels) + FrameHeight(*o));
  o->clientHeight = pixels;
  PushObject(index, kChangePlace);
}

bool ObjectHolds(int32_t index, double x, double y) {
  if (!LiveObject(index)) return false;
  double left = ObjectX(index), bottom = ObjectY(index);
  // Left and bottom edges belong to the object, right and top edges do not, so a point on the
  // border of two adjoining objects falls in just one.
  return x >= left && x < left + ObjectWidth(index) && y >= bottom && y < bottom + ObjectHeight(index);
}

}  // namespace tobik
