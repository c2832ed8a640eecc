// Controls on the desktop backend (Qt's offscreen platform): every kind is
// the widget of its kind and shows what the runtime asks; what the user
// does to the widgets reaches the runtime as the same events and states
// the rules of controls give for the same action; the window's client
// area is grabbed with its controls where their rectangles say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextBlock>
#include <QTextEdit>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "field/screenshots.h"
#include "graphics/image_files.h"
#include "platform/backend.h"
#include "platform/common/control_actions.h"
#include "platform/desktop/desktop_controls.h"
#include "platform/platform.h"
#include "platform/platform_files.h"
#include "platform/platform_images.h"
#include "platform/window.h"

namespace tobik {
namespace {

// Handling one event can post others, such as a layout or a repaint after a resize, so a single
// pass may leave work behind. The number of passes is fixed: this does not wait for timers or for
// an empty queue.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The desktop backend with a shown main window of client area 640 x 480.
class DesktopControls : public testing::Test {
 protected:
  void SetUp() override {
    // Qt picks its platform plugin when the application object is made, so the variable has to be
    // set before the backend starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformOptions options;
    options.backend = BackendChoice::Desktop;
    std::string why;
    ASSERT_TRUE(PlatformInit(options, why)) << why;
    ASSERT_TRUE(PlatformCreateMainWindow());
    PlatformPlaceWindow({40, 40, 640, 480});
    PlatformShowWindow(true);
    Settle();
    ASSERT_NE(MainClientArea(), nullptr);
    // Places and the screenshot are checked against exactly 640 x 480, whatever size the offscreen
    // window got when it was shown. The shared window state is then copied from the widget, so
    // both agree even if the resize gave something else.
    MainClientArea()->resize(640, 480);
    Settle();
    SharedWindow().clientWidth = MainClientArea()->width();
    SharedWindow().clientHeight = MainClientArea()->height();
    // Throws away what creating and showing the window queued, so that a test's first Drain
    // returns its own events.
    Drain();
  }
  void TearDown() override {
    PlatformDestroyMainWindow();
    PlatformTerm();
    unsetenv("QT_QPA_PLATFORM");
  }

  // An object as the window table would make it: shown at its rectangle.
  PlatformWindowState& Make(PlatformObjectId id, ObjectKind kind, PlatformRect rect, const char* text = "") {
    EXPECT_TRUE(PlatformCreateObject(id, kind, kMainWindowObject));
    PlatformWindowState& o = *PlatformObjectOf(id);
    o.outer = rect;
    o.visible = true;
    o.title = text;
    // On a vertical track bar the position runs against Qt's slider: the slider's value is 100
    // minus the position. Position 100 thus puts the slider at its minimum, 0, from where the user
    // action test moves it up.
    if (kind == ObjectKind::VerticalTrackBar) o.position = 100;
    PlatformApplyObject(id, kChangePlace | kChangeShow | kChangeTitle | kChangePosition);
    return o;
  }

