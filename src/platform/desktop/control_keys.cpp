// Keys pressed in a control reach the runtime as the program window's key
// messages would (with the control's object), so that its navigation
// (Tab order, Enter for the default button, Escape, arrows between
// buttons, find in rich text) works as without widgets. The keys it takes
// are kept from the control; the rest the control handles too.
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "platform/desktop/desktop_controls.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop/key_map.h"
#include "platform/desktop_module.h"

namespace tobik {

namespace {

bool IsButtonLike(ObjectKind k) {
  return k == ObjectKind::PushButton || k == ObjectKind::DefaultButton || k == ObjectKind::IconButton ||
         k == ObjectKind::RadioButton || k == ObjectKind::RadioGroupStart;
}

// The runtime's navigation takes this key from the control.
bool TakenFromControl(const QKeyEvent& e, const PlatformWindowState& o) {
  ObjectKind k = o.kind;
  bool usable = o.enabled && !o.readOnly;
  bool rich = k == ObjectKind::RichText || k == ObjectKind::RichTextNoWrap;
  switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return !(k == ObjectKind::RichTextNoWrap && usable);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return !(usable && (k == ObjectKind::MultiLineEdit || rich));
    case Qt::Key_Escape:
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      return IsButtonLike(k);
    case Qt::Key_Up:
    case Qt::Key_Down:
      return IsButtonLike(k) || k == ObjectKind::EditLine;
    case Qt::Key_F3:
      return rich;
    case Qt::Key_F:
      return rich && (e.modifiers() & Qt::ControlModifier) && !(e.modifiers() & Qt::AltModifier);
    default:
      return false;
  }
}

class ControlKeys final : public QObject {
 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    bool press = event->type() == QEvent::KeyPress, release = event->type() == QEvent::KeyRelease;
    if (!(press || release) || ApplyingControls() || QApplication::activePopupWidget()) return false;
    // Once per key: for the widget it was sent to, not again for the
    // parents it travels up to.
    if (receiver != QApplication::focusWidget()) return false;
    PlatformObjectId id = ObjectOfWidget(receiver);
    PlatformWindowState* o = id > 0 ? HostObject(id) : nullptr;
    if (!o) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int32_t code = VirtualKeyOf(key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey());
    if (code > 0) {
      PlatformEvent e = press ? KeyEvent(EventKind::KeyDown, code, key->isAutoRepeat() ? 1 : 0)
                              : KeyEvent(EventKind::KeyUp, code, 0,
                                         bool(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier));
      e.object = id;
      if (press || !key->isAutoRepeat()) PostWindowEvent(e);
    }
    return TakenFromControl(*key, *o);
  }
};

}  // namespace

void WatchControlKeys() {
  // One per application: it goes with it.
  static QPointer<ControlKeys> keys;
  if (keys) return;
  keys = new ControlKeys;
  keys->setParent(qApp);
  qApp->installEventFilter(keys);
}

}  // namespace tobik
