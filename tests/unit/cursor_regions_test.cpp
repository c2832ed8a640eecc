// Cursor regions of the field: a new region removes the older ones it
// covers, a smaller later one wins inside its area, the empty icon's
// region gives back the arrow, and a point outside the field keeps the
// window's arrow (in full screen it is taken to the field's nearest edge).
#include <gtest/gtest.h>

#include <cstring>

#include "field/field_state.h"
#include "field/input.h"
#include "field/main_window.h"
#include "platform/backend.h"
#include "graphics/icon.h"
#include "platform/platform.h"
#include "platform/platform_images.h"
#include "platform/window.h"

namespace tobik {
namespace {

Icon Filled(uint8_t index) {
  Icon icon = Icon::New();
  std::memset(icon.MutablePixels(), index, 1024);
  return icon;
}

int32_t CursorAt(int32_t clientX, int32_t clientY) {
  FilterInput(PointEvent(EventKind::MouseMove, clientX, clientY));
  return PlatformWindowNow().cursor;
}

TEST(CursorRegions, NewerRegionsWinAndCoveredOnesGo) {
  PlatformOptions options;
  options.backend = BackendChoice::Headless;
  options.virtualTime = true;
  std::string why;
  ASSERT_TRUE(PlatformInit(options, why)) << why;
  ResetInput();
  // A 15 x 10 field at scale 2, 10 pixels in from the client's edges.
  Field = FieldState();
  Field.squaresWide = 15, Field.squaresHigh = 10;
  Field.width = 480, Field.height = 320;
  Field.scale = 2, Field.shownWidth = 960, Field.shownHeight = 640, Field.offsetX = 10, Field.offsetY = 10;
  MainWindow = MainWindowState();
  Icon red = Filled(249), blue = Filled(252), green = Filled(250);
  int32_t redCursor = IconCursorHandle(red), blueCursor = IconCursorHandle(blue);

  // Squares (0, 0) to (4, 4) red, then (1, 1) to (2, 2) blue inside it.
  AddCursorRegion(0, 0, 160, 160, red);
  AddCursorRegion(32, 32, 96, 96, blue);
  ASSERT_EQ(Input.regions.size(), 2u);
  // Client (10 + 2 * 16, 10 + 640 - 2 * 16): field pixel (16, 16).
  EXPECT_EQ(CursorAt(42, 618), redCursor);
  EXPECT_EQ(CursorAt(10 + 2 * 40, 650 - 2 * 40), blueCursor);
  // Right and top edges are outside: field pixel (96, 96) is red again.
  EXPECT_EQ(CursorAt(10 + 2 * 96, 650 - 2 * 96), redCursor);
  // Outside the field in a window: the arrow.
  EXPECT_EQ(CursorAt(5, 600), kPlatformArrowCursor);
  // In full screen the point goes to the nearest point of the field.
  SharedWindow().fullScreen = true;
  EXPECT_EQ(CursorAt(5, 600), redCursor);
  SharedWindow().fullScreen = false;

  // A region that covers the blue one removes it, not the larger red one.
  EXPECT_EQ(CursorAt(10 + 2 * 100, 650 - 2 * 100), redCursor);
  AddCursorRegion(32, 32, 128, 128, green);
  ASSERT_EQ(Input.regions.size(), 2u);
  EXPECT_EQ(Input.regions[0].left, 0);
  // The mouse was inside the new region: its cursor at once.
  EXPECT_EQ(PlatformWindowNow().cursor, IconCursorHandle(green));
  // The empty icon's region ends the search with the arrow.
  AddCursorRegion(0, 0, 64, 64, Icon());
  EXPECT_EQ(CursorAt(42, 618), kPlatformArrowCursor);
  // An empty rectangle adds nothing.
  AddCursorRegion(50, 50, 50, 90, red);
  EXPECT_EQ(Input.regions.size(), 3u);
  ResetInput();
  PlatformTerm();
}

}  // namespace
}  // namespace tobik
