/*
 * Keeps one Qt widget for each object of the window table and moves state both ways between the
 * two. ApplyControl makes or deletes a widget as the change bits ask, and Carry takes the changed
 * state to it in a fixed order of steps. The other way, the signals connected in Make become a
 * PlatformUserAction; Act hands it to the host's rules, and Follow then brings the widgets in line
 * with the result. Both ways share the widgets vector and the applying flag, which is set while
 * this code changes widgets so that their signals are not taken for the user's. An owner's widget
 * has to exist before its controls are created, or they are not made.
 */
#include "platform/desktop/desktop_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSlider>
#include <QTextEdit>
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/desktop/control_widgets.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop_module.h"

namespace tobik {

namespace {

// The index is the object id; slot 0 stays empty because ids start at 1. When Qt deletes a widget
// along with its parent, the QPointer turns null, so a slot never holds a dangling pointer.
std::vector<QPointer<QWidget>> widgets;  // by object
bool applying = false;
constexpr char kObjectProperty[] = "tobikObject";

// Sets the flag for one scope. The member takes the old value before the constructor's body sets
// the flag, so an inner guard that ends leaves it true for the outer one.
struct Applying {
  bool before = applying;
  Applying() { applying = true; }
  ~Applying() { applying = before; }
};

bool IsWindowKind(ObjectKind k) { return k == ObjectKind::Window || k == ObjectKind::WindowNoMenu; }
bool IsMultiLine(ObjectKind k) {
  return k == ObjectKind::MultiLineEdit || k == ObjectKind::RichText || k == ObjectKind::RichTextNoWrap;
}

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Multi-line edits give their lines with CR LF, as the system's do; the
// widgets keep bare line feeds.
QString Shown(ObjectKind kind, const std::string& text) {
  QString s = Utf8(text);
  if (IsMultiLine(kind)) s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}
// Expects bare line feeds, as toPlainText gives them: "a\nb" is stored as "a\r\nb". Text that
// already had CR LF would get a second CR.
std::string Stored(ObjectKind kind, QString text) {
  if (IsMultiLine(kind)) text.replace(u'\n', QStringLiteral("\r\n"));
  return text.toStdString();
}
// A character position of the stored text as the widget counts it, and back.
int32_t ToWidget(ObjectKind kind, const QString& stored, int32_t at) {
  // Takes off one for each whole CR LF pair before the position. In "a\r\nb" position 3, before
  // the b, becomes 2, which is before the b in the widget's "a\nb". The result is not limited to
  // the text; CarrySelection clamps it.
  if (!IsMultiLine(kind)) return at;
  int32_t pairs = 0;
  for (qsizetype i = 1; i < std::min<qsizetype>(at, stored.size()); ++i)
    pairs += stored[i - 1] == u'\r' && stored[i] == u'\n';
  return at - pairs;
}
// The inverse of ToWidget: adds one for each line feed before the position, so 2 in "a\nb" becomes
// 3 in the stored text.
int32_t ToStored(ObjectKind kind, const QString& shown, int32_t at) {
  if (!IsMultiLine(kind)) return at;
  return at + int32_t(shown.left(at).count(u'\n'));
}

void Act(const PlatformUserAction& action, bool fromWidget);

void UserAct(UserActionKind kind, PlatformObjectId id, int32_t item = -1, double value = 0,
             const std::string& text = {}) {
  // Signals also come from changes made by this code; without this check they would go back to the
  // rules as actions of the user.
  if (applying) return;
  PlatformUserAction action;
  action.kind = kind;
  action.object = id;
  action.item = item;
  action.value = value;
  // The action only borrows the text. It stays valid because Act finishes before the caller's
  // string goes away.
  action.text = text.data();
  action.textLength = uint32_t(text.size());
  Act(action, true);
}

QPixmap PixmapOf(int32_t handle) {
  const PlatformImage* image = Host().imageOf(handle);
  if (!image || image->argb.empty() || image->width <= 0 || image->height <= 0) return QPixmap();
  // QImage only wraps the image's memory here, at four bytes a pixel with no gap between rows. The
  // copy below cuts that tie, so the pixmap doesn't depend on how long the host keeps the image.
  QImage q(reinterpret_cast<const uchar*>(image->argb.data()), image->width, image->height, QImage::Format_ARGB32);
  return QPixmap::fromImage(q.copy());
}

// The caret and selection of an edit part, as the state counts them.
void ReadCaret(PlatformObjectId id, QWidget* w, PlatformWindowState& o) {
  // Start is the lower end of the selection whichever way the user dragged, and equals end when
  // nothing is selected. Other widgets return early and leave the state as it was. The shown text
  // stays empty for a line edit, whose positions need no conversion.
  int32_t start = 0, end = 0;
  QString shown;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    start = e->hasSelectedText() ? int32_t(e->selectionStart()) : int32_t(e->cursorPosition());
    end = e->hasSelectedText() ? int32_t(e->selectionEnd()) : start;
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    shown = p->toPlainText();
    start = int32_t(p->textCursor().selectionStart()), end = int32_t(p->textCursor().selectionEnd());
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    shown = t->toPlainText();
    start = int32_t(t->textCursor().selectionStart()), end = int32_t(t->textCursor().selectionEnd());
  } else {
    return;
  }
  o.selectionStart = ToStored(o.kind, shown, start);
  o.selectionEnd = ToStored(o.kind, shown, end);
}

void WatchCaret(PlatformObjectId id, QWidget* w) {
  auto read = [id, w] {
    // Skipped while applying: setPlainText moves the caret, and reading it then would overwrite
    // the selection in the state before CarrySelection has used it. The state is looked up at each
    // signal, so no pointer to it is held.
    if (PlatformWindowState* o = HostObject(id); o && !applying) ReadCaret(id, w, *o);
  };
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QObject::connect(e, &QLineEdit::cursorPositionChanged, w, read);
    QObject::connect(e, &QLineEdit::selectionChanged, w, read);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    QObject::connect(p, &QPlainTextEdit::cursorPositionChanged, w, read);
    QObject::connect(p, &QPlainTextEdit::selectionChanged, w, read);
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    QObject::connect(t, &QTextEdit::cursorPositionChanged, w, read);
    QObject::connect(t, &QTextEdit::selectionChanged, w, read);
  }
}

