/*
 * Keeps windows and controls in one growing vector and hands them out by index, with the main
 * window as entry 0, made at first use. In a live entry `next` links the circular list of a window
 * and its controls; in a free one it chains the free list that starts at `firstFree`, and `inUse`
 * tells the two apart. TakeWindowEntry may move the vector, so a WindowObject pointer must not be
 * kept across it.
 */
#include "ui/window_table.h"

#include <vector>

#include "platform/platform_images.h"

namespace tobik {

ControlsState Controls;

namespace {

constexpr int32_t kGrowth = 40;

std::vector<WindowObject> table;
std::vector<uint8_t> inUse;
int32_t firstFree = -1;
// The free list runs through `next` of the free entries.

WindowObject MainWindowEntry() {
  WindowObject o;
  o.hasWindow = true;
  o.kind = ObjectKind::MainWindow;
  o.hasCaption = o.hasBorder = o.closable = true;
  o.visible = true;
  o.textColour = kButtonTextColour;
  o.backColour = kButtonFaceColour;
  return o;
}

void EnsureMainWindow() {
  if (!table.empty()) return;
  table.resize(1);
  inUse.assign(1, 1);
  table[0] = MainWindowEntry();
}

// Runs when the free list is empty: a table of one entry becomes 41, with 1 to 40 chained and 1
// taken first.
void Grow() {
  int32_t from = int32_t(table.size());
  table.resize(size_t(from + kGrowth));
  inUse.resize(size_t(from + kGrowth), 0);
  // New entries chained in order, so that they are taken in order.
  for (int32_t i = from + kGrowth - 1; i >= from; --i) {
    table[size_t(i)].next = firstFree;
    firstFree = i;
  }
}

}  // namespace

WindowObject* LiveObject(int32_t index) {
  EnsureMainWindow();
  if (index < 0 || size_t(index) >= table.size() || !inUse[size_t(index)]) return nullptr;
  return &table[size_t(index)];
}

int32_t CurrentWindowObject() { return LiveObject(Controls.currentWindow) ? Controls.currentWindow : 0; }

int32_t ObjectCount() {
  EnsureMainWindow();
  return int32_t(table.size());
}

int32_t TakeWindowEntry() {
  EnsureMainWindow();
  if (firstFree < 0) Grow();
  int32_t index = firstFree;
  firstFree = table[size_t(index)].next;
  table[size_t(index)] = WindowObject();
  table[size_t(index)].next = table[size_t(index)].prev = index;
  inUse[size_t(index)] = 1;
  return index;
}

// Unlink the entry first, since its `next` is overwritten here. Entry 0 and entries already free
// are left alone.
void FreeWindowEntry(int32_t index) {
  if (index <= 0 || !LiveObject(index)) return;
  WindowObject& o = table[size_t(index)];
  if (o.pictureImage) PlatformDestroyImage(o.pictureImage);
  o = WindowObject();
  inUse[size_t(index)] = 0;
  o.next = firstFree;
  firstFree = index;
}

// The newest comes first: linking 1 and then 2 after window 0 gives the ring 0, 2, 1, 0.
void LinkAfter(int32_t window, int32_t index) {
  WindowObject& w = table[size_t(window)];
  WindowObject& o = table[size_t(index)];
  o.prev = window;
  o.next = w.next;
  table[size_t(w.next)].prev = index;
  w.next = index;
}

void UnlinkObject(int32_t index) {
  WindowObject& o = table[size_t(index)];
  table[size_t(o.prev)].next = o.next;
  table[size_t(o.next)].prev = o.prev;
  o.next = o.prev = index;
}

void ResetWindowTable() {
  for (size_t i = 1; i < table.size(); ++i)
    if (inUse[i] && table[i].pictureImage) PlatformDestroyImage(table[i].pictureImage);
  table.clear();
  inUse.clear();
  firstFree = -1;
  Controls = ControlsState();
}

}  // namespace tobik
