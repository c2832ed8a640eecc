/*
 * Turns Qt's input, resize and state events into platform events for the runtime, and paints the
 * indexed image that the runtime hands over. The field view keeps a 32-bit copy of that image and
 * its place; one scale and offset, derived from the widget and the logical screen, serves
 * painting, partial updates and mouse positions, so the three must agree. The window and its view
 * share the flags that tell the runtime's own size changes from the user's. Window state is
 * written to the host's state before the event that reports it is posted.
 */
#include "platform/desktop/desktop_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/common/status_text.h"
#include "platform/desktop/key_map.h"
#include "platform/desktop_module.h"

namespace tobik {

FieldView::FieldView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

void FieldView::SetImage(const uint8_t* indices, int32_t stride, int32_t width, int32_t height, int32_t x,
                         int32_t y, const PlatformRect& changed) {
  QRect part(changed.x, changed.y, changed.width, changed.height);
  // A new size or place discards the old picture, so the whole image is converted, and the whole
  // widget repainted to clear the place it left.
  if (image_.width() != width || image_.height() != height || x != x_ || y != y_) {
    image_ = QImage(width, height, QImage::Format_RGB32);
    part = QRect(0, 0, width, height);
    x_ = x, y_ = y;
    update();
  }
  part &= QRect(0, 0, width, height);
  if (part.isEmpty()) return;
  const uint32_t* colours = Host().paletteColours();
  // Rows come bottom first.
  for (int32_t row = part.top(); row <= part.bottom(); ++row) {
    const uint8_t* in = indices + size_t(height - 1 - row) * size_t(stride);
    auto* out = reinterpret_cast<uint32_t*>(image_.scanLine(row));
    for (int32_t col = part.left(); col <= part.right(); ++col) out[col] = colours[in[col]];
  }
  update(ToWidget(part.translated(x_, y_)));
}

// Client pixels to the widget's: in full screen the logical screen is
// scaled into it; one pixel more on each side covers what scaling rounds.
QRect FieldView::ToWidget(const QRect& r) const {
  if (logicalWidth_ <= 0 || logicalHeight_ <= 0) return r;
  // In a 1920 by 1080 widget a 640 by 480 screen gets k = min(3, 2.25) = 2.25 and ox = 240. The
  // rectangle (10, 10, 20, 20) becomes (261, 21, 48, 48), a little larger than what is painted.
  double k = std::min(double(width()) / logicalWidth_, double(height()) / logicalHeight_);
  double ox = (width() - logicalWidth_ * k) / 2, oy = (height() - logicalHeight_ * k) / 2;
  return QRect(int(ox + r.left() * k) - 1, int(oy + r.top() * k) - 1, int(r.width() * k) + 3, int(r.height() * k) + 3);
}

QPoint FieldView::ToClient(QPointF p) const {
  if (logicalWidth_ <= 0 || logicalHeight_ <= 0) return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
  double k = std::min(double(width()) / logicalWidth_, double(height()) / logicalHeight_);
  double ox = (width() - logicalWidth_ * k) / 2, oy = (height() - logicalHeight_ * k) / 2;
  // Rounding down, not towards zero, keeps a point just left of the picture outside it: with ox =
  // 240 and k = 2.25, x = 239 gives -1 instead of 0. Points on the bars are not clamped.
  return QPoint(int(std::floor((p.x() - ox) / k)), int(std::floor((p.y() - oy) / k)));
}

void FieldView::keyPressEvent(QKeyEvent* event) {
  int32_t code = VirtualKeyOf(event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey());
  if (code > 0) PostWindowEvent(KeyEvent(EventKind::KeyDown, code, event->isAutoRepeat() ? 1 : 0));
  // What the key typed, as the system's character messages give it.
  for (char32_t c : event->text().toUcs4())
    if (c != 0x7f) PostWindowEvent(ValueEvent(EventKind::Character, int32_t(c)));
  event->accept();
}

void FieldView::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  // The releases Qt reports between repeats are dropped, so a held key has one KeyUp, at its real
  // end.
  if (event->isAutoRepeat()) return;
  int32_t code = VirtualKeyOf(event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey());
  bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
  if (code > 0) PostWindowEvent(KeyEvent(EventKind::KeyUp, code, 0, shift));
}

namespace {
int32_t ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return -1;
  }
}
}  // namespace

void FieldView::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = ToClient(event->position());
  PostWindowEvent(PointEvent(EventKind::MouseMove, p.x(), p.y()));
}

void FieldView::mousePressEvent(QMouseEvent* event) {
  // The button event carries no position, so a move to the place of the click has to go first.
  mouseMoveEvent(event);
  int32_t b = ButtonOf(event->button());
  if (b >= 0) PostWindowEvent(ValueEvent(EventKind::MouseDown, b));
}

void FieldView::mouseReleaseEvent(QMouseEvent* event) {
  mouseMoveEvent(event);
  int32_t b = ButtonOf(event->button());
  if (b >= 0) PostWindowEvent(ValueEvent(EventKind::MouseUp, b));
}

