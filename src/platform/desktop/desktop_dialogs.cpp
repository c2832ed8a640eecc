/*
 * Shows the modal dialogs a program asks for and writes the user's choice into the answer.
 * RunDesktopDialog picks a function by kind; each builds its Qt dialog on the stack over the
 * window OwnerWidget finds, and exec holds the call until the dialog closes. The input, find and
 * file dialogs fill in the answer only when accepted, so after a cancel it keeps what the caller
 * put there. A message box gives back a button id instead.
 */
#include "platform/desktop/desktop_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <utility>
#include <vector>

namespace tobik {

namespace {

// A null pointer becomes an empty string.
QString Q(const char* utf8) { return QString::fromUtf8(utf8 ? utf8 : ""); }

// The length passed on counts UTF-8 bytes, not characters: "é" gives 2.
void Give(PlatformDialogAnswer& a, const QString& text) {
  QByteArray bytes = text.toUtf8();
  SetDialogAnswerText(a, bytes.constData(), uint32_t(bytes.size()));
}

// The active window, else the first visible top-level one. Null when there is none, and the dialog
// then has no parent.
QWidget* OwnerWidget() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow()) return w;
  return nullptr;
}

void RunInput(const PlatformDialog& d, PlatformDialogAnswer& a) {
  QInputDialog box(OwnerWidget());
  box.setWindowTitle(Q(d.title));
  QStringList lines;
  for (const char* l : d.lines) lines << Q(l);
  box.setLabelText(lines.join(u'\n'));
  box.setInputMode(QInputDialog::TextInput);
  box.setTextValue(Q(d.text));
  box.setOkButtonText(QStringLiteral("OK"));
  box.setCancelButtonText(Q(d.cancelCaption));
  if (box.exec() != QDialog::Accepted) return;
  a.confirmed = true;
  Give(a, box.textValue());
}

// Find in a rich-text control: the text (128 characters), match case and
// whole word; Find Next closes it with the choices.
void RunFind(const PlatformDialog& d, PlatformDialogAnswer& a) {
  QDialog box(OwnerWidget());
  box.setWindowTitle(QStringLiteral("Find"));
  auto* layout = new QGridLayout(&box);
  auto* what = new QLineEdit(Q(d.text), &box);
  // Also cuts the text already put in: 130 characters become 127.
  what->setMaxLength(127);
  auto* matchCase = new QCheckBox(QStringLiteral("Match &case"), &box);
  auto* wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), &box);
  matchCase->setChecked(d.matchCase);
  wholeWord->setChecked(d.wholeWord);
  auto* buttons = new QDialogButtonBox(Qt::Vertical, &box);
  QPushButton* next = buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  next->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  QObject::connect(what, &QLineEdit::textChanged, next, [next](const QString& t) { next->setEnabled(!t.isEmpty()); });
  // The initial text was set before the signal was connected, so the button's first state has to
  // be set by hand.
  next->setEnabled(!what->text().isEmpty());
  layout->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), &box), 0, 0);
  layout->addWidget(what, 0, 1);
  layout->addWidget(matchCase, 1, 0, 1, 2);
  layout->addWidget(wholeWord, 2, 0, 1, 2);
  layout->addWidget(buttons, 0, 2, 3, 1);
  if (box.exec() != QDialog::Accepted) return;
  a.confirmed = true;
  a.matchCase = matchCase->isChecked();
  a.wholeWord = wholeWord->isChecked();
  Give(a, what->text());
}

// The system's masks as Qt's: "*.*" means every file.
QString QtPatterns(const char* masks) {
  QStringList patterns;
  for (const QString& p : Q(masks).split(u';', Qt::SkipEmptyParts)) patterns << (p == QStringLiteral("*.*") ? QStringLiteral("*") : p);
  return patterns.join(u' ');
}

// A chosen name whose folder does not exist is refused, and the dialog
// stays open.
class FileDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  void accept() override {
    // Returning without the base call is what keeps the dialog open. The check holds for opening
    // as well as saving.
    QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.first()).absoluteDir().exists()) {
      QMessageBox::warning(this, windowTitle(), tr("The folder of %1 does not exist.").arg(files.first()));
      return;
    }
    QFileDialog::accept();
  }
};

