// The playing field: the first global map drawn into layers of palette
// indices with the sprites over it, and how it is shown in the main
// window (scale, offset, the display buffer and its lookup tables).
#pragma once
#include <cstdint>
#include <vector>

#include "base/default_init.h"
#include "graphics/map_value.h"

namespace tobik {

// The most squares a field may have: 2^30 pixels a layer.
constexpr int64_t kMaxFieldSquares = int64_t(1) << 20;

struct FieldState {
  int32_t squaresWide = 0, squaresHigh = 0;
  int32_t width = 0, height = 0;  // pixels: squares x 32
  // width x height, rows bottom first; read and written through
  // FieldBackground() and FieldComposite(), which fill them on first use.
  UninitializedVector<uint8_t> backgroundLayer;  // under the icons; pictures drawn on the field
  UninitializedVector<uint8_t> compositeLayer;   // background, icons and sprites, as shown
  // Both layers are still to be filled with the blank colour: most
  // programs never touch the field, and start faster without the fill.
  bool layersBlank = false;
  std::vector<uint8_t> dirty;               // per square: 1 = compose again
  // The part to send to the window, field pixels, top counted from the top
  // edge; empty when left >= right or top >= bottom.
  int32_t outLeft = 0, outTop = 0, outRight = 0, outBottom = 0;
  // Field pixels to window pixels.
  double scale = 1;
  int32_t shownWidth = 0, shownHeight = 0;  // width x scale, height x scale, nearest
  int32_t offsetX = 0, offsetY = 0;         // in the client area
  // When shown scaled: shownHeight rows of displayStride bytes, bottom row
  // first, and the tables between field and display pixels.
  UninitializedVector<uint8_t> display;
  int32_t displayStride = 0;
  std::vector<int32_t> columnToDisplay, rowToDisplay;  // floor(i x s), from the left and the top
  std::vector<int32_t> displayToColumn;                // floor(i / s)
  std::vector<int32_t> displayRowOffset;               // display row from the top to its field row's offset
};
extern FieldState Field;

// The first global map.
Map FieldMap();

void FillBlankLayers();
inline uint8_t* FieldBackground() {
  if (Field.layersBlank) FillBlankLayers();
  return Field.backgroundLayer.data();
}
inline uint8_t* FieldComposite() {
  if (Field.layersBlank) FillBlankLayers();
  return Field.compositeLayer.data();
}

// The field map was assigned or resized: new size, new layers.
void FieldMapChanged();
// Squares left, bottom, right, top, inclusive, clipped to the field.
void MarkSquaresDirty(int32_t left, int32_t bottom, int32_t right, int32_t top);
void MarkAllDirty();

// Scale and placement for a client area (without the status bar).
void LayoutField(int32_t clientWidth, int32_t clientHeight);
// While the user drags the window's size: the client size of the nearest
// scale that is a multiple of 1/32 (1/4 in full screen).
void SnapWindowSize(int32_t& clientWidth, int32_t& clientHeight);

// The redraw step of a tick: compose what is dirty, update the status
// bar and caption, send the changed part to the window.
void RedrawField();
// Everything again (the window was uncovered or changed).
void RepaintWindow();

}  // namespace tobik
