/*
 * Turns a left-button release on a label, or a request to close a program window, into a Click
 * action for ActOnControlWidgets, and builds the combo box from an edit line above a list.
 */
#include "platform/desktop/control_widgets.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/desktop/desktop_controls.h"

namespace tobik {

namespace {

void Click(PlatformObjectId id) {
  PlatformUserAction action;
  action.kind = UserActionKind::Click;
  action.object = id;
  ActOnControlWidgets(action);
}

}  // namespace

void StaticLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press that is dragged off the label and released outside is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Click(ObjectOfWidget(this));
}

SimpleCombo::SimpleCombo(QWidget* parent) : QWidget(parent), edit(new QLineEdit(this)), list(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit);
  layout->addWidget(list);
  // Focus given to the combo box lands in its edit line.
  setFocusProxy(edit);
}

ProgramWindow::ProgramWindow(QWidget* owner, PlatformObjectId id) : QWidget(owner, Qt::Dialog), id_(id) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
  // The close button is a click on the window: the runtime decides.
  event->ignore();
  Click(id_);
}

}  // namespace tobik