void RunFile(const PlatformDialog& d, PlatformDialogAnswer& a) {
  FileDialog box(OwnerWidget());
  bool save = d.kind == DialogKind::Save;
  // An empty title, folder or name leaves Qt's own choice. The pointers must not be null, since
  // their first character is read directly.
  if (*d.title) box.setWindowTitle(Q(d.title));
  box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Used for opening too, so the name given back may be of a file that doesn't exist; only its
  // folder must.
  box.setFileMode(QFileDialog::AnyFile);
  box.setLabelText(QFileDialog::Reject, Q(d.cancelCaption));
  QStringList filters;
  // Qt takes the patterns from the brackets: the name "Text" with masks "*.txt;*.log" becomes
  // "Text (*.txt *.log)".
  for (int32_t i = 0; i < d.filterCount; ++i)
    filters << Q(d.filters[i].name) + QStringLiteral(" (") + QtPatterns(d.filters[i].masks) + u')';
  box.setNameFilters(filters);
  // Filters are picked by their full text, so the list has to be set first. An index out of range
  // picks none.
  if (d.selectedFilter >= 0 && d.selectedFilter < filters.size()) box.selectNameFilter(filters[d.selectedFilter]);
  // Set before the name, so that a bare name is taken in this folder.
  if (*d.folder) box.setDirectory(Q(d.folder));
  box.setDefaultSuffix(Q(d.defaultExtension));
  if (*d.name) box.selectFile(Q(d.name));
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return;
  a.confirmed = true;
  Give(a, box.selectedFiles().first());
}

struct ButtonPair {
  int32_t id;
  QMessageBox::StandardButton qt;
};
// An id that isn't in this table gets no button.
constexpr ButtonPair kButtons[] = {
    {kButtonOk, QMessageBox::Ok},       {kButtonCancel, QMessageBox::Cancel}, {kButtonAbort, QMessageBox::Abort},
    {kButtonRetry, QMessageBox::Retry}, {kButtonIgnore, QMessageBox::Ignore}, {kButtonYes, QMessageBox::Yes},
    {kButtonNo, QMessageBox::No},
};

void RunMessage(const PlatformDialog& d, PlatformDialogAnswer& a) {
  static const QMessageBox::Icon kIcons[5] = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question,
                                              QMessageBox::Warning, QMessageBox::Information};
  QMessageBox box(OwnerWidget());
  box.setWindowTitle(Q(d.title));
  box.setText(Q(d.text));
  // The icon number is an index into the table above; one out of range shows no icon.
  box.setIcon(kIcons[d.icon >= 0 && d.icon < 5 ? d.icon : 0]);
  QAbstractButton* escape = nullptr;
  std::vector<std::pair<QAbstractButton*, int32_t>> made;
  for (int32_t i = 0; i < d.buttonCount; ++i)
    for (const ButtonPair& p : kButtons)
      if (p.id == d.buttons[i]) {
        QPushButton* b = box.addButton(p.qt);
        // Replaces Qt's own caption with the caller's.
        if (p.id == kButtonCancel) b->setText(Q(d.cancelCaption));
        // The default is given as a place in the list of buttons, not as a button id.
        if (i == d.defaultButton) box.setDefaultButton(b);
        if (p.id == kButtonCancel) escape = b;
        made.push_back({b, p.id});
      }
  // Escape: the cancel button, else the default one.
  if (!escape && d.defaultButton >= 0 && d.defaultButton < int32_t(made.size())) escape = made[d.defaultButton].first;
  if (escape) box.setEscapeButton(escape);
  box.exec();
  // Qt hands back the button itself, so its id is found through the pairs collected above. Without
  // a match a.button keeps the caller's value.
  QAbstractButton* chosen = box.clickedButton();
  for (const auto& m : made)
    if (m.first == chosen) a.button = m.second;
}

}  // namespace

void RunDesktopDialog(const PlatformDialog& dialog, PlatformDialogAnswer& answer) {
  switch (dialog.kind) {
    case DialogKind::Input: RunInput(dialog, answer); break;
    case DialogKind::Open:
    case DialogKind::Save: RunFile(dialog, answer); break;
    case DialogKind::Message: RunMessage(dialog, answer); break;
    case DialogKind::Find: RunFind(dialog, answer); break;
  }
}

}  // namespace tobik