// Makes the widget and connects its signals; it sets no text, place or colours, which Carry brings
// later. The caller holds an Applying guard, so signals sent during set-up go nowhere. The
// handlers capture the id and not the state, and each has its widget as context, so the connection
// ends with the widget. Null means the kind has no widget made here.
QWidget* Make(PlatformObjectId id, const PlatformWindowState& o, QWidget* parent) {
  ObjectKind kind = o.kind;
  switch (kind) {
    case ObjectKind::Window:
    case ObjectKind::WindowNoMenu:
      return new ProgramWindow(parent->window(), id);
    case ObjectKind::PushButton:
    case ObjectKind::DefaultButton:
    case ObjectKind::IconButton: {
      auto* b = new RuleButton(parent);
      // With autoDefault on, a focused button could take over as the default one; off, only the
      // DefaultButton kind is default.
      b->setAutoDefault(false);
      b->setDefault(kind == ObjectKind::DefaultButton);
      b->setCheckable(kind == ObjectKind::IconButton);  // shows the checked state pressed
      QObject::connect(b, &QAbstractButton::clicked, b, [id] { UserAct(UserActionKind::Click, id); });
      return b;
    }
    case ObjectKind::CheckBox:
    case ObjectKind::ThreeStateBox: {
      auto* b = new RuleCheckBox(parent);
      b->setTristate(kind == ObjectKind::ThreeStateBox);
      // Qt sends clicked for a click but not for setChecked. By then the box may have changed its
      // own mark; Follow sets it to the state the rules decided.
      QObject::connect(b, &QAbstractButton::clicked, b, [id] { UserAct(UserActionKind::Click, id); });
      return b;
    }
    case ObjectKind::RadioButton:
    case ObjectKind::RadioGroupStart: {
      auto* b = new RuleRadioButton(parent);
      b->setAutoExclusive(false);  // groups follow the order of making
      QObject::connect(b, &QAbstractButton::clicked, b, [id] { UserAct(UserActionKind::Click, id); });
      return b;
    }
    case ObjectKind::EditLine: {
      auto* e = new QLineEdit(parent);
      // Line edits send textEdited for the user's edits only, so setText does not come through
      // here.
      QObject::connect(e, &QLineEdit::textEdited, e, [id, kind](const QString& t) {
        UserAct(UserActionKind::Type, id, -1, 0, Stored(kind, t));
      });
      WatchCaret(id, e);
      return e;
    }
    case ObjectKind::MultiLineEdit: {
      auto* e = new QPlainTextEdit(parent);
      e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      e->setTabChangesFocus(true);
      // This edit has no signal for the user's edits alone: textChanged also follows setPlainText,
      // and the flag tested in UserAct tells the two apart. The whole text is sent each time, not
      // the difference.
      QObject::connect(e, &QPlainTextEdit::textChanged, e, [id, kind, e] {
        UserAct(UserActionKind::Type, id, -1, 0, Stored(kind, e->toPlainText()));
      });
      WatchCaret(id, e);
      return e;
    }
    case ObjectKind::RichText:
    case ObjectKind::RichTextNoWrap: {
      auto* e = new QTextEdit(parent);
      e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      if (kind == ObjectKind::RichTextNoWrap) {
        e->setAcceptRichText(false);
        e->setLineWrapMode(QTextEdit::NoWrap);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // 960 of 1440 twips is two thirds of an inch, 64 pixels at 96 to the inch.
        e->setTabStopDistance(64);  // 960 twips
      } else {
        e->setTabChangesFocus(true);
      }
      QObject::connect(e, &QTextEdit::textChanged, e, [id, kind, e] {
        UserAct(UserActionKind::Type, id, -1, 0, Stored(kind, e->toPlainText()));
      });
      WatchCaret(id, e);
      return e;
    }
    case ObjectKind::GroupFrame: {
      auto* g = new QGroupBox(parent);
      // Drawn under the controls it frames, and clicks go through it.
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      return g;
    }
    case ObjectKind::ListBox: {
      auto* l = new QListWidget(parent);
      l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      // Also sent when the list is cleared or the program sets the row; those come under an
      // Applying guard and are dropped.
      QObject::connect(l, &QListWidget::currentRowChanged, l, [id](int row) {
        UserAct(UserActionKind::Select, id, row);
      });
      return l;
    }
    case ObjectKind::SimpleCombo: {
      auto* c = new SimpleCombo(parent);
      QObject::connect(c->list, &QListWidget::currentRowChanged, c, [id](int row) {
        UserAct(UserActionKind::Select, id, row);
      });
      QObject::connect(c->edit, &QLineEdit::textEdited, c, [id](const QString& t) {
        UserAct(UserActionKind::Type, id, -1, 0, t.toStdString());
      });
      return c;
    }
    case ObjectKind::DropDownList:
    case ObjectKind::DropDownCombo: {
      auto* c = new QComboBox(parent);
      // Comes before lineEdit is asked for below, which is null for a combo that isn't editable.
      c->setEditable(kind == ObjectKind::DropDownCombo);
      // Otherwise Enter would add the typed text to the list, and the rows would no longer match
      // the items of the state.
      c->setInsertPolicy(QComboBox::NoInsert);
      // Sent only when the user picks an item, even the current one again, and not for
      // setCurrentIndex.
      QObject::connect(c, &QComboBox::activated, c, [id](int row) { UserAct(UserActionKind::Select, id, row); });
      if (QLineEdit* e = c->lineEdit())
        QObject::connect(e, &QLineEdit::textEdited, c, [id](const QString& t) {
          UserAct(UserActionKind::Type, id, -1, 0, t.toStdString());
        });
      return c;
    }
    case ObjectKind::Label:
    case ObjectKind::IconStatic:
    case ObjectKind::PictureStatic: {
      auto* l = new StaticLabel(parent);
      // Left to itself, QLabel would guess, and text that looks like markup would be shown as
      // formatted.
      l->setTextFormat(Qt::PlainText);
      l->setAlignment(kind == ObjectKind::IconStatic ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
      return l;
    }
    case ObjectKind::ProgressBar: {
      auto* p = new QProgressBar(parent);
      p->setRange(0, 100);
      p->setTextVisible(false);
      return p;
    }
    case ObjectKind::TrackBar:
    case ObjectKind::VerticalTrackBar: {
      bool vertical = kind == ObjectKind::VerticalTrackBar;
      auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
      // The handler below divides by 100, so slider value 30 is sent as 0.3.
      s->setRange(0, 100);
      s->setTickInterval(10);
      s->setPageStep(10);
      s->setTickPosition(vertical ? QSlider::TicksBothSides : QSlider::TicksAbove);
      // The slider reads as the program reads the control: 0 at the bottom.
      QObject::connect(s, &QSlider::valueChanged, s, [id](int v) { UserAct(UserActionKind::Drag, id, -1, v / 100.0); });
      return s;
    }
    // Gets no widget here; the null result makes ApplyControl stop.
    case ObjectKind::MainWindow:
      break;
  }
  return nullptr;
}

QPlainTextEdit* PlainEdit(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w); }
QTextEdit* RichEdit(QWidget* w) { return qobject_cast<QTextEdit*>(w); }
// Finds the line edit, be it the widget itself or a part of a combo. Null for other widgets and
// for a combo that isn't editable.
QLineEdit* LineEdit(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  if (auto* s = dynamic_cast<SimpleCombo*>(w)) return s->edit;
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
  return nullptr;
}
QListWidget* List(QWidget* w) {
  if (auto* l = qobject_cast<QListWidget*>(w)) return l;
  if (auto* s = dynamic_cast<SimpleCombo*>(w)) return s->list;
  return nullptr;
}

