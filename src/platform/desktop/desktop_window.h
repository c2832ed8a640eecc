// The main window on the desktop: a Qt main window whose central widget
// shows the field image, with a real status bar. It reports what the user
// does as platform events and carries out the runtime's requests.
#pragma once
#include <string_view>
#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <cstdint>

#include "platform/backend.h"
#include "platform/window.h"

namespace tobik {

class FieldView final : public QWidget {
 public:
  explicit FieldView(QWidget* parent);
  // The field image at (x, y) of the client area, as 32-bit colours; only
  // the changed rectangle is converted and repainted when the image kept
  // its size and place.
  void SetImage(const uint8_t* indices, int32_t stride, int32_t width, int32_t height, int32_t x, int32_t y,
                const PlatformRect& changed);
  // Full screen shows a logical screen of this size scaled to fit with
  // its aspect kept; 0 shows the client area as it is.
  void SetLogicalScreen(int32_t width, int32_t height);
  void SetSmooth(bool smooth) { smooth_ = smooth; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QRect ToWidget(const QRect& r) const;
  // Widget pixels to the client area's (the logical screen in full screen).
  QPoint ToClient(QPointF p) const;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Tab is the program's key, not a move of the focus.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  QImage image_;
  int32_t x_ = 0, y_ = 0;
  int32_t logicalWidth_ = 0, logicalHeight_ = 0;
  bool smooth_ = false;
};

class DesktopWindow final : public QMainWindow {
 public:
  DesktopWindow();
  FieldView* Field() { return field_; }
  // The runtime's own changes, which are not the user's: while it makes
  // them, and the size it asked for when the window system answers later.
  bool applying = false;
  QSize requestedSize;
  QSize lastSnapped;
  // The status line's text, cut after a whole word when the window is too
  // narrow for it (the whole text as its tooltip), and again at each resize.
  void ShowStatus(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void FitStatus();

  FieldView* field_;
  QString statusText_;
};

// An event from the window, for the runtime's queue; wakes a wait.
void PostWindowEvent(const PlatformEvent& event, std::string_view utf8 = {});
// Events were posted another way (the rules of controls): a wait ends.
void WakeWaiting();

}  // namespace tobik
