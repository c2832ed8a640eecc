#include <gtest/gtest.h>

#include "field/field_state.h"
#include "field/main_window.h"
#include "platform/backend.h"

namespace tobik {
namespace {

void FieldOf(int32_t squaresWide, int32_t squaresHigh) {
  Field = FieldState();
  Field.squaresWide = squaresWide;
  Field.squaresHigh = squaresHigh;
  Field.width = squaresWide * 32;
  Field.height = squaresHigh * 32;
  Field.compositeLayer.resize(size_t(Field.width) * size_t(Field.height));
  MainWindow = MainWindowState();
}

TEST(FieldLayout, ScaleOffsetAndTables) {
  struct Case {
    int32_t squaresWide, squaresHigh, clientWidth, clientHeight;
    bool fullScreen;
    double scale;
    int32_t shownWidth, shownHeight, offsetX, offsetY;
  };
  const Case cases[] = {
      // (100 + 4) / 32 = 3.25, already a multiple of 1/32: 104 x 104 at -2.
      {1, 1, 100, 100, false, 3.25, 104, 104, -2, -2},
      // Far smaller than the field: still 1/32.
      {15, 10, 10, 10, false, 1 / 32.0, 15, 10, -2, 0},
      {15, 10, 480, 320, false, 1, 480, 320, 0, 0},
      // 1004 / 480 = 2.09: in a window 66/32, in full screen 2.
      {15, 10, 1000, 700, false, 66 / 32.0, 990, 660, 5, 20},
      {15, 10, 1000, 700, true, 2, 960, 640, 20, 30},
  };
  for (const Case& c : cases) {
    FieldOf(c.squaresWide, c.squaresHigh);
    SharedWindow().fullScreen = c.fullScreen;
    LayoutField(c.clientWidth, c.clientHeight);
    EXPECT_EQ(Field.scale, c.scale) << c.clientWidth;
    EXPECT_EQ(Field.shownWidth, c.shownWidth) << c.clientWidth;
    EXPECT_EQ(Field.shownHeight, c.shownHeight) << c.clientWidth;
    EXPECT_EQ(Field.offsetX, c.offsetX) << c.clientWidth;
    EXPECT_EQ(Field.offsetY, c.offsetY) << c.clientWidth;
    // Only a window's normal scale is remembered for the next window.
    EXPECT_EQ(MainWindow.normalScale, c.fullScreen ? 1.0 : c.scale);
  }
  // The tables of a scaled field: field to display by floor(i x s), and
  // back by floor(i / s), display rows from the top.
  FieldOf(1, 1);
  LayoutField(100, 100);
  EXPECT_EQ(Field.columnToDisplay[1], 3);
  EXPECT_EQ(Field.columnToDisplay[31], 100);
  EXPECT_EQ(Field.displayToColumn[103], 31);
  EXPECT_EQ(Field.displayToColumn[7], 2);
  EXPECT_EQ(Field.displayRowOffset[0], 31 * 32);
  EXPECT_EQ(Field.displayRowOffset[103], 0);
}

TEST(FieldLayout, SnappedWindowSizes) {
  struct Case {
    bool fullScreen;
    int32_t width, height, snappedWidth, snappedHeight;
  };
  const Case cases[] = {
      {false, 600, 350, 570, 380},  // mean 1.171875 = 37.5 / 32, ties to 38 / 32
      {false, 481, 321, 480, 320},
      {false, 5, 5, 15, 10},        // never below 1/32
      {true, 600, 350, 600, 400},   // quarters: 1.171875 -> 1.25
  };
  for (const Case& c : cases) {
    FieldOf(15, 10);
    SharedWindow().fullScreen = c.fullScreen;
    int32_t w = c.width, h = c.height;
    SnapWindowSize(w, h);
    EXPECT_EQ(w, c.snappedWidth) << c.width;
    EXPECT_EQ(h, c.snappedHeight) << c.width;
  }
}

}  // namespace
}  // namespace tobik