  // An event cut down to what two runs can be compared by. The value is the item of a selection,
  // the position of a scroll or the code of a key, and 0 for other kinds.
  struct Seen {
    EventKind kind;
    PlatformObjectId object;
    int32_t value;
    std::string text;
    bool operator==(const Seen&) const = default;
  };
  // Takes messages until something other than an event comes back and keeps those about controls.
  // It settles first, because a change in a widget may reach the queue only once Qt has run. Key
  // events are dropped unless asked for, since typing into a widget can produce them while the
  // matching action by rule need not.
  std::vector<Seen> Drain(bool keys = false) {
    Settle();
    std::vector<Seen> seen;
    PlatformEvent e;
    while (PlatformNextMessage(false, &e) == Message::Event) {
      // Only what concerns controls; the main window's own are not compared.
      bool key = e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp;
      // The test on the kind relies on the order of EventKind: ControlClicked and the values after
      // it count as control events. Close is let through separately, and only for an object other
      // than 0, so not for the main window.
      if (e.kind < EventKind::ControlClicked && !(e.kind == EventKind::Close && e.object != 0) && !(keys && key))
        continue;
      int32_t value = e.kind == EventKind::ControlSelected ? e.item
                      : e.kind == EventKind::ControlScrolled ? e.position
                      : key                                  ? e.key.code
                                                             : 0;
      // PlatformEventText takes no event, so it has to be read before the next message is fetched.
      seen.push_back({e.kind, e.object, value, PlatformEventText()});
    }
    return seen;
  }
};

// sendEvent hands the event straight to the widget and returns when it is handled, so the events
// can live on the stack and no real pointer is involved. The buttons argument is the state after
// the event: left for the press, none for the release.
void Click(QWidget* w, QPoint at) {
  QPointF p(at);
  QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
  Settle();
}
// Boxes and radio buttons take clicks on their mark and label only.
void Click(QWidget* w) {
  bool mark = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
  // Six pixels from the left is on the mark. The centre would miss: a box 128 wide has it at x 63,
  // far to the right of a label such as "a".
  Click(w, mark ? QPoint(6, w->height() / 2) : w->rect().center());
}

// Goes to the widget given whether it has the focus or not, so cases that expect a focus event set
// the focus or click first. Edits insert the text, not the key, which is why letters come with
// both.
void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
  Settle();
}

// Each case makes one object with the title "text", lets set change its state, applies the change
// together with font, colours and enabling, and then reads the Qt widget back. The checks shared
// by the kinds come first, the case's own check after them.
TEST_F(DesktopControls, EveryKindIsItsWidgetAndShowsItsState) {
  // An icon of 2 x 2 for the icon and picture statics.
  PlatformImage image;
  image.width = image.height = 2;
  // Rows run from the top, so the third value, blue, is the pixel at (0, 1) that the icon case
  // reads back.
  image.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  int32_t icon = PlatformCreateImage(image);

  struct Case {
    ObjectKind kind;
    const char* widgetClass;
    std::function<void(PlatformWindowState&)> set;  // the program's change
    // Must name what set changes, or the widget keeps its former state and the check fails.
    uint32_t changes;
    std::function<void(QWidget*)> check;
  };
  auto none = [](PlatformWindowState&) {};
  const Case cases[] = {
      {ObjectKind::PushButton, "QPushButton", none, 0,
       [](QWidget* w) { EXPECT_EQ(static_cast<QPushButton*>(w)->text(), "text"); }},
      {ObjectKind::DefaultButton, "QPushButton", none, 0,
       [](QWidget* w) { EXPECT_TRUE(static_cast<QPushButton*>(w)->isDefault()); }},
      {ObjectKind::IconButton, "QPushButton", [&](PlatformWindowState& o) { o.icon = icon, o.checked = true; },
       kChangeIcon | kChangeCheck,
       [](QWidget* w) {
         auto* b = static_cast<QPushButton*>(w);
         EXPECT_FALSE(b->icon().isNull());
         EXPECT_TRUE(b->isChecked());
       }},
      {ObjectKind::CheckBox, "QCheckBox", [](PlatformWindowState& o) { o.checked = true; }, kChangeCheck,
       [](QWidget* w) { EXPECT_TRUE(static_cast<QCheckBox*>(w)->isChecked()); }},
      {ObjectKind::ThreeStateBox, "QCheckBox", [](PlatformWindowState& o) { o.indeterminate = true; }, kChangeCheck,
       [](QWidget* w) { EXPECT_EQ(static_cast<QCheckBox*>(w)->checkState(), Qt::PartiallyChecked); }},
      {ObjectKind::RadioButton, "QRadioButton", [](PlatformWindowState& o) { o.checked = true; }, kChangeCheck,
       [](QWidget* w) { EXPECT_TRUE(static_cast<QRadioButton*>(w)->isChecked()); }},
      {ObjectKind::RadioGroupStart, "QRadioButton", none, 0,
       [](QWidget* w) { EXPECT_FALSE(static_cast<QRadioButton*>(w)->autoExclusive()); }},
      {ObjectKind::EditLine, "QLineEdit",
       [](PlatformWindowState& o) { o.selectionStart = 1, o.selectionEnd = 3, o.readOnly = true; },
       kChangeSelection | kChangeEnable,
       [](QWidget* w) {
         auto* e = static_cast<QLineEdit*>(w);
         EXPECT_EQ(e->text(), "text");
         EXPECT_EQ(e->selectedText(), "ex");
         // Read-only is applied through the same change bit as enabling, yet has to stay apart
         // from it: the edit refuses typing and is still enabled.
         EXPECT_TRUE(e->isReadOnly());
         EXPECT_TRUE(e->isEnabled());
       }},
      {ObjectKind::MultiLineEdit, "QPlainTextEdit",
       [](PlatformWindowState& o) { o.title = "one\r\ntwo", o.selectionStart = o.selectionEnd = 5; },
       kChangeTitle | kChangeSelection,
       [](QWidget* w) {
         auto* e = static_cast<QPlainTextEdit*>(w);
         EXPECT_EQ(e->toPlainText(), "one\ntwo");
         // Positions in the title count CR LF as two characters, Qt's document as one, so 5
         // becomes 4.
         EXPECT_EQ(e->textCursor().position(), 4);  // after CR LF: the start of the second line
       }},
      {ObjectKind::GroupFrame, "QGroupBox", none, 0,
       [](QWidget* w) { EXPECT_EQ(static_cast<QGroupBox*>(w)->title(), "text"); }},
      {ObjectKind::ListBox, "QListWidget",
       [](PlatformWindowState& o) { o.items = {"cat", "dog", "ňuf"}, o.selection = 2; }, kChangeItems,
       [](QWidget* w) {
         auto* l = static_cast<QListWidget*>(w);
         ASSERT_EQ(l->count(), 3);
         EXPECT_EQ(l->item(2)->text(), QString::fromUtf8("ňuf"));
         EXPECT_EQ(l->currentRow(), 2);
       }},
      {ObjectKind::SimpleCombo, "QWidget",
       [](PlatformWindowState& o) { o.items = {"cat", "dog"}, o.selection = 1, o.title = "dog"; },
       kChangeItems | kChangeTitle,
       [](QWidget* w) {
         auto* list = w->findChild<QListWidget*>();
         auto* edit = w->findChild<QLineEdit*>();
         ASSERT_TRUE(list && edit);
         EXPECT_EQ(list->currentRow(), 1);
         EXPECT_EQ(edit->text(), "dog");
       }},
      {ObjectKind::DropDownList, "QComboBox", [](PlatformWindowState& o) { o.items = {"cat", "dog"}, o.selection = 1; },
       kChangeItems,
       [](QWidget* w) {
         auto* c = static_cast<QComboBox*>(w);
         EXPECT_FALSE(c->isEditable());
         EXPECT_EQ(c->currentIndex(), 1);
         // The rectangle counts the dropped list; the box is its own height.
         EXPECT_LT(c->height(), 60);
       }},
      {ObjectKind::DropDownCombo, "QComboBox",
       [](PlatformWindowState& o) { o.items = {"cat", "dog"}, o.selection = -1, o.title = "emu"; },
       kChangeItems | kChangeTitle,
       [](QWidget* w) {
         auto* c = static_cast<QComboBox*>(w);
         EXPECT_TRUE(c->isEditable());
         EXPECT_EQ(c->currentIndex(), -1);
         EXPECT_EQ(c->currentText(), "emu");
       }},
      {ObjectKind::Label, "QLabel", [](PlatformWindowState& o) { o.align = TextAlign::Right; }, kChangeStyle,
       [](QWidget* w) {
         auto* l = static_cast<QLabel*>(w);
         EXPECT_EQ(l->text(), "text");
         EXPECT_TRUE(l->alignment() & Qt::AlignRight);
       }},
      {ObjectKind::IconStatic, "QLabel", [&](PlatformWindowState& o) { o.icon = icon; }, kChangeIcon,
       [](QWidget* w) {
         QPixmap p = static_cast<QLabel*>(w)->pixmap();
         EXPECT_EQ(p.size(), QSize(2, 2));
         EXPECT_EQ(p.toImage().pixel(0, 1) & 0xFFFFFFu, 0x0000FFu);
       }},
      {ObjectKind::PictureStatic, "QLabel", [&](PlatformWindowState& o) { o.picture = icon; }, kChangePicture,
       [](QWidget* w) { EXPECT_EQ(static_cast<QLabel*>(w)->pixmap().size(), QSize(2, 2)); }},
      {ObjectKind::RichText, "QTextEdit",
       [](PlatformWindowState& o) {
         o.title = "plain bold";
         o.richRuns = {{"plain "}, {"bold\nred", "", 0, 0xFF0000, true}};
       },
       kChangeTitle,
       [](QWidget* w) {
         auto* e = static_cast<QTextEdit*>(w);
         // The title given is "plain bold", without the second line: where runs are set they are
         // what is shown.
         EXPECT_EQ(e->toPlainText(), "plain bold\nred");
         QTextCursor c(e->document());
         // charFormat describes the character before the cursor. The first run fills 0 to 5, so
         // position 8 reads the "o" of "bold" and position 3 a letter of "plain".
         c.setPosition(8);
         EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
         EXPECT_EQ(c.charFormat().foreground().color().rgb() & 0xFFFFFFu, 0xFF0000u);
         c.setPosition(3);
         EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
         EXPECT_EQ(DocumentToRuns(*e->document()), (std::vector<PlatformRichRun>{{"plain "}, {"bold\nred", "", 0, 0xFF0000, true}}));
       }},
      {ObjectKind::RichTextNoWrap, "QTextEdit", [](PlatformWindowState& o) { o.title = "{\\rtf1 x}"; }, kChangeTitle,
       [](QWidget* w) {
         auto* e = static_cast<QTextEdit*>(w);
         EXPECT_EQ(e->toPlainText(), "{\\rtf1 x}");  // shown as it is
         EXPECT_EQ(e->lineWrapMode(), QTextEdit::NoWrap);
       }},
      {ObjectKind::ProgressBar, "QProgressBar", [](PlatformWindowState& o) { o.position = 40; }, kChangePosition,
       [](QWidget* w) { EXPECT_EQ(static_cast<QProgressBar*>(w)->value(), 40); }},
      {ObjectKind::TrackBar, "QSlider", [](PlatformWindowState& o) { o.position = 30; }, kChangePosition,
       [](QWidget* w) {
         auto* s = static_cast<QSlider*>(w);
         EXPECT_EQ(s->orientation(), Qt::Horizontal);
         EXPECT_EQ(s->value(), 30);
         EXPECT_EQ(s->tickInterval(), 10);
       }},
      {ObjectKind::VerticalTrackBar, "QSlider", none, 0,
       [](QWidget* w) {
         auto* s = static_cast<QSlider*>(w);
         EXPECT_EQ(s->orientation(), Qt::Vertical);
         EXPECT_EQ(s->value(), 0);  // position 100 reads as 0
       }},
  };
  PlatformObjectId id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    PlatformWindowState& o = Make(id, c.kind, {10, 20, 150, 70}, "text");
    c.set(o);
    o.font.family = "Arial";
    o.font.height = 20;
    o.font.bold = true;
    o.textColour = 0x102030;
    o.backColour = 0xC0D0E0;
    o.enabled = c.kind != ObjectKind::PushButton;
    PlatformApplyObject(id, c.changes | kChangeFont | kChangeColours | kChangeEnable);
    QWidget* w = ControlWidget(id);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits(c.widgetClass)) << w->metaObject()->className();
    EXPECT_EQ(w->parentWidget(), MainClientArea());
    EXPECT_EQ(w->pos(), QPoint(10, 20));
    // Only the width is compared here, since a drop-down box is shorter than its rectangle of 70.
    EXPECT_EQ(w->width(), 150);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->isEnabled(), c.kind != ObjectKind::PushButton);
    EXPECT_EQ(w->palette().color(QPalette::Window).rgb() & 0xFFFFFFu, 0xC0D0E0u);
    EXPECT_EQ(w->palette().color(QPalette::WindowText).rgb() & 0xFFFFFFu, 0x102030u);
    if (c.kind != ObjectKind::IconStatic && c.kind != ObjectKind::PictureStatic) {
      // The field's face, at the cell height asked for.
      EXPECT_TRUE(QFontInfo(w->font()).family().startsWith("Liberation Sans")) << QFontInfo(w->font()).family().toStdString();
      EXPECT_TRUE(w->font().bold());
      // QFontMetrics height is ascent plus descent, which is the cell height and not the em size;
      // the pixel of play allows for rounding.
      EXPECT_NEAR(QFontMetrics(w->font()).height(), 20, 1);
    }
    c.check(w);
    // Hidden, then gone.
    o.visible = false;
    PlatformApplyObject(id, kChangeShow);
    EXPECT_FALSE(w->isVisible());
    PlatformDestroyObject(id);
    // From here on w may point to a deleted widget; only the lookup by id can be asked.
    EXPECT_EQ(ControlWidget(id), nullptr);
    ++id;
  }
  PlatformDestroyImage(icon);
}