void SetLineText(QLineEdit* e, const QString& text) {
  // Setting equal text again would still drop the selection and the undo history.
  if (e->text() == text) return;
  // setText moves the caret to the end, so the old place is put back, cut to the new length: caret
  // 5 with new text "abc" becomes 3.
  int caret = std::min<int>(e->cursorPosition(), int(text.size()));
  e->setText(text);
  e->setCursorPosition(caret);
}

void CarryText(QWidget* w, const PlatformWindowState& o) {
  QString text = Shown(o.kind, o.title);
  if (IsWindowKind(o.kind)) {
    w->setWindowTitle(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(text);
  } else if (auto* p = PlainEdit(w)) {
    // Compared first because setPlainText resets the caret and the undo history even when the text
    // is the same.
    if (p->toPlainText() != text) p->setPlainText(text);
  } else if (auto* r = RichEdit(w)) {
    // Runs win over the title when there are some. Otherwise plain text is set if it differs or if
    // the document still has several runs, which clears formatting left from before.
    if (o.kind == ObjectKind::RichText && !o.richRuns.empty()) {
      if (DocumentToRuns(*r->document()) != o.richRuns) RunsToDocument(o.richRuns, *r->document());
    } else if (r->toPlainText() != text || DocumentToRuns(*r->document()).size() > 1) {
      r->setPlainText(text);
    }
  } else if (o.kind == ObjectKind::Label) {
    // Only the Label kind: setText on an icon or picture label would replace its pixmap.
    static_cast<QLabel*>(w)->setText(text);
  } else if (QLineEdit* e = LineEdit(w)) {
    SetLineText(e, text);
  }
}

void CarrySelection(QWidget* w, const PlatformWindowState& o) {
  if (QListWidget* l = List(w)) {
    // A row outside the list counts as no selection, -1.
    int row = o.selection >= 0 && o.selection < l->count() ? o.selection : -1;
    if (row < 0) l->clearSelection();
    l->setCurrentRow(row);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setCurrentIndex(o.selection >= 0 && o.selection < c->count() ? o.selection : -1);
    // Changing the index of an editable combo also replaces the text in its edit, so the title is
    // put back over it.
    if (c->isEditable()) SetLineText(c->lineEdit(), Utf8(o.title));
  }
  QString stored = Utf8(o.title);
  // Each end is converted and then clamped by itself, so a selection left over from a longer text
  // ends at the end of the new one.
  auto range = [&](int32_t length, int32_t& start, int32_t& end) {
    start = std::clamp(ToWidget(o.kind, stored, o.selectionStart), 0, length);
    end = std::clamp(ToWidget(o.kind, stored, o.selectionEnd), 0, length);
  };
  int32_t start = 0, end = 0;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    range(int32_t(e->text().size()), start, end);
    if (start == end) e->setCursorPosition(start);
    else e->setSelection(start, end - start);
  } else if (PlainEdit(w) || RichEdit(w)) {
    QTextCursor cursor = PlainEdit(w) ? PlainEdit(w)->textCursor() : RichEdit(w)->textCursor();
    // The count includes the closing paragraph mark: "a\nb" counts 4, and the last place for a
    // caret is 3.
    int32_t length = int32_t(cursor.document()->characterCount()) - 1;
    range(length, start, end);
    // This moves the anchor along; the next call moves only the caret, which therefore ends up at
    // the end of the selection.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    if (PlainEdit(w)) PlainEdit(w)->setTextCursor(cursor);
    else RichEdit(w)->setTextCursor(cursor);
  }
}

