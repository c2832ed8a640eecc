// The window table as the platform sees it: pixels of controls placed in
// squares, fonts shared through the font cache, the table's free list and
// the records deleting a window leaves.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "test_support.h"
#include "ui/controls.h"
#include "ui/font_cache.h"

namespace tobik {
namespace {

class WindowControls : public test::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ResetControls();
  }
  void TearDown() override {
    ResetControls();
    ModuleTest::TearDown();
  }
};

TEST_F(WindowControls, SquaresBecomePixelsFromTheBottomOfTheClientArea) {
  int32_t window = CreateProgramWindow(ObjectKind::Window);
  ASSERT_EQ(window, 1);
  SetObjectClientWidth(window, 640);
  SetObjectClientHeight(window, 480);
  int32_t edit = CreateControl(ObjectKind::EditLine);
  ASSERT_NE(PlatformObjectOf(edit), nullptr);
  // Made centred and hidden.
  EXPECT_EQ(PlatformObjectOf(edit)->outer.x, (640 - 128) / 2);
  EXPECT_EQ(PlatformObjectOf(edit)->outer.y, (480 - 21) / 2);
  EXPECT_FALSE(PlatformObjectOf(edit)->visible);
  SetObjectHeight(edit, 24);
  SetObjectY(edit, 0);
  EXPECT_EQ(PlatformObjectOf(edit)->outer.y, 456);
  EXPECT_EQ(PlatformObjectOf(edit)->outer.height, 24);
  EXPECT_DOUBLE_EQ(ObjectY(edit), 0);
  // A taller control keeps its bottom edge.
  SetObjectHeight(edit, 64);
  EXPECT_EQ(PlatformObjectOf(edit)->outer.y, 416);
  SetObjectY(edit, 32 * 3);
  EXPECT_EQ(PlatformObjectOf(edit)->outer.y, 480 - 64 - 96);
  EXPECT_DOUBLE_EQ(ObjectY(edit), 3);
  // The window on the screen: inside its owner, its client area the size asked for.
  const PlatformWindowState& w = *PlatformObjectOf(window);
  PlatformFrame f = PlatformWindowFrame();
  EXPECT_EQ(w.outer.width, 640 + f.left + f.right);
  EXPECT_EQ(w.outer.height, 480 + f.top + f.bottom);
  EXPECT_EQ(w.clientHeight, 480);
}

TEST_F(WindowControls, EqualFontSettingsShareOneCacheEntry) {
  int32_t a = CreateControl(ObjectKind::PushButton);
  int32_t b = CreateControl(ObjectKind::CheckBox);
  ASSERT_GE(LiveObject(a)->font, kStockFontSlots);
  EXPECT_EQ(LiveObject(a)->font, LiveObject(b)->font);
  EXPECT_EQ(FontUses(LiveObject(a)->font), 2);
  int32_t shared = LiveObject(a)->font;
  LiveObject(b)->bold = true;
  RemakeFont(b);
  EXPECT_NE(LiveObject(b)->font, shared);
  EXPECT_EQ(FontUses(shared), 1);
  EXPECT_EQ(FontUses(LiveObject(b)->font), 1);
  EXPECT_TRUE(PlatformObjectOf(b)->font.bold);
  EXPECT_EQ(PlatformObjectOf(b)->font.height, 16);
  EXPECT_EQ(PlatformObjectOf(a)->font.family, "Arial");
  // Bold again on the other: the second font, shared.
  LiveObject(a)->bold = true;
  RemakeFont(a);
  EXPECT_EQ(LiveObject(a)->font, LiveObject(b)->font);
  EXPECT_EQ(FontUses(shared), 0);
  // Icons and pictures have no font.
  EXPECT_EQ(LiveObject(CreateControl(ObjectKind::IconStatic))->font, -1);
  DeleteWindowObject(b);
  EXPECT_EQ(FontUses(LiveObject(a)->font), 1);
}

TEST_F(WindowControls, TheTableGrowsByFortyAndReusesFreedEntries) {
  for (int i = 1; i <= 40; ++i) ASSERT_EQ(CreateControl(ObjectKind::Label), i);
  EXPECT_EQ(ObjectCount(), 41);
  EXPECT_EQ(CreateControl(ObjectKind::Label), 41);
  EXPECT_EQ(ObjectCount(), 81);
  DeleteWindowObject(7);
  EXPECT_EQ(LiveObject(7), nullptr);
  EXPECT_EQ(PlatformObjectOf(7), nullptr);
  EXPECT_EQ(CreateControl(ObjectKind::Label), 7);
  // Object 0 stays.
  DeleteWindowObject(0);
  EXPECT_NE(LiveObject(0), nullptr);
}

TEST_F(WindowControls, AWindowIsModalAndTakesItsControlsWithIt) {
  int32_t before = CreateControl(ObjectKind::PushButton);
  int32_t window = CreateProgramWindow(ObjectKind::WindowNoMenu);
  EXPECT_EQ(CurrentWindowObject(), window);
  EXPECT_FALSE(SharedWindow().enabled);  // the main window waits for it
  int32_t inner = CreateProgramWindow(ObjectKind::Window);
  EXPECT_FALSE(PlatformObjectOf(window)->enabled);
  int32_t button = CreateControl(ObjectKind::PushButton);
  EXPECT_EQ(PlatformObjectOf(button)->owner, inner);
  Controls.currentWindow = window;  // as if the inner window were made first
  DeleteWindowObject(window);
  EXPECT_EQ(LiveObject(inner), nullptr);
  EXPECT_EQ(LiveObject(button), nullptr);
  EXPECT_EQ(PlatformObjectOf(button), nullptr);
  EXPECT_TRUE(SharedWindow().enabled);
  EXPECT_EQ(CurrentWindowObject(), 0);
  EXPECT_EQ(Controls.currentObject, -1);
  EXPECT_NE(LiveObject(before), nullptr);
}

}  // namespace
}  // namespace tobik