TEST_F(DesktopControls, ProgramWindowsAreModalTopLevelWidgetsThatHoldTheirControls) {
  PlatformWindowState& w = Make(3, ObjectKind::Window, {60, 70, 300, 200}, "Dialog");
  w.clientWidth = 292, w.clientHeight = 169;
  // Make applied the rectangle before the client size was known. The widget is sized by the client
  // area, 292 x 169, because the frame around it is not part of a Qt widget's size.
  PlatformApplyObject(3, kChangePlace);
  QWidget* window = ControlWidget(3);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->windowModality(), Qt::WindowModal);
  EXPECT_EQ(window->windowTitle(), "Dialog");
  EXPECT_EQ(window->size(), QSize(292, 169));
  EXPECT_EQ(window->parentWidget(), MainClientArea()->window());
  ASSERT_TRUE(PlatformCreateObject(4, ObjectKind::PushButton, 3));
  EXPECT_EQ(ControlWidget(4)->parentWidget(), window);
  // Its close button is a click on the window: the runtime decides.
  Drain();
  window->close();
  std::vector<Seen> seen = Drain();
  // Qt hides a window whose close event is accepted, so being visible shows that the widget turned
  // it down and left only the event.
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, EventKind::Close);
  EXPECT_EQ(seen[0].object, 3);
  PlatformDestroyObject(4);
  PlatformDestroyObject(3);
  EXPECT_EQ(ControlWidget(3), nullptr);
}