void CarryItems(QWidget* w, const PlatformWindowState& o) {
  QStringList items;
  for (const std::string& item : o.items) items << Utf8(item);
  if (QListWidget* l = List(w)) {
    // Clearing loses the current row, and a combo makes its first new item current by itself.
    // Carry therefore runs CarrySelection after any change of items.
    l->clear();
    l->addItems(items);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->clear();
    c->addItems(items);
  }
}

void CarryCheck(QWidget* w, const PlatformWindowState& o) {
  // For a three-state box, indeterminate wins over checked. A plain check box falls to the second
  // branch, and a push button that isn't checkable is left alone.
  if (auto* box = qobject_cast<QCheckBox*>(w); box && box->isTristate())
    box->setCheckState(o.indeterminate ? Qt::PartiallyChecked : o.checked ? Qt::Checked : Qt::Unchecked);
  else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
    b->setChecked(o.checked);
}

void CarryPosition(QWidget* w, const PlatformWindowState& o) {
  // Both bars run from 0 to 100. A vertical slider has its 0 at the bottom while the state counts
  // the other way, so position 30 is shown as slider value 70.
  int32_t position = std::clamp(o.position, 0, 100);
  if (auto* p = qobject_cast<QProgressBar*>(w)) p->setValue(position);
  else if (auto* s = qobject_cast<QSlider*>(w))
    s->setValue(o.kind == ObjectKind::VerticalTrackBar ? 100 - position : position);
}

