// The user's doings to controls as the platform reports them (changed
// flags, check states, texts, the focus, closing windows), and the keys
// that move between controls, press buttons and find in rich text.
#include <algorithm>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/languages.h"
#include "field/input.h"
#include "field/main_window.h"
#include "platform/backend.h"
#include "platform/input_script.h"
#include "platform/platform_dialogs.h"
#include "platform/virtual_keys.h"
#include "ui/controls.h"
#include "ui/rich_text.h"
#include "ui/rich_text_runs.h"

namespace tobik {

namespace {

// The last search of a rich-text control: its text (program bytes) and
// options, kept for F3 and the next find dialog.
struct FindState {
  // Held in the program's code page, so it has to be converted to UTF-8 before it can go back into
  // the dialog.
  std::string what;
  bool matchCase = false, wholeWord = false;
};
// One search for the whole program: F3 in one rich-text control repeats what was looked for in
// another.
FindState lastFind;

constexpr int32_t kKeyF = 'F';
// Function keys have consecutive codes, so F3 lies two after F1.
constexpr int32_t kKeyF3 = kVk_F1 + 2;

// Also marks the owning window, so a program can watch the window alone and look at its controls
// just when something happened. The mark goes one level up and no further.
void MarkChanged(int32_t index) {
  WindowObject* o = LiveObject(index);
  if (!o) return;
  o->changed = true;
  if (WindowObject* w = LiveObject(o->owner); w && o->owner != index) w->changed = true;
}

// Check states as the user left them: the object's, and for a radio
// button those of its window's other radio buttons, which it cleared.
void ReadBackChecks(const WindowObject& clicked) {
  for (PlatformObjectId id : PlatformObjectsInOrder()) {
    WindowObject* o = LiveObject(id);
    const PlatformWindowState* p = PlatformObjectOf(id);
    if (!o || !p || o->owner != clicked.owner) continue;
    // A range test on the order of ObjectKind: inserting a kind between these two would make it
    // take part in the read-back.
    if (o->kind < ObjectKind::IconButton || o->kind > ObjectKind::RadioGroupStart) continue;
    o->checked = p->checked;
    o->indeterminate = p->indeterminate;
  }
}

bool Usable(const WindowObject* o) { return o && o->visible && !o->disabled; }

// Pressing by key has no effect of its own; the program learns of it through the changed flag, as
// with a click.
void Press(int32_t index) { MarkChanged(index); }

bool Held(uint8_t code, uint8_t right) { return Input.keys[code] || Input.keys[right]; }

// Looks from position from in the plain text and selects the match: three bytes found at 5 select
// 5 to 8. Without a match the selection stays as it was.
void SearchRichText(int32_t index, int64_t from) {
  WindowObject* o = LiveObject(index);
  PlatformWindowState* p = PlatformObjectOf(index);
  if (!o || !p || lastFind.what.empty()) return;
  uint32_t codePage = Language.currentCodePage;
  std::string plain = RichTextPlain(o->richText, codePage);
  int64_t at = FindInPlainText(plain, lastFind.what, from, lastFind.matchCase, lastFind.wholeWord, codePage);
  if (at < 0) return;
  p->selectionStart = int32_t(at);
  p->selectionEnd = int32_t(at + int64_t(lastFind.what.size()));
  PlatformApplyObject(index, kChangeSelection);
}

// The find dialog: the script's (or the user's) answer, or nothing.
void OpenFind(int32_t index) {
  // Must outlive the PlatformRunDialog call, because the dialog description just points into it.
  std::string last = ToUtf8(lastFind.what, Language.currentCodePage);
  char buffer[4 * 128];  // the dialog's 128 characters in UTF-8
  PlatformDialog d{.kind = DialogKind::Find, .owner = kMainWindowObject, .title = "", .cancelCaption = "",
                   .lines = {"", "", ""}, .text = last.c_str(), .folder = "", .name = "", .defaultExtension = "",
                   .filters = nullptr, .filterCount = 0, .selectedFilter = 0, .icon = 0, .buttons = nullptr,
                   .buttonCount = 0, .defaultButton = 0, .matchCase = lastFind.matchCase,
                   .wholeWord = lastFind.wholeWord};
  PlatformDialogAnswer answer;
  answer.text = buffer;
  answer.capacity = sizeof buffer;
  PlatformRunDialog(d, answer);
  // Cancelling leaves the previous search intact, so F3 still repeats it.
  if (!answer.confirmed) return;
  std::string what;
  FromUtf8Lossy(std::string_view(answer.text, answer.length), Language.currentCodePage, what);
  if (what.size() > 127) what.resize(127);  // the dialog's buffer
  lastFind.what = what;
  lastFind.matchCase = answer.matchCase;
  lastFind.wholeWord = answer.wholeWord;
  const PlatformWindowState* p = PlatformObjectOf(index);
  // Starts at the selection itself, so a match right there counts. F3 starts one further on, or it
  // would find the same match again: with the selection at 10 this searches from 10, F3 from 11.
  SearchRichText(index, p ? p->selectionStart : 0);
}

// Buttons and radio buttons that arrows move between.
bool ArrowKind(ObjectKind k) { return (k >= ObjectKind::PushButton && k <= ObjectKind::IconButton) || IsRadioKind(k); }

// Moves the focus to the next usable member of the ring and wraps at the ends. If no other member
// is usable, nothing changes.
void MoveByArrow(int32_t focus, bool forwards) {
  WindowObject* f = LiveObject(focus);
  bool radio = IsRadioKind(f->kind);
  std::vector<int32_t> ring;
  if (radio) {
    ring = RadioGroupOf(focus);
  } else {
    // The prev links form a ring through the owning window, so the walk starts at the window and
    // ends on reaching it again.
    for (int32_t i = LiveObject(f->owner)->prev; i != f->owner; i = LiveObject(i)->prev)
      if (LiveObject(i)->kind >= ObjectKind::PushButton && LiveObject(i)->kind <= ObjectKind::IconButton)
        ring.push_back(i);
  }
  size_t at = size_t(std::find(ring.begin(), ring.end(), focus) - ring.begin());
  if (at >= ring.size()) return;
  for (size_t n = 1; n < ring.size(); ++n) {
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero: in a
    // ring of 4 at position 0, one step back is (0 + 4 - 1) % 4 = 3.
    int32_t i = ring[(forwards ? at + n : at + ring.size() - n) % ring.size()];
    if (!Usable(LiveObject(i))) continue;
    GiveFocus(i);
    // For radio buttons the check travels with the focus, and the program is told as if the user
    // had clicked.
    if (radio) {
      SetChecked(i, true);
      MarkChanged(i);
    }
    return;
  }
}

void KeyDown(int32_t code) {
  // With nothing but the main window alive the keys have no control to act on.
  bool others = false;
  for (int32_t i = 1; i < ObjectCount() && !others; ++i) others = LiveObject(i) != nullptr;
  if (!others) return;
  int32_t window = CurrentWindowObject();
  int32_t focus = Controls.focusObject;
  WindowObject* f = LiveObject(focus);
  // From here on a null f means that no control of the current window has the focus; focus itself
  // still holds the old number and must be used just together with f.
  if (f && (IsWindowKind(f->kind) || f->owner != window)) f = nullptr;
  bool shift = Held(kVk_SHIFT, kVk_RSHIFT), ctrl = Held(kVk_CONTROL, kVk_RCONTROL), alt = Held(kVk_MENU, kVk_RMENU);
  switch (code) {
    case kVk_TAB: {
      // An enabled field of this kind keeps Tab for itself.
      if (f && f->kind == ObjectKind::RichTextNoWrap && !f->disabled) return;
      int32_t next = NextTabStop(window, f ? focus : window, shift);
      if (next >= 0) GiveFocus(next);
      return;
    }
    case kVk_RETURN: {
      if (f && f->kind >= ObjectKind::PushButton && f->kind <= ObjectKind::IconButton && Usable(f)) {
        Press(focus);
        return;
      }
      // Enter starts a new line in these controls, so it must not reach the default button.
      if (f && !f->disabled && (f->kind == ObjectKind::MultiLineEdit || IsRichKind(f->kind))) return;
      WindowObject* w = LiveObject(window);
      // Otherwise Enter goes to the first enabled default button met on the window's ring.
      for (int32_t i = w->prev; i != window; i = LiveObject(i)->prev)
        if (LiveObject(i)->kind == ObjectKind::DefaultButton && !LiveObject(i)->disabled) {
          Press(i);
          return;
        }
      return;
    }
    case kVk_ESCAPE: {
      WindowObject* c = LiveObject(Controls.cancelObject);
      if (!c || c->disabled) return;
      ObjectKind k = c->kind;
      // Escape acts on kinds that can be clicked; the comparisons rely on the order of ObjectKind.
      // The object is just marked as changed, and reacting is left to the program.
      if (k <= ObjectKind::IconButton || (k >= ObjectKind::Label && k <= ObjectKind::PictureStatic) ||
          k == ObjectKind::MainWindow)
        MarkChanged(Controls.cancelObject);
      return;
    }
    case kVk_LEFT:
    case kVk_UP:
    case kVk_RIGHT:
    case kVk_DOWN:
      if (f && ArrowKind(f->kind)) MoveByArrow(focus, code == kVk_RIGHT || code == kVk_DOWN);
      return;
    case kKeyF:
      if (ctrl && !alt && f && IsRichKind(f->kind) && !f->disabled) OpenFind(focus);
      return;
    case kKeyF3:
      if (!ctrl && !shift && !alt && f && IsRichKind(f->kind) && !f->disabled) {
        const PlatformWindowState* p = PlatformObjectOf(focus);
        SearchRichText(focus, p ? int64_t(p->selectionStart) + 1 : 0);
      }
      return;
    default:
      return;
  }
}

}  // namespace

// Keys and close requests are handled before the guard is looked at; the control events after it
// are dropped while Controls.guard is set.
void HandleControlEvent(const PlatformEvent& event) {
  int32_t id = event.object;
  WindowObject* o = LiveObject(id);
  switch (event.kind) {
    case EventKind::KeyDown:
      KeyDown(event.key.code);
      return;
    case EventKind::Close:
      // A program window's close button: closable ones go, the others
      // only say that the user asked.
      if (!o || id == 0) return;
      if (o->closable) DeleteWindowObject(id);
      else MainWindow.closeRequested = true;
      return;
    default:
      break;
  }
  if (!o || id == 0 || Controls.guard) return;
  switch (event.kind) {
    case EventKind::ControlClicked:
      MarkChanged(id);
      // The platform has already moved the checks, so the entries are copied from it here;
      // otherwise a cleared radio button would still read as checked.
      ReadBackChecks(*o);
      return;
    case EventKind::ControlEdited:
      if (IsRichKind(o->kind)) {
        // The platform's formatted document where it keeps one, else the
        // typed text unformatted.
        const PlatformWindowState* p = PlatformObjectOf(id);
        uint32_t codePage = Language.currentCodePage;
        std::string bytes;
        FromUtf8Lossy(PlatformEventText(), codePage, bytes);
        bool formatted = p && !p->richRuns.empty();
        o->richText = formatted ? RichTextFromRuns(p->richRuns, codePage) : RichTextFromPlain(bytes, codePage);
        // The formatted runs count only if their text equals the reported text. If they differ,
        // the typed text wins and the formatting is given up.
        if (formatted && RichTextUtf8(o->richText) != PlatformEventText()) o->richText = RichTextFromPlain(bytes, codePage);
      }
      MarkChanged(id);
      // The text kept in the entry no longer matches the control and has to be fetched anew when
      // next read.
      o->textValid = false;
      return;
    case EventKind::ControlSelected:
      MarkChanged(id);
      o->textValid = false;
      return;
    case EventKind::ControlScrolled:
      MarkChanged(id);
      return;
    case EventKind::ControlFocused:
      // Just records where the focus went; the platform has already moved it, so GiveFocus is not
      // called.
      Controls.focusObject = id;
      return;
    default:
      return;
  }
}

}  // namespace tobik
