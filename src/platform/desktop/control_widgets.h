// The widgets of controls whose own behaviour differs from the rules:
// check states change only as the rules say (the widgets then show it),
// statics report clicks, program windows leave closing to the runtime.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "platform/window.h"

namespace tobik {

class RuleButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void nextCheckState() override {}
};

class RuleCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {}
};

class RuleRadioButton final : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

// Text, icon and picture statics: a click is reported.
class StaticLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A combo box whose list is always shown: an edit line over a list.
class SimpleCombo final : public QWidget {
 public:
  explicit SimpleCombo(QWidget* parent);
  QLineEdit* edit;
  QListWidget* list;
};

// A program window: a top-level widget modal to its owner's window.
class ProgramWindow final : public QWidget {
 public:
  ProgramWindow(QWidget* owner, PlatformObjectId id);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  PlatformObjectId id_;
};

}  // namespace tobik