void CarryImage(QWidget* w, const PlatformWindowState& o) {
  if (IsWindowKind(o.kind)) {
    w->setWindowIcon(QIcon(PixmapOf(o.icon)));
  } else if (o.kind == ObjectKind::IconButton) {
    QPixmap p = PixmapOf(o.icon);
    auto* b = static_cast<QAbstractButton*>(w);
    b->setIcon(QIcon(p));
    // Without this a picture larger than the style's icon size would be shrunk. A null pixmap
    // leaves the size as it was.
    if (!p.isNull()) b->setIconSize(p.size());
  } else if (o.kind == ObjectKind::IconStatic) {
    static_cast<QLabel*>(w)->setPixmap(PixmapOf(o.icon));
  } else if (o.kind == ObjectKind::PictureStatic) {
    static_cast<QLabel*>(w)->setPixmap(PixmapOf(o.picture));
  }
}

void CarryEnable(QWidget* w, const PlatformWindowState& o) {
  w->setEnabled(o.enabled);
  // Read-only has no step of its own; it comes with the enable bit. LineEdit also reaches the edit
  // inside a combo.
  if (auto* p = PlainEdit(w)) p->setReadOnly(o.readOnly);
  else if (auto* r = RichEdit(w)) r->setReadOnly(o.readOnly);
  else if (QLineEdit* e = LineEdit(w)) e->setReadOnly(o.readOnly);
}

