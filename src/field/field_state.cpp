/*
 * Keeps the field's layers, dirty squares and scale in step with the map and the window, and sends
 * changed pixels to the platform. A new map size sets the scale to 0, so the next LayoutField sees
 * a change and rebuilds what depends on it; that has to happen before a scaled redraw. RedrawField
 * composes the dirty squares, which widens the output rectangle in Field, and presents that part.
 * Layers and display buffer keep the bottom row first, while the output rectangle counts from the
 * top.
 */
#include "field/field_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/exit.h"
#include "engine/value_kind_table.h"
#include "field/field_render.h"
#include "field/main_window.h"
#include "platform/window.h"

namespace tobik {

FieldState Field;

Map FieldMap() {
  const auto& maps = ValueKindTable<Map, Kind::Map>::values;
  return maps.Count() > 0 ? maps[0] : Map();
}

namespace {

bool Scaled() { return Field.shownWidth != Field.width || Field.shownHeight != Field.height; }

// The tables between field and display pixels, and the display buffer.
void BuildScaleTables() {
  const FieldState& f = Field;
  double s = f.scale;
  auto limit = [](double v, int32_t last) { return std::min(int32_t(std::floor(v)), last); };
  Field.columnToDisplay.resize(size_t(f.width));
  Field.rowToDisplay.resize(size_t(f.height));
  for (int32_t i = 0; i < f.width; ++i) Field.columnToDisplay[size_t(i)] = limit(i * s, f.shownWidth - 1);
  for (int32_t i = 0; i < f.height; ++i) Field.rowToDisplay[size_t(i)] = limit(i * s, f.shownHeight - 1);
  Field.displayToColumn.resize(size_t(f.shownWidth));
  Field.displayRowOffset.resize(size_t(f.shownHeight));
  for (int32_t i = 0; i < f.shownWidth; ++i) Field.displayToColumn[size_t(i)] = limit(i / s, f.width - 1);
  // Display rows from the top; the layers keep their rows bottom first.
  for (int32_t i = 0; i < f.shownHeight; ++i)
    Field.displayRowOffset[size_t(i)] = (f.height - 1 - limit(i / s, f.height - 1)) * f.width;
  // Rounded up to a multiple of 4 bytes: a shown width of 321 gives 324 / 4 * 4 = 324.
  Field.displayStride = (f.shownWidth + 3) / 4 * 4;
  Field.display.resize(size_t(Field.displayStride) * size_t(f.shownHeight));
}

void WidenOutput(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  FieldState& f = Field;
  // An empty rectangle is replaced, not merged: its zeros would stretch the result to the top left
  // corner.
  if (f.outLeft >= f.outRight || f.outTop >= f.outBottom) {
    f.outLeft = left, f.outTop = top, f.outRight = right, f.outBottom = bottom;
    return;
  }
  f.outLeft = std::min(f.outLeft, left);
  f.outTop = std::min(f.outTop, top);
  f.outRight = std::max(f.outRight, right);
  f.outBottom = std::max(f.outBottom, bottom);
}

// The changed part of the composite layer into the display buffer; the
// part of the display it covers.
PlatformRect FillDisplay() {
  FieldState& f = Field;
  int32_t top = f.rowToDisplay[size_t(f.outTop)];
  // The bottom and right edges are exclusive and may equal the field's size, one past the end of
  // the tables, so they map to the display's own edge.
  int32_t bottom = f.outBottom >= f.height ? f.shownHeight : f.rowToDisplay[size_t(f.outBottom)];
  int32_t left = f.columnToDisplay[size_t(f.outLeft)];
  int32_t right = f.outRight >= f.width ? f.shownWidth : f.columnToDisplay[size_t(f.outRight)];
  const uint8_t* composite = FieldComposite();
  for (int32_t row = top; row < bottom; ++row) {
    const uint8_t* source = composite + f.displayRowOffset[size_t(row)];
    // Both sides are flipped: with a field 64 high shown at scale 2, row 0 reads field row 63 and
    // writes buffer row 127.
    uint8_t* out = &f.display[size_t(f.shownHeight - 1 - row) * size_t(f.displayStride)];
    for (int32_t col = left; col < right; ++col) out[col] = source[f.displayToColumn[size_t(col)]];
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace

void FieldMapChanged() {
  Map map = FieldMap();
  FieldState& f = Field;
  int32_t oldWidth = f.width, oldHeight = f.height;
  // Two layers of more than 2^30 pixels each do not fit the 32-bit address
  // space programs were made for: such a field ends the run as running out
  // of memory does. Every side then fits too.
  if (int64_t(map.Width()) * map.Height() > kMaxFieldSquares) OutOfMemory();
  f.squaresWide = map.Width();
  f.squaresHigh = map.Height();
  f.width = f.squaresWide * 32;
  f.height = f.squaresHigh * 32;
  size_t pixels = size_t(f.width) * size_t(f.height);
  // The layers only grow; a smaller field uses the front of the same memory. A map of unchanged
  // size keeps the background drawn so far.
  if (pixels > f.backgroundLayer.size()) {
    f.backgroundLayer.resize(pixels);
    f.compositeLayer.resize(pixels);
  }
  f.dirty.assign(size_t(f.squaresWide) * size_t(f.squaresHigh), 1);
  if (f.width != oldWidth || f.height != oldHeight) {
    f.layersBlank = true;
    f.scale = 0;  // the layout makes the tables again
  }
  f.offsetX = f.offsetY = 0;
}

void FillBlankLayers() {
  FieldState& f = Field;
  size_t pixels = size_t(f.width) * size_t(f.height);
  // Uses the vectors directly, since FieldBackground and FieldComposite would call back here while
  // layersBlank is set.
  std::memset(f.backgroundLayer.data(), 223, pixels);
  std::memset(f.compositeLayer.data(), 223, pixels);
  f.layersBlank = false;
}

void MarkSquaresDirty(int32_t left, int32_t bottom, int32_t right, int32_t top) {
  FieldState& f = Field;
  // A rectangle wholly outside the field ends up with left > right or bottom > top, and the loops
  // do nothing.
  left = std::max(left, 0), bottom = std::max(bottom, 0);
  right = std::min(right, f.squaresWide - 1), top = std::min(top, f.squaresHigh - 1);
  for (int32_t y = bottom; y <= top; ++y)
    for (int32_t x = left; x <= right; ++x) f.dirty[size_t(y * f.squaresWide + x)] = 1;
}

void MarkAllDirty() { std::fill(Field.dirty.begin(), Field.dirty.end(), 1); }

void LayoutField(int32_t clientWidth, int32_t clientHeight) {
  FieldState& f = Field;
  if (f.width <= 0 || f.height <= 0) return;
  const PlatformWindowState& w = PlatformWindowNow();
  double step = w.fullScreen ? 4 : 32;
  // A client area up to 4 pixels short still gets the larger scale: for a field 640 wide, 636
  // gives 640 / 640 = 1, but 635 gives 31/32. The offset can then be slightly negative.
  double s = std::min(double(clientWidth + 4) / f.width, double(clientHeight + 4) / f.height);
  // The lower bound keeps the scale above zero, as the tables divide by it.
  s = std::max(std::floor(s * step) / step, 1 / 32.0);
  if (!w.maximised && !w.minimised && !w.fullScreen) MainWindow.normalScale = s;
  int32_t shownWidth = int32_t(std::nearbyint(f.width * s)), shownHeight = int32_t(std::nearbyint(f.height * s));
  bool changed = s != f.scale || shownWidth != f.shownWidth || shownHeight != f.shownHeight;
  f.scale = s;
  f.shownWidth = shownWidth;
  f.shownHeight = shownHeight;
  f.offsetX = (clientWidth - shownWidth) / 2;
  f.offsetY = (clientHeight - shownHeight) / 2;
  // At full size no tables are needed, because RedrawField presents the composite layer itself.
  if (changed && Scaled()) BuildScaleTables();
}

void SnapWindowSize(int32_t& clientWidth, int32_t& clientHeight) {
  const FieldState& f = Field;
  if (f.width <= 0 || f.height <= 0) return;
  double step = InFullScreen() ? 4 : 32;
  // The mean of both ratios, so dragging one edge counts half: a 640 x 480 field in 800 x 480
  // gives (1 + 1.25) / 2 = 1.125, hence 720 x 540.
  double s = (double(clientHeight) / f.height + double(clientWidth) / f.width) / 2;
  s = std::max(std::nearbyint(s * step) / step, 1 / 32.0);
  // The 0.01 keeps a product just under a whole number from losing a pixel when cut to an integer.
  clientWidth = int32_t(f.width * s + 0.01);
  clientHeight = int32_t(f.height * s + 0.01);
}

void RedrawField() {
  if (!MainWindow.created) return;
  if (!MainWindow.shown) {
    ShowMainWindow();
    return;
  }
  if (Field.width <= 0) return;
  ComposeDirty();
  UpdateWindowTexts();
  FieldState& f = Field;
  // Checked after ComposeDirty, which widens the rectangle. While the window is not visible the
  // rectangle is kept, so the changes add up until they can be presented.
  if (f.outLeft >= f.outRight || f.outTop >= f.outBottom || !PlatformWindowNow().visible) return;
  if (Scaled()) {
    PlatformRect changed = FillDisplay();
    PlatformPresentField(f.display.data(), f.displayStride, f.shownWidth, f.shownHeight, f.offsetX, f.offsetY,
                         changed);
  } else {
    PlatformPresentField(FieldComposite(), f.width, f.width, f.height, f.offsetX, f.offsetY,
                         {f.outLeft, f.outTop, f.outRight - f.outLeft, f.outBottom - f.outTop});
  }
  f.outLeft = f.outRight = f.outTop = f.outBottom = 0;
}

void RepaintWindow() {
  // Only the output is widened: the composite layer still holds the squares that are not dirty, so
  // they are sent again without being composed.
  WidenOutput(0, 0, Field.width, Field.height);
  RedrawField();
}

}  // namespace tobik
