// The desktop backend: Qt 6 widgets. The runtime's pump drives Qt's event
// loop (events are taken when the program looks at its messages, and
// waits block in Qt until an event or the deadline); the tick stays the
// runtime's own timer.
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/backend.h"
#include "platform/desktop_module.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/desktop_controls.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop/view3d_widget.h"
#include "platform/platform_images.h"

namespace tobik {

namespace {

int argc = 1;
char argv0[] = "tobik";
char* argv[] = {argv0, nullptr};

std::unique_ptr<QApplication> app;
DesktopWindow* window = nullptr;
bool woken = false;  // an event arrived while waiting
bool smooth = false;

// Qt's own remarks (missing session settings, what a platform plugin
// cannot do) are not the program's; TOBIK_QT_MESSAGES=1 shows them.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  static const bool show = [] {
    const char* v = std::getenv("TOBIK_QT_MESSAGES");
    return v && *v && *v != '0';
  }();
  if (show || type == QtFatalMsg) std::fprintf(stderr, "qt: %s\n", text.toLocal8Bit().constData());
}

// Only called when a display answers (asked before Qt starts: Qt ends the
// process when its platform plugin cannot connect).
bool Init(const BackendOptions& o) {
  qInstallMessageHandler(QtMessages);
  app = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  WatchControlKeys();
  smooth = o.smooth;
  return true;
}

void Term() {
  DestroyControls();
  delete window;
  window = nullptr;
  Host().resetWindowState();
  app.reset();
}

bool CreateMainWindow() {
  window = new DesktopWindow();
  window->Field()->SetSmooth(smooth);
  HostWindow().created = true;
  return true;
}

void DestroyMainWindow() {
  DestroyControls();
  delete window;
  window = nullptr;
  Host().resetWindowState();
}

void ShowFatalMessage(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (app) QMessageBox::critical(window, QString::fromUtf8(caption), QString::fromUtf8(text));
}

void SetConsoleMode(bool on) {
  if (!window) return;
  if (on) window->hide();
  else if (HostWindow().visible) window->show();
}