void CarryColours(QWidget* w, const PlatformWindowState& o) {
  QPalette p = w->palette();
  // The low three bytes are read as red, green, blue, so 0xFF0000 is red; the top byte is dropped.
  QColor text(QRgb(o.textColour & 0xFFFFFFu)), back(QRgb(o.backColour & 0xFFFFFFu));
  // Labels, buttons and edits draw their text with different palette roles, so all three are set,
  // and likewise the backgrounds below.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) p.setColor(role, text);
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) p.setColor(role, back);
  w->setPalette(p);
  w->setAutoFillBackground(o.kind != ObjectKind::GroupFrame);
}

void CarryStyle(QWidget* w, const PlatformWindowState& o) {
  if (IsWindowKind(o.kind)) {
    // CustomizeWindowHint turns off the default title bar parts, so each one the state wants has
    // to be added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (o.hasCaption) flags |= Qt::WindowTitleHint;
    if (!o.hasCaption && !o.hasBorder) flags |= Qt::FramelessWindowHint;
    if (o.kind == ObjectKind::Window) flags |= Qt::WindowSystemMenuHint;
    if (o.closable) flags |= Qt::WindowCloseButtonHint;
    if (o.sizable) flags |= Qt::WindowMinMaxButtonsHint;
    if (o.topMost) flags |= Qt::WindowStaysOnTopHint;
    // setWindowFlags hides the window, even for equal flags, so it is avoided when nothing
    // changed.
    if (w->windowFlags() == flags) return;
    // Read before the flags are set; afterwards the window is hidden and it would be too late to
    // know.
    bool shown = w->isVisible();
    w->setWindowFlags(flags);
    if (shown) w->show();
    return;
  }
  QFrame::Shape shape = o.hasBorder ? QFrame::StyledPanel : QFrame::NoFrame;
  // QLineEdit is not a QFrame and has its own switch for the border.
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setFrame(o.hasBorder);
  else if (auto* f = qobject_cast<QFrame*>(w); f && !qobject_cast<QProgressBar*>(w)) f->setFrameShape(shape);
}

void CarryPlace(QWidget* w, PlatformWindowState& o) {
  if (IsWindowKind(o.kind)) {
    // resize sets the area inside the frame, so the client size is used when there is one, and the
    // outer size only in its place. move, in contrast, places the frame.
    int32_t width = o.clientWidth > 0 ? o.clientWidth : o.outer.width;
    int32_t height = o.clientHeight > 0 ? o.clientHeight : o.outer.height;
    w->move(o.outer.x, o.outer.y);
    w->resize(std::max(1, width), std::max(1, height));
    return;
  }
  int32_t height = o.outer.height;
  // A drop-down combo's rectangle includes its dropped list.
  if (auto* c = qobject_cast<QComboBox*>(w)) height = std::min(height, c->sizeHint().height());
  w->setGeometry(o.outer.x, o.outer.y, std::max(0, o.outer.width), std::max(0, height));
  if (o.kind == ObjectKind::GroupFrame) w->lower();
}

void CarryShow(QWidget* w, const PlatformWindowState& o) {
  if (!o.visible) {
    w->hide();
  } else if (IsWindowKind(o.kind)) {
    w->show();
    w->raise();
    w->activateWindow();
  } else {
    w->show();
  }
}