// What the user does through Qt's own events gives the same events and
// states as the rules give for the action an input script would name.
TEST_F(DesktopControls, UsersActionsOnWidgetsAgreeWithTheRules) {
  // Puts up the same form each time, with the same ids in the same order, after removing whatever
  // is there. Both halves of a case start from it, so any difference in events or states comes
  // from the way the action was made.
  auto form = [this] {
    for (PlatformObjectId id : PlatformObjectsInOrder()) PlatformDestroyObject(id);
    Make(1, ObjectKind::PushButton, {10, 10, 80, 24}, "OK");
    Make(2, ObjectKind::CheckBox, {10, 40, 128, 16}, "box");
    Make(3, ObjectKind::ThreeStateBox, {10, 60, 128, 16}, "three");
    Make(4, ObjectKind::RadioGroupStart, {10, 80, 128, 16}, "a");
    Make(5, ObjectKind::RadioButton, {10, 100, 128, 16}, "b").checked = false;
    Make(6, ObjectKind::RadioButton, {10, 120, 128, 16}, "c");
    PlatformObjectOf(4)->checked = true;
    PlatformApplyObject(4, kChangeCheck);
    Make(7, ObjectKind::EditLine, {200, 10, 128, 21}, "");
    PlatformWindowState& list = Make(8, ObjectKind::ListBox, {200, 40, 128, 100});
    list.items = {"cat", "dog", "emu"};
    PlatformApplyObject(8, kChangeItems);
    PlatformWindowState& drop = Make(9, ObjectKind::DropDownList, {200, 150, 128, 192});
    drop.items = {"cat", "dog", "emu"};
    PlatformApplyObject(9, kChangeItems);
    Make(10, ObjectKind::TrackBar, {350, 10, 128, 34});
    Make(11, ObjectKind::VerticalTrackBar, {350, 60, 42, 128});
    Make(12, ObjectKind::Label, {10, 150, 128, 16}, "label");
    Make(13, ObjectKind::DropDownCombo, {200, 200, 128, 192});
    Make(14, ObjectKind::MultiLineEdit, {400, 200, 160, 73});
    PlatformWindowState& hidden = Make(15, ObjectKind::CheckBox, {10, 180, 128, 16}, "hidden");
    hidden.visible = false;
    PlatformApplyObject(15, kChangeShow);
    Make(16, ObjectKind::SimpleCombo, {400, 300, 128, 120});
    PlatformObjectOf(16)->items = {"cat", "dog"};
    PlatformApplyObject(16, kChangeItems);
    Drain();
  };
  auto act = [](UserActionKind kind, PlatformObjectId id, int32_t item = -1, double value = 0,
                const char* text = nullptr) {
    // The action holds a pointer to the text and its length, not a copy; the literals passed here
    // outlive the table.
    PlatformUserAction a;
    a.kind = kind, a.object = id, a.item = item, a.value = value, a.text = text;
    a.textLength = text ? uint32_t(std::strlen(text)) : 0;
    return a;
  };
  using K = UserActionKind;
  struct Case {
    const char* name;
    std::function<void()> user;  // through Qt
    // The same deed in the terms of the rules. Type carries the whole text after the keystroke, so
    // H and i become "H" and "Hi". Drag carries a fraction of the range: Page Up moves a slider of
    // 100 by 10, hence 0.1, and an arrow key by 1, hence 0.01.
    std::vector<PlatformUserAction> rules;
  };
  auto widget = [](PlatformObjectId id) { return ControlWidget(id); };
  const Case cases[] = {
      {"button", [&] { Click(widget(1)); }, {act(K::Click, 1)}},
      {"check box twice", [&] { Click(widget(2)), Click(widget(2)); }, {act(K::Click, 2), act(K::Click, 2)}},
      {"three states", [&] { Click(widget(3)), Click(widget(3)), Click(widget(3)); },
       {act(K::Click, 3), act(K::Click, 3), act(K::Click, 3)}},
      {"second radio of the group", [&] { Click(widget(5)); }, {act(K::Click, 5)}},
      {"checked radio again", [&] { Click(widget(4)); }, {act(K::Click, 4)}},
      {"typing", [&] { Click(widget(7)), Key(widget(7), Qt::Key_H, "H"), Key(widget(7), Qt::Key_I, "i"); },
       {act(K::Focus, 7), act(K::Type, 7, -1, 0, "H"), act(K::Type, 7, -1, 0, "Hi")}},
      {"list item",
       [&] {
         // Item views take mouse events on their viewport, and visualItemRect is in its
         // coordinates.
         auto* l = static_cast<QListWidget*>(widget(8));
         Click(l->viewport(), l->visualItemRect(l->item(2)).center());
       },
       {act(K::Select, 8, 2)}},
      {"drop-down list by keys", [&] { widget(9)->setFocus(), Key(widget(9), Qt::Key_Down); },
       {act(K::Focus, 9), act(K::Select, 9, 0)}},
      {"track bar", [&] { widget(10)->setFocus(), Key(widget(10), Qt::Key_PageUp); },
       {act(K::Focus, 10), act(K::Drag, 10, -1, 0.1)}},
      {"vertical track bar", [&] { widget(11)->setFocus(), Key(widget(11), Qt::Key_Up); },
       {act(K::Focus, 11), act(K::Drag, 11, -1, 0.01)}},
      {"label", [&] { Click(widget(12)); }, {act(K::Click, 12)}},
      {"combo edit", [&] { widget(13)->setFocus(), Key(widget(13), Qt::Key_X, "x"); },
       {act(K::Focus, 13), act(K::Type, 13, -1, 0, "x")}},
      {"two lines",
       [&] {
         widget(14)->setFocus();
         Key(widget(14), Qt::Key_A, "a");
         // Return makes one line break in Qt, which the title reports as CR LF.
         Key(widget(14), Qt::Key_Return, "\r");
         Key(widget(14), Qt::Key_B, "b");
       },
       {act(K::Focus, 14), act(K::Type, 14, -1, 0, "a"), act(K::Type, 14, -1, 0, "a\r\n"),
        act(K::Type, 14, -1, 0, "a\r\nb")}},
      {"simple combo list", [&] {
         auto* l = widget(16)->findChild<QListWidget*>();
         Click(l->viewport(), l->visualItemRect(l->item(1)).center());
       },
       {act(K::Focus, 16), act(K::Select, 16, 1)}},
  };
  struct State {
    bool checked, indeterminate, focused;
    std::string title;
    int32_t selection, position;
    bool operator==(const State&) const = default;
  };
  auto states = [] {
    std::vector<State> all;
    for (PlatformObjectId id : PlatformObjectsInOrder()) {
      const PlatformWindowState& o = *PlatformObjectOf(id);
      all.push_back({o.checked, o.indeterminate, o.focused, o.title, o.selection, o.position});
    }
    return all;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form();
    c.user();
    std::vector<Seen> byWidgets = Drain();
    // Has to be taken before the next form call, which destroys these objects.
    std::vector<State> widgetStates = states();
    form();
    for (const PlatformUserAction& a : c.rules) ActOnControl(a);
    std::vector<Seen> byRules = Drain();
    // Two empty lists would be equal too; this makes sure the rules did produce something.
    EXPECT_FALSE(byRules.empty());
    EXPECT_EQ(byWidgets, byRules);
    EXPECT_EQ(widgetStates, states());
  }

  // The widgets show what the rules made of a click: one radio of the group.
  form();
  Click(widget(6));
  EXPECT_TRUE(static_cast<QRadioButton*>(widget(6))->isChecked());
  EXPECT_FALSE(static_cast<QRadioButton*>(widget(4))->isChecked());
  Click(widget(3)), Click(widget(3));
  EXPECT_EQ(static_cast<QCheckBox*>(widget(3))->checkState(), Qt::PartiallyChecked);

  // Input scripts act through the backend: the rules, and the widgets follow.
  PlatformActAsUser(act(K::Select, 8, 1));
  PlatformActAsUser(act(K::Type, 7, -1, 0, "Eva"));
  PlatformActAsUser(act(K::Drag, 11, -1, 0.25));
  PlatformActAsUser(act(K::Click, 15));  // hidden: nothing
  EXPECT_EQ(static_cast<QListWidget*>(widget(8))->currentRow(), 1);
  EXPECT_EQ(static_cast<QLineEdit*>(widget(7))->text(), "Eva");
  EXPECT_EQ(static_cast<QSlider*>(widget(11))->value(), 25);
  // The fraction 0.25 counts from the slider's low end: value 25, and 100 minus 25 as the
  // position.
  EXPECT_EQ(PlatformObjectOf(11)->position, 75);
  EXPECT_FALSE(PlatformObjectOf(15)->checked);

  // Navigation keys in a control reach the runtime with the control's
  // object, and Tab stays from Qt's own focus chain.
  Drain();
  // Setting the focus can queue events of its own, which must be gone before the key is sent.
  widget(1)->setFocus();
  Settle();
  Drain();
  Key(widget(1), Qt::Key_Tab);
  std::vector<Seen> keys = Drain(true);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], (Seen{EventKind::KeyDown, 1, 9, ""}));
  EXPECT_EQ(keys[1], (Seen{EventKind::KeyUp, 1, 9, ""}));
  // Moving the focus on Tab is left to the runtime, which has only been told of the key.
  EXPECT_TRUE(widget(1)->hasFocus());
}

