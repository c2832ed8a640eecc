// Qt's dialogs behind the standard dialogs, on the offscreen platform: what
// each shows, and the answer a user's OK or button gives back.
#ifdef TOBIK_HAS_DESKTOP
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/desktop_dialogs.h"

namespace tobik {
namespace {

// A test calls Run once per dialog, with a callback that plays the user; checks on what the dialog
// shows sit in that callback, checks on the answer follow Run.
class DesktopDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt picks its platform plugin while the application is constructed, so the variable has to be
    // set first.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt allows one application object at a time. If one already exists, app_ stays null and
    // TearDown leaves that one alone.
    if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    unsetenv("QT_QPA_PLATFORM");
  }
  // Runs the dialog; `user` acts on it once it shows.
  template <class Box>
  void Run(const PlatformDialog& d, PlatformDialogAnswer& a, std::function<void(Box*)> user) {
    bool acted = false;
    // Polls for the dialog: while no modal widget of class Box is active, it asks to be run again
    // in 10 ms. It captures locals by reference, itself included, so it relies on Run still being
    // on the stack.
    std::function<void()> look = [&] {
      if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
        acted = true;
        user(box);
      } else {
        QTimer::singleShot(10, look);
      }
    };
    // Queued before the blocking call, because a timer fires only from an event loop, here the one
    // that runs while the dialog is open.
    QTimer::singleShot(0, look);
    // The answer's text lands in the fixture's buffer, so a second Run in the same test reuses it;
    // check the first text before that.
    a.text = room_;
    a.capacity = sizeof(room_);
    RunDesktopDialog(d, a);
    // Without this, a call that returned without showing a Box would skip the checks in the
    // callback unnoticed.
    EXPECT_TRUE(acted);
  }
  char room_[4096] = {};

 private:
  // QApplication keeps using argc and argv for its whole life. They are declared before app_, so
  // they are also destroyed after it.
  int argc_ = 1;
  char arg0_[6] = "tobik";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QApplication> app_;
};

PlatformDialog Blank(DialogKind kind) {
  PlatformDialog d{};
  d.kind = kind;
  // Empty strings instead of null pointers, so a test sets just the texts it looks at.
  d.title = d.cancelCaption = d.text = d.folder = d.name = d.defaultExtension = "";
  d.lines[0] = d.lines[1] = d.lines[2] = "";
  return d;
}