// The order matters. Filling the items disturbs a combo's text and row, so the title follows, and
// the selection, which needs both rows and text, comes after that. Focus is last because a
// disabled or hidden control can't take it yet. An object without a widget is skipped.
void Carry(PlatformObjectId id, PlatformWindowState& o, uint32_t changes) {
  QWidget* w = ControlWidget(id);
  if (!w) return;
  Applying guard;
  if (changes & kChangeStyle) CarryStyle(w, o);
  if (changes & kChangeFont && o.kind != ObjectKind::IconStatic && o.kind != ObjectKind::PictureStatic)
    w->setFont(ControlFont(o.font));
  if (changes & kChangeColours) CarryColours(w, o);
  if (changes & kChangeItems) CarryItems(w, o);
  if (changes & kChangeTitle) CarryText(w, o);
  if (changes & (kChangeTitle | kChangeStyle) && o.kind == ObjectKind::Label) {
    Qt::Alignment across = o.align == TextAlign::Centre  ? Qt::AlignHCenter
                           : o.align == TextAlign::Right ? Qt::AlignRight
                                                         : Qt::AlignLeft;
    static_cast<QLabel*>(w)->setAlignment(across | Qt::AlignTop);
  }
  // Title and items count here too, since setting either can move the caret or lose the row.
  if (changes & (kChangeTitle | kChangeItems | kChangeSelection)) CarrySelection(w, o);
  if (changes & kChangeCheck) CarryCheck(w, o);
  if (changes & kChangePosition) CarryPosition(w, o);
  if (changes & (kChangeIcon | kChangePicture)) CarryImage(w, o);
  if (changes & kChangeEnable) CarryEnable(w, o);
  if (changes & kChangePlace) CarryPlace(w, o);
  if (changes & kChangeShow) CarryShow(w, o);
  if (IsWindowKind(o.kind)) {
    if (changes & kChangeMinimise) {
      // Minimised wins over maximised. showNormal is called only to leave one of these two,
      // because it would also show a hidden window.
      if (o.minimised) w->showMinimized();
      else if (o.maximised) w->showMaximized();
      else if (w->isMinimized() || w->isMaximized()) w->showNormal();
    }
    if (changes & kChangeForeground && o.foreground) {
      w->raise();
      w->activateWindow();
    }
  }
  if (changes & kChangeFocus && o.focused && !w->hasFocus() && !IsWindowKind(o.kind)) w->setFocus(Qt::OtherFocusReason);
}

// Deletes the widgets inside it as well; their slots turn null by themselves. The guard keeps
// signals sent on the way out from the rules.
void Destroy(PlatformObjectId id) {
  if (QWidget* w = ControlWidget(id)) {
    Applying guard;
    delete w;
  }
}

// After the rules acted: the widgets show what they made of it (a radio
// group, the focus, a box's state); the one the user typed into keeps
// its own caret and text.
void Follow(PlatformObjectId acted, bool typedInWidget) {
  // What an action can change in the widgets by this route; other changes, such as place or
  // visibility, are not carried here.
  constexpr uint32_t kShown = kChangeTitle | kChangeSelection | kChangeCheck | kChangePosition | kChangeFocus;
  for (size_t i = 1; i < widgets.size(); ++i) {
    PlatformObjectId id = PlatformObjectId(i);
    PlatformWindowState* o = widgets[i] ? HostObject(id) : nullptr;
    if (!o) continue;
    if (id == acted && typedInWidget) {
      // Title and selection are left out so the caret doesn't jump while the user types; the caret
      // is then read from the widget into the state instead.
      Carry(id, *o, kShown & ~(kChangeTitle | kChangeSelection));
      ReadCaret(id, widgets[i], *o);
      if (o->kind == ObjectKind::RichText) {
        // Two or more runs count as formatted. A single one counts only if it differs from a run
        // made of its text alone.
        std::vector<PlatformRichRun> runs = DocumentToRuns(*RichEdit(widgets[i])->document());
        // Only a document with formats of its own needs runs.
        bool formatted = runs.size() > 1 || (runs.size() == 1 && !(runs[0] == PlatformRichRun{runs[0].text}));
        if (formatted) o->richRuns = std::move(runs);
      }
    } else {
      Carry(id, *o, kShown);
    }
  }
}