void Poll() {
  if (app) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitUntil(int64_t when_ms) {
  woken = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  while (!woken) {
    int64_t left = when_ms - Host().monotonicNow_ms();
    if (left <= 0) return;
    deadline.start(int(left));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
}

PlatformScreen Screen() {
  PlatformScreen s;
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect all = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  QRect available = screen ? screen->availableGeometry() : all;
  s.width = all.width();
  s.height = all.height();
  s.bitsPerPixel = screen ? screen->depth() : 32;
  s.maxClientWidth = available.width();
  s.maxClientHeight = available.height();
  return s;
}

PlatformFrame Frame() {
  if (!window || !window->isVisible()) return {};
  QRect outer = window->frameGeometry(), inner = window->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

int32_t StatusBarHeight() { return window ? window->statusBar()->sizeHint().height() : 0; }

QCursor CursorOf(int32_t handle) {
  const PlatformImage* image = Host().imageOf(handle);
  if (!image || image->kind != PlatformImageKind::Cursor) return QCursor(Qt::ArrowCursor);
  // Windows' AND and XOR planes as Qt's bitmap and mask: the mask is where
  // the screen does not show through, the bitmap black or inverted.
  uint8_t bits[128], mask[128];
  for (int i = 0; i < 128; ++i) {
    uint8_t a = image->andPlane[size_t(i)], x = image->xorPlane[size_t(i)];
    bits[i] = uint8_t(~(a ^ x));
    mask[i] = uint8_t(~a);
  }
  QBitmap b = QBitmap::fromData(QSize(32, 32), bits, QImage::Format_Mono);
  QBitmap m = QBitmap::fromData(QSize(32, 32), mask, QImage::Format_Mono);
  return QCursor(b, m, image->hotX, image->hotY);
}

QIcon IconOf(int32_t handle) {
  const PlatformImage* image = Host().imageOf(handle);
  if (!image || image->kind != PlatformImageKind::WindowIcon) return QIcon();
  QImage q(reinterpret_cast<const uchar*>(image->argb.data()), image->width, image->height, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(q.copy()));
}

void ApplyWindow(uint32_t changes) {
  if (!window) return;
  const PlatformWindowState& w = HostWindow();
  window->applying = true;
  if (changes & kChangeTitle) window->setWindowTitle(QString::fromUtf8(w.title.c_str()));
  if (changes & kChangeIcon) window->setWindowIcon(IconOf(w.icon));
  // Disabled while a program window is modal to it.
  if (changes & kChangeEnable) window->setEnabled(w.enabled);
  if (changes & kChangeStatusBar) {
    window->statusBar()->setVisible(w.statusBarShown);
    window->ShowStatus(QString::fromUtf8(w.statusText.c_str()));
  }
  if (changes & kChangeCursor) window->Field()->setCursor(CursorOf(w.cursor));
  if (changes & kChangePlace && !w.fullScreen) {
    PlatformFrame f = Frame();
    window->requestedSize = QSize(w.outer.width - f.left - f.right, w.outer.height - f.top - f.bottom);
    window->resize(window->requestedSize);
    window->move(w.outer.x, w.outer.y);
  }
  if (changes & kChangeShow) {
    if (w.visible) {
      window->show();
      window->activateWindow();
      window->Field()->setFocus();
    } else {
      window->hide();
    }
  }
  if (changes & kChangeFullScreen) {
    if (w.fullScreen) {
      window->statusBar()->hide();
      window->Field()->SetLogicalScreen(w.fullScreenWidth, w.fullScreenHeight);
      if (HostWindow().console) window->setWindowState(window->windowState() | Qt::WindowFullScreen);
      else window->showFullScreen();
      // Without a window manager to honour the request, the window covers
      // the screen by itself.
      if (QScreen* screen = window->screen()) window->setGeometry(screen->geometry());
    } else {
      window->Field()->SetLogicalScreen(0, 0);
      // Not showNormal(): a window hidden for the console stays hidden.
      if (window->isFullScreen()) window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    }
  }
  if (changes & kChangeMinimise) {
    if (w.minimised) window->showMinimized();
    else if (window->isMinimized()) window->showNormal();
  }
  if (changes & kChangeForeground) {
    if (w.foreground) {
      window->raise();
      window->activateWindow();
    } else {
      window->lower();
    }
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  window->applying = false;
  // What the window system made of a shown window is the state from now
  // on; a hidden one has not been laid out yet.
  if (window->isVisible()) {
    HostWindow().clientWidth = window->Field()->width();
    HostWindow().clientHeight = window->Field()->height();
  }
}

void ApplyObject(PlatformObjectId object, uint32_t changes) {
  if (object == kMainWindowObject) ApplyWindow(changes);
  else ApplyControl(object, changes);
}

void ActAsUser(const PlatformUserAction& action) { ActOnControlWidgets(action); }

void Present(const uint8_t* indices, int32_t stride, int32_t width, int32_t height, int32_t x, int32_t y,
             const PlatformRect& changed) {
  if (window) window->Field()->SetImage(indices, stride, width, height, x, y, changed);
}

void PresentOverlay(const uint32_t* argb, int32_t width, int32_t height, const PlatformRect& where) {
  PresentView3D(window ? window->Field() : nullptr, argb, width, height, where);
}

void GrabScreen(const PlatformRect& area, uint32_t* rgb) {
  size_t count = size_t(area.width) * size_t(area.height);
  std::fill(rgb, rgb + count, 0u);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Where the system refuses (Wayland), the picture stays black.
  QImage image = screen->grabWindow(0, area.x, area.y, area.width, area.height)
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
  int32_t w = std::min(area.width, int32_t(image.width())), h = std::min(area.height, int32_t(image.height()));
  for (int32_t row = 0; row < h; ++row) {
    auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(row));
    for (int32_t col = 0; col < w; ++col) rgb[size_t(row) * size_t(area.width) + size_t(col)] = line[col] & 0xFFFFFFu;
  }
}

// The client area as it is drawn: the field with the controls over it.
bool GrabClient(uint32_t* rgb, int32_t width, int32_t height) {
  if (!window) return false;
  QImage image = window->Field()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // In the window's own pixels on a scaled screen too.
  if (image.devicePixelRatio() != 1) image = image.scaled(window->Field()->size());
  int32_t w = std::min(width, int32_t(image.width())), h = std::min(height, int32_t(image.height()));
  for (int32_t row = 0; row < h; ++row) {
    auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(row));
    for (int32_t col = 0; col < w; ++col) rgb[size_t(row) * size_t(width) + size_t(col)] = line[col] & 0xFFFFFFu;
  }
  return true;
}

const PlatformBackend kDesktop = {.name = "desktop",
                                  .init = Init,
                                  .term = Term,
                                  .createMainWindow = CreateMainWindow,
                                  .destroyMainWindow = DestroyMainWindow,
                                  .showFatalMessage = ShowFatalMessage,
                                  .setConsoleMode = SetConsoleMode,
                                  .waitUntil = WaitUntil,
                                  .poll = Poll,
                                  .screen = Screen,
                                  .frame = Frame,
                                  .statusBarHeight = StatusBarHeight,
                                  .applyObject = ApplyObject,
                                  .actAsUser = ActAsUser,
                                  .present = Present,
                                  .grabScreen = GrabScreen,
                                  .runDialog = RunDesktopDialog,
                                  .presentOverlay = PresentOverlay,
                                  .grabClient = GrabClient};

}  // namespace

void PostWindowEvent(const PlatformEvent& event, std::string_view utf8) {
  Host().postEvent(&event, utf8.data(), uint32_t(utf8.size()));
  woken = true;
}

void WakeWaiting() { woken = true; }

const PlatformBackend* DesktopBackendOfQt() { return &kDesktop; }

QWidget* MainClientArea() { return window ? window->Field() : nullptr; }

}  // namespace tobik
