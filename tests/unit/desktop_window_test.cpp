// The desktop backend on Qt's offscreen platform: the window a program
// gets, sizes the user gives it, and closing it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <cstdlib>

#include "base/exit.h"
#include "engine/exec_item.h"
#include "engine/main_loop.h"
#include "field/field_state.h"
#include "field/input.h"
#include "field/main_window.h"
#include "host/startup.h"
#include "platform/desktop_module.h"
#include "platform/window.h"
#include "test_support.h"

namespace tobik {
namespace {

QMainWindow* TheWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w)) return m;
  return nullptr;
}

// The module refuses a host table of another build instead of calling
// through it.
TEST(DesktopBoundary, HostTablesOfAnotherVersionOrSizeAreRefused) {
  EXPECT_EQ(DesktopStart(nullptr), nullptr);
  DesktopHost host{};
  host.version = kDesktopInterfaceVersion + 1;
  host.size = sizeof(DesktopHost);
  EXPECT_EQ(DesktopStart(&host), nullptr);
  host.version = kDesktopInterfaceVersion;
  host.size = sizeof(DesktopHost) - sizeof(void*);
  EXPECT_EQ(DesktopStart(&host), nullptr);
  host.size = sizeof(DesktopHost);
  const DesktopModule* module = DesktopStart(&host);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->version, kDesktopInterfaceVersion);
  EXPECT_EQ(module->size, sizeof(DesktopModule));
  EXPECT_STREQ(module->backend->name, "desktop");
}

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  PumpMessages(false);
}

TEST(DesktopWindow, OpensForTheFieldSnapsItsScaleAndCloses) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  StartOptions options;
  options.languageGiven = true;
  options.language = "5";
  StartRuntime(options);
  ProgramBytes = test::Assemble("languages cs\nmain \"Žluťoučký kůň\"\n  code\n    return\n");
  std::string error;
  ASSERT_TRUE(PrepareProgram(error)) << error;
  ASSERT_TRUE(CreateMainWindow());
  ShowMainWindow();
  Settle();
  QMainWindow* window = TheWindow();
  ASSERT_NE(window, nullptr) << "the desktop backend was not chosen";
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Žluťoučký kůň"));
  // A 15 x 10 field at scale 1.
  QWidget* field = window->centralWidget();
  EXPECT_EQ(field->size(), QSize(480, 320));
  EXPECT_EQ(PlatformWindowNow().clientWidth, 480);
  EXPECT_EQ(PlatformWindowNow().clientHeight, 320);
  EXPECT_FALSE(window->statusBar()->isVisible());

  // The user drags the size to 600 x 350: the mean of 1.25 and 1.09375 is
  // 37.5 / 32, which rounds to 38 / 32.
  window->resize(600, 350);
  Settle();
  Settle();
  EXPECT_EQ(field->size(), QSize(570, 380));
  EXPECT_EQ(Field.scale, 38 / 32.0);
  EXPECT_EQ(MainWindow.normalScale, 38 / 32.0);

  // Keys and the mouse reach the input filter: a right Shift by its
  // keysym, an A typing "á", a click in square (1, 9) at this scale.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 62, 0xffe2, 0);
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0xe1, 0, QString::fromUtf8("á"));
  QKeyEvent aUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0xe1, 0);
  QCoreApplication::sendEvent(field, &shift);
  QCoreApplication::sendEvent(field, &a);
  QCoreApplication::sendEvent(field, &aUp);
  QPointF at(1.5 * 38, 380 - 9.5 * 38);
  QMouseEvent press(QEvent::MouseButtonPress, at, field->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &press);
  Settle();
  EXPECT_EQ(Input.keys[161], 1);
  EXPECT_EQ(Input.keys[65], 0);
  uint8_t code = 0;
  ASSERT_TRUE(Input.keyRing.Take(code));
  EXPECT_EQ(code, 161);
  ASSERT_TRUE(Input.keyRing.Take(code));
  EXPECT_EQ(code, 65);
  ASSERT_TRUE(Input.charRing.Take(code));
  EXPECT_EQ(code, 0xE1);  // á in code page 1250
  EXPECT_TRUE(Input.leftDown);
  EXPECT_EQ(int(MouseFieldX()), 1);
  EXPECT_EQ(int(MouseFieldY()), 9);

  // Not closable: only the flag.
  MainWindow.closable = false;
  window->close();
  Settle();
  EXPECT_TRUE(MainWindow.closeRequested);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(StopFlags & kStopEnd, 0u);
  // Closable: the program ends with exit code 0.
  MainWindow.closable = true;
  ExitCode = 7;
  window->close();
  Settle();
  EXPECT_NE(StopFlags & kStopEnd, 0u);
  EXPECT_EQ(ExitCode, 0u);
  StopFlags = 0;
  PlatformDestroyMainWindow();
  PlatformTerm();
  unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
}  // namespace tobik
