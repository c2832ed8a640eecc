/*
 * Shows a finished 32-bit image in a child widget laid over the field, made at the first image,
 * kept for later ones and hidden when there is nothing to show.
 */
#include "platform/desktop/view3d_widget.h"

#include <QImage>
#include <QPainter>
#include <QPointer>

namespace tobik {

namespace {

class View3DWidget final : public QWidget {
 public:
  explicit View3DWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }
  void SetImage(const uint32_t* argb, int32_t width, int32_t height) {
    if (image_.width() != width || image_.height() != height) image_ = QImage(width, height, QImage::Format_RGB32);
    for (int32_t y = 0; y < height; ++y)
      std::copy(argb + size_t(y) * size_t(width), argb + size_t(y + 1) * size_t(width),
                reinterpret_cast<uint32_t*>(image_.scanLine(y)));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(rect(), image_);
  }

 private:
  QImage image_;
};

// Turns null by itself when the field widget is destroyed with its children, so no dead widget is
// used.
QPointer<View3DWidget> view;

}  // namespace

void PresentView3D(QWidget* field, const uint32_t* argb, int32_t width, int32_t height, const PlatformRect& where) {
  if (!argb || width <= 0 || height <= 0 || where.width <= 0 || where.height <= 0) {
    if (view) view->hide();
    return;
  }
  if (!field) return;
  // A new field widget needs a new view, since the old one would stay in the old parent.
  if (!view || view->parentWidget() != field) {
    delete view.data();
    view = new View3DWidget(field);
  }
  view->setGeometry(where.x, where.y, where.width, where.height);
  view->SetImage(argb, width, height);
  view->show();
}

}  // namespace tobik