void Act(const PlatformUserAction& action, bool fromWidget) {
  if (applying) return;
  // Runs before the state is looked up, so the comparison below sees what the rules left. If "abc"
  // was typed and the title is now "abc", the widget keeps its text; if the rules made it "ab",
  // Follow writes "ab" back.
  Host().actByRules(&action);
  WakeWaiting();
  // What the user typed stays as the widget has it, caret and all, when
  // the rules took it.
  PlatformWindowState* o = HostObject(action.object);
  bool typed = fromWidget && action.kind == UserActionKind::Type && o &&
               o->title == std::string_view(action.text, action.textLength);
  Follow(action.object, typed);
}

}  // namespace

bool ApplyingControls() { return applying; }

QWidget* ControlWidget(PlatformObjectId id) {
  // Ids of 0 or less, ids past the table and slots whose widget is gone all give null.
  if (id <= 0 || size_t(id) >= widgets.size()) return nullptr;
  return widgets[size_t(id)].data();
}

PlatformObjectId ObjectOfWidget(const QObject* w) {
  for (; w; w = w->parent()) {
    // Parts of a control, such as the edit inside a combo, lack the property, so the search climbs
    // to the first parent that has it. It is read before the test for a window, because program
    // windows are windows themselves and carry it.
    QVariant v = w->property(kObjectProperty);
    if (v.isValid()) return v.toInt();
    // Another top-level window (the main window, a combo's popup) ends it.
    if (w->isWidgetType() && static_cast<const QWidget*>(w)->isWindow()) break;
  }
  return -1;
}

void ApplyControl(PlatformObjectId id, uint32_t changes) {
  if (id <= 0) return;
  // Comes before the state is looked up, so the widget goes even if the object has already left
  // the table.
  if (changes & kChangeDestroy) {
    Destroy(id);
    return;
  }
  PlatformWindowState* o = HostObject(id);
  if (!o) return;
  if (changes & kChangeCreate) {
    // An id can be created again; its old widget and everything inside it go first.
    Destroy(id);
    QWidget* parent = o->owner == kMainWindowObject ? MainClientArea() : ControlWidget(o->owner);
    QWidget* w = nullptr;
    if (parent) {
      Applying guard;
      w = Make(id, *o, parent);
    }
    if (!w) return;
    w->setProperty(kObjectProperty, id);
    w->hide();  // made hidden; the program shows it
    // Grows to fit the id and leaves null slots in the gaps: after object 1, object 5 makes the
    // size 6 with 2 to 4 empty.
    if (size_t(id) >= widgets.size()) widgets.resize(size_t(id) + 1);
    widgets[size_t(id)] = w;
    // Borders come with the first restyling: until then the widget's own look.
    changes |= kChangeTitle | kChangeFont | kChangeColours | kChangeItems | kChangeSelection | kChangePosition |
               kChangeCheck | kChangeEnable | kChangePlace | kChangeIcon | kChangePicture;
  }
  // After a create this carries the bits added above; style, show and focus wait until the caller
  // asks for them.
  Carry(id, *o, changes);
}

// Nobody typed into a widget here, so the control acted on also takes its text and caret from the
// state.
void ActOnControlWidgets(const PlatformUserAction& action) { Act(action, false); }

void DestroyControls() {
  Applying guard;
  // Runs from the last slot down to 1. A widget already deleted with its parent reads as null, and
  // deleting null does nothing.
  for (size_t i = widgets.size(); i-- > 1;) delete widgets[i].data();
  widgets.clear();
}

}  // namespace tobik