// Labels without text are plain rectangles of their back colour, so each pixel outside the push
// button can be predicted from the boxes. The picture goes through a PNG file and the decoder, and
// is compared as the file holds it.
TEST_F(DesktopControls, WindowScreenshotShowsTheControlsWhereTheirRectanglesSay) {
  struct Box {
    PlatformObjectId id;
    PlatformRect rect;
    uint32_t colour;
    bool visible;
  };
  // The boxes touch the top left and bottom right corners, 600 + 40 = 640 and 440 + 40 = 480, so
  // that a shift of one pixel shows at an edge. None overlap, so their order does not matter; the
  // fourth is hidden and has to leave its area black.
  const Box boxes[] = {{1, {0, 0, 40, 30}, 0xFF0000, true},
                       {2, {100, 50, 120, 24}, 0x00FF00, true},
                       {3, {600, 440, 40, 40}, 0x0000FF, true},
                       {4, {300, 300, 50, 50}, 0xFFFF00, false}};
  for (const Box& b : boxes) {
    PlatformWindowState& o = Make(b.id, ObjectKind::Label, b.rect);
    o.backColour = b.colour;
    o.visible = b.visible;
    PlatformApplyObject(b.id, kChangeColours | kChangeShow);
  }
  // A push button too: something of its own is drawn inside its rectangle only.
  Make(5, ObjectKind::PushButton, {400, 100, 80, 24}, "OK");
  Settle();
  std::string path = testing::TempDir() + "window_shot.png";
  std::string error;
  ASSERT_TRUE(WriteWindowPng(path, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(PlatformReadWholeFile(path, bytes, error)) << error;
  RgbaImage shot;
  ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), shot, error)) << error;
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  auto at = [&](int32_t x, int32_t y) {
    const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  auto inside = [](const PlatformRect& r, int32_t x, int32_t y) {
    // Right and bottom edges belong to the outside: a box at 600 of width 40 ends with column 639.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  };
  const PlatformRect button = {400, 100, 80, 24};
  int32_t buttonInk = 0;
  for (int32_t y = 0; y < shot.height; ++y)
    for (int32_t x = 0; x < shot.width; ++x) {
      uint32_t expected = 0;  // the field: nothing presented, black
      for (const Box& b : boxes)
        if (b.visible && inside(b.rect, x, y)) expected = b.colour;
      if (inside(button, x, y)) {
        // The look of the button depends on the Qt style, so its pixels are only counted when not
        // black. More than half of 80 x 24, that is over 960, must be drawn.
        buttonInk += at(x, y) != 0;
        continue;
      }
      ASSERT_EQ(at(x, y), expected) << x << "," << y;
    }
  EXPECT_GT(buttonInk, 80 * 24 / 2);
}

}  // namespace
}  // namespace tobik