TEST_F(DesktopDialogs, OpenStartsInTheFolderWithTheNameAndGivesTheFileWithItsExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The descriptor holds bare pointers, so this string must live until Run returns.
  std::string folder = dir.path().toStdString();
  PlatformFileFilter filters[] = {{"Saved games", "*.sav;*.bak"}, {"All files (*.*)", "*.*"}};
  PlatformDialog d = Blank(DialogKind::Open);
  d.title = "Load";
  d.cancelCaption = "Storno";
  d.folder = folder.c_str();
  d.name = "LEVEL";
  d.defaultExtension = "SAV";
  d.filters = filters;
  d.filterCount = 2;
  d.selectedFilter = 0;
  PlatformDialogAnswer a;
  Run<QFileDialog>(d, a, [&](QFileDialog* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Load"));
    EXPECT_EQ(QDir(box->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // The semicolons between masks become spaces in Qt's form, and the mask *.* becomes a plain *.
    // A name that already ends in brackets still gets its masks appended.
    EXPECT_EQ(box->nameFilters(), QStringList({"Saved games (*.sav *.bak)", "All files (*.*) (*)"}));
    EXPECT_EQ(box->selectedNameFilter(), QStringLiteral("Saved games (*.sav *.bak)"));
    EXPECT_EQ(box->defaultSuffix(), QStringLiteral("SAV"));
    EXPECT_EQ(box->labelText(QFileDialog::Reject), QStringLiteral("Storno"));
    // QFileDialog declares accept as protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(box, "accept", Qt::DirectConnection);
  });
  EXPECT_TRUE(a.confirmed);
  EXPECT_FALSE(a.typed);
  // LEVEL gains the default suffix and comes back as LEVEL.SAV. The test never creates that file,
  // and absolutePath needs none to exist.
  EXPECT_EQ(QDir(QString::fromUtf8(a.text, int(a.length))).absolutePath(),
            QDir(dir.path() + QStringLiteral("/LEVEL.SAV")).absolutePath());
}

TEST_F(DesktopDialogs, CancelledFileDialogGivesNothing) {
  PlatformDialog d = Blank(DialogKind::Save);
  d.name = "X";
  PlatformDialogAnswer a;
  Run<QFileDialog>(d, a, [](QFileDialog* box) { box->reject(); });
  EXPECT_FALSE(a.confirmed);
  EXPECT_EQ(a.length, 0u);
}

TEST_F(DesktopDialogs, InputShowsItsLinesAndGivesTheEditedText) {
  PlatformDialog d = Blank(DialogKind::Input);
  d.title = "Name";
  d.lines[0] = "one";
  d.lines[1] = "two";
  d.lines[2] = "three";
  d.text = "Adam";
  d.cancelCaption = "Abbrechen";
  PlatformDialogAnswer a;
  Run<QInputDialog>(d, a, [](QInputDialog* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Name"));
    EXPECT_EQ(box->labelText(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(box->textValue(), QStringLiteral("Adam"));
    EXPECT_EQ(box->cancelButtonText(), QStringLiteral("Abbrechen"));
    box->setTextValue(QString::fromUtf8("Eva Nováková"));
    box->accept();
  });
  EXPECT_TRUE(a.confirmed);
  // The length counts UTF-8 bytes: the 12 characters typed hold two accented letters of two bytes,
  // which gives 14.
  EXPECT_EQ(std::string(a.text, a.length), "Eva Nováková");

  PlatformDialogAnswer cancelled;
  Run<QInputDialog>(d, cancelled, [](QInputDialog* box) { box->reject(); });
  EXPECT_FALSE(cancelled.confirmed);
}

TEST_F(DesktopDialogs, MessageBoxHasTheSetsButtonsItsDefaultAndGivesTheirIdentifiers) {
  struct Case {
    int32_t buttons[3];
    // The default button is an index from 0 into buttons: with Yes, No, Cancel, index 2 is Cancel.
    // Sets shorter than three leave the rest of the array zero.
    int32_t count, defaultButton;
    bool pressDefault;  // else Escape
    int32_t want;
  };
  const Case cases[] = {
      {{kButtonYes, kButtonNo, kButtonCancel}, 3, 2, true, kButtonCancel},
      {{kButtonYes, kButtonNo, kButtonCancel}, 3, 1, true, kButtonNo},
      {{kButtonAbort, kButtonRetry, kButtonIgnore}, 3, 2, false, kButtonIgnore},
      {{kButtonRetry, kButtonCancel}, 2, 0, false, kButtonCancel},
      {{kButtonOk}, 1, 0, true, kButtonOk},
  };
  for (const Case& c : cases) {
    PlatformDialog d = Blank(DialogKind::Message);
    d.title = "Question";
    d.text = "Sure?";
    d.cancelCaption = "Storno";
    d.icon = 2;
    d.buttons = c.buttons;
    d.buttonCount = c.count;
    d.defaultButton = c.defaultButton;
    PlatformDialogAnswer a;
    Run<QMessageBox>(d, a, [&](QMessageBox* box) {
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      EXPECT_EQ(int32_t(box->buttons().size()), c.count);
      ASSERT_NE(box->defaultButton(), nullptr);
      if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) {
        EXPECT_EQ(cancel->text(), QStringLiteral("Storno"));
      }
      if (c.pressDefault) box->defaultButton()->click();
      else box->escapeButton()->click();
    });
    EXPECT_EQ(a.button, c.want);
  }
}

}  // namespace
}  // namespace tobik
#endif