// Qt sends this in place of the second press, so a double click posts MouseDown, MouseUp,
// MouseDouble, MouseUp.
void FieldView::mouseDoubleClickEvent(QMouseEvent* event) {
  mouseMoveEvent(event);
  int32_t b = ButtonOf(event->button());
  if (b >= 0) PostWindowEvent(ValueEvent(EventKind::MouseDouble, b));
}

void FieldView::wheelEvent(QWheelEvent* event) {
  int32_t notches = event->angleDelta().y() / 120;
  if (notches) PostWindowEvent(ValueEvent(EventKind::MouseWheel, notches));
}

void FieldView::SetLogicalScreen(int32_t width, int32_t height) {
  logicalWidth_ = width, logicalHeight_ = height;
  update();
}

void FieldView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The widget is declared opaque, so Qt clears nothing beneath it and every pixel must be painted
  // here.
  p.fillRect(rect(), Qt::black);
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
  if (logicalWidth_ > 0 && logicalHeight_ > 0) {
    // A display mode: the logical screen scaled to fit, black bars beside.
    double k = std::min(double(width()) / logicalWidth_, double(height()) / logicalHeight_);
    p.translate((width() - logicalWidth_ * k) / 2, (height() - logicalHeight_ * k) / 2);
    p.scale(k, k);
    p.setClipRect(0, 0, logicalWidth_, logicalHeight_);
  }
  // In logical pixels; the device pixel ratio scales it, by whole pixels
  // unless smooth drawing was asked for.
  if (!image_.isNull()) p.drawImage(QPoint(x_, y_), image_);
}

// Records and reports the new client size, then, for a size the user chose, asks for the snapped
// one. The cast needs the view to stand in a DesktopWindow.
void FieldView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  auto* window = static_cast<DesktopWindow*>(this->window());
  PlatformWindowState& w = HostWindow();
  if (!window->isVisible()) return;
  w.clientWidth = event->size().width();
  w.clientHeight = event->size().height();
  PostWindowEvent(PointEvent(EventKind::Resized, w.clientWidth, w.clientHeight));
  bool ours = window->applying || window->size() == window->requestedSize;
  if (ours || w.fullScreen || window->isMaximized() || window->isMinimized()) return;
  // The user's size: the runtime snaps it to its field's scale, once for
  // each size the window system proposes.
  int32_t cw = w.clientWidth, ch = w.clientHeight;
  Host().snapClientSize(&cw, &ch);
  if (cw == w.clientWidth && ch == w.clientHeight) return;
  // What surrounds the field keeps its size: a window of 650 by 515 around a field of 650 by 490,
  // snapped to 640 by 480, becomes 640 by 505.
  QSize target = window->size() - event->size() + QSize(cw, ch);
  if (target == window->lastSnapped) return;
  window->lastSnapped = target;
  // The resize waits until the current event is done. requestedSize is set first, so that the
  // resize event it causes counts as the runtime's own and is not snapped again; the timer is
  // dropped if the window goes first.
  QTimer::singleShot(0, window, [window, target] {
    window->requestedSize = target;
    window->resize(target);
  });
}

DesktopWindow::DesktopWindow() : field_(new FieldView(this)) {
  setCentralWidget(field_);
  statusBar()->setSizeGripEnabled(true);
  statusBar()->hide();
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void DesktopWindow::ShowStatus(const QString& text) {
  // The whole text is kept, so a wider window can show more of it again.
  statusText_ = text;
  FitStatus();
}

void DesktopWindow::FitStatus() {
  QStatusBar* bar = statusBar();
  // The bar's margins and its size grip take some of its width.
  int32_t room = std::max(0, bar->width() - 32);
  QFontMetrics metrics(bar->font());
  std::string shown = FitWords(statusText_.toStdString(), room, [&](std::string_view s) {
    return int32_t(metrics.horizontalAdvance(QString::fromUtf8(s.data(), qsizetype(s.size()))));
  });
  QString fitted = QString::fromStdString(shown);
  bar->setToolTip(fitted == statusText_ ? QString() : statusText_);
  bar->showMessage(fitted);
}

void DesktopWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!statusText_.isEmpty()) FitStatus();
}

void DesktopWindow::closeEvent(QCloseEvent* event) {
  // The runtime decides: a closable window ends the program.
  event->ignore();
  PostWindowEvent(PlatformEvent{});
}

void DesktopWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    PlatformWindowState& w = HostWindow();
    bool minimised = isMinimized();
    w.maximised = isMaximized();
    // Maximising and full screen bring this event too; only a real change of the minimised state
    // is posted, and none while the runtime makes it.
    if (minimised != w.minimised) {
      w.minimised = minimised;
      if (!applying) PostWindowEvent(FlagEvent(EventKind::Minimised, minimised));
    }
  }
}

bool DesktopWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
    bool active = event->type() == QEvent::WindowActivate;
    HostWindow().focused = active;
    PostWindowEvent(FlagEvent(EventKind::Focus, active));
    PostWindowEvent(FlagEvent(EventKind::Activated, active));
  }
  return QMainWindow::event(event);
}

}  // namespace tobik
