/*
 * Plays a user's action on a control when no real widget does it: ActOnControl checks that the
 * object can be reached, changes its shared record as the control would, and posts the event that
 * tells the program. The record is changed before the matching event is posted, so whoever handles
 * the event finds the new state. Actions that do not suit the kind of control are dropped, and
 * focus moves ahead of the action itself, so its event is queued first.
 */
#include "platform/common/control_actions.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/backend.h"

namespace tobik {

namespace {

bool IsWindow(ObjectKind k) {
  return k == ObjectKind::Window || k == ObjectKind::WindowNoMenu || k == ObjectKind::MainWindow;
}

bool IsEdit(ObjectKind k) {
  return k == ObjectKind::EditLine || k == ObjectKind::MultiLineEdit || k == ObjectKind::RichText ||
         k == ObjectKind::RichTextNoWrap || k == ObjectKind::SimpleCombo || k == ObjectKind::DropDownCombo;
}

// This test and the two range tests in IsCombo rest on the order of ObjectKind's enumerators; a
// kind inserted between the bounds joins the group.
bool IsList(ObjectKind k) { return k >= ObjectKind::ListBox && k <= ObjectKind::DropDownCombo; }
bool IsCombo(ObjectKind k) { return k >= ObjectKind::SimpleCombo && k <= ObjectKind::DropDownCombo; }
bool IsTrackBar(ObjectKind k) { return k == ObjectKind::TrackBar || k == ObjectKind::VerticalTrackBar; }

// Statics, frames and progress bars never take the keyboard focus (windows
// are activated rather than focused); they and plain radio buttons are
// made without the group style, which starts a group of radio buttons.
bool IsPassive(ObjectKind k) {
  switch (k) {
    case ObjectKind::GroupFrame:
    case ObjectKind::Label:
    case ObjectKind::IconStatic:
    case ObjectKind::PictureStatic:
    case ObjectKind::ProgressBar:
      return true;
    default:
      return IsWindow(k);
  }
}

bool TakesFocus(ObjectKind k) { return !IsPassive(k); }
bool StartsGroup(ObjectKind k) { return k != ObjectKind::RadioButton && !IsPassive(k); }

bool Usable(const PlatformWindowState& o) { return o.created && o.visible && o.enabled; }

// The object is where a user can reach it.
bool Reachable(PlatformObjectId id) {
  // A control also needs its owner window to be created, visible and enabled; a window is judged
  // by its own record alone.
  const PlatformWindowState* o = SharedObject(id);
  if (!o || !Usable(*o)) return false;
  if (IsWindow(o->kind)) return true;
  const PlatformWindowState* window = SharedObject(o->owner);
  return window && Usable(*window);
}

void Post(EventKind kind, PlatformObjectId id, int32_t value = 0, std::string_view text = {}) {
  PlatformEvent e = ValueEvent(kind, value, id);
  PlatformPostEvent(e, text);
}

// One object holds the focus across all windows, so the others are cleared first. An object that
// already has it posts nothing. The id must name a live object, which Reachable has established.
void Focus(PlatformObjectId id) {
  PlatformWindowState* o = SharedObject(id);
  if (!TakesFocus(o->kind) || o->focused) return;
  for (PlatformObjectId other : PlatformObjectsInOrder()) SharedObject(other)->focused = false;
  o->focused = true;
  Post(EventKind::ControlFocused, id);
}

// An automatic radio button clears the others of its group: the run of
// its window's controls, in the order they were made, from the one with
// the group style before it up to the next.
void CheckRadio(PlatformObjectId id) {
  PlatformWindowState* o = SharedObject(id);
  std::vector<PlatformObjectId> siblings;
  for (PlatformObjectId s : PlatformObjectsInOrder())
    if (SharedObject(s)->owner == o->owner && !IsWindow(SharedObject(s)->kind)) siblings.push_back(s);
  size_t at = size_t(std::find(siblings.begin(), siblings.end(), id) - siblings.begin());
  // The clicked button may itself start the group, in which case the search back stops at once.
  // For a group start A, radio buttons B and C and a check box D, a click on C goes back to A and
  // ends before D: A and B are cleared, C is checked. A label among them does not split the run.
  size_t first = at;
  while (first > 0 && !StartsGroup(SharedObject(siblings[first])->kind)) --first;
  size_t end = at + 1;
  while (end < siblings.size() && !StartsGroup(SharedObject(siblings[end])->kind)) ++end;
  for (size_t i = first; i < end; ++i) {
    PlatformWindowState* s = SharedObject(siblings[i]);
    if (s->kind == ObjectKind::RadioButton || s->kind == ObjectKind::RadioGroupStart) s->checked = siblings[i] == id;
  }
}

void Click(PlatformObjectId id, PlatformWindowState& o) {
  // A window gets an event carrying its id, with the other fields at their defaults; its record
  // and the focus stay as they are.
  if (IsWindow(o.kind)) {
    PlatformEvent close;
    close.object = id;
    PlatformPostEvent(close);
    return;
  }
  Focus(id);
  // Cases that break go on to post the click, those that return stay silent. Labels and static
  // pictures report clicks although Focus passes them over.
  switch (o.kind) {
    case ObjectKind::CheckBox:
      o.checked = !o.checked;
      break;
    case ObjectKind::ThreeStateBox:
      // Unchecked, checked, indeterminate, round again.
      if (o.indeterminate) o.indeterminate = o.checked = false;
      else if (o.checked) o.checked = false, o.indeterminate = true;
      else o.checked = true;
      break;
    case ObjectKind::RadioButton:
    case ObjectKind::RadioGroupStart:
      CheckRadio(id);
      break;
    case ObjectKind::PushButton:
    case ObjectKind::DefaultButton:
    case ObjectKind::IconButton:
    case ObjectKind::Label:
    case ObjectKind::IconStatic:
    case ObjectKind::PictureStatic:
      break;
    default:
      return;  // a click on the rest only gives the focus
  }
  Post(EventKind::ControlClicked, id);
}

int32_t CharacterCount(std::string_view utf8) {
  int32_t n = 0;
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx): "é" is
  // C3 A9 and counts once.
  for (char c : utf8) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

void ActOnControl(const PlatformUserAction& action) {
  PlatformObjectId id = action.object;
  if (!Reachable(id)) return;
  PlatformWindowState& o = *SharedObject(id);
  switch (action.kind) {
    case UserActionKind::Click:
      Click(id, o);
      break;
    case UserActionKind::Type: {
      if (!IsEdit(o.kind)) return;
      // A read-only edit still takes the focus; just the typing is refused.
      Focus(id);
      if (o.readOnly) return;
      std::string_view text(action.text ? action.text : "", action.text ? action.textLength : 0);
      // The typed text replaces the whole content, and the caret goes to its end.
      o.title.assign(text);
      o.richRuns.clear();  // typed over: one plain run
      o.selectionStart = o.selectionEnd = CharacterCount(text);
      // Typed text belongs to no list item, even when it equals one.
      if (IsCombo(o.kind)) o.selection = -1;
      Post(EventKind::ControlEdited, id, 0, text);
      break;
    }
    case UserActionKind::Select: {
      // An item of -1 is valid and clears the selection.
      if (!IsList(o.kind) || action.item < -1 || action.item >= int32_t(o.items.size())) return;
      Focus(id);
      if (o.selection == action.item) return;
      o.selection = action.item;
      std::string_view text = action.item >= 0 ? std::string_view(o.items[size_t(action.item)]) : std::string_view();
      if (IsCombo(o.kind)) o.title.assign(text);
      Post(EventKind::ControlSelected, id, action.item, text);
      break;
    }
    case UserActionKind::Drag: {
      // Written as a negated range so that NaN, which fails both comparisons, is refused too.
      if (!IsTrackBar(o.kind) || !(action.value >= 0 && action.value <= 1)) return;
      Focus(id);
      int32_t shown = int32_t(std::lround(action.value * 100));
      // A vertical bar counts from the top: a drag to 0.25 gives 25 on a horizontal bar and 75 on
      // a vertical one.
      int32_t position = o.kind == ObjectKind::VerticalTrackBar ? 100 - shown : shown;
      if (position == o.position) return;
      o.position = position;
      Post(EventKind::ControlScrolled, id, position);
      break;
    }
    case UserActionKind::Focus:
      Focus(id);
      break;
  }
}

}  // namespace tobik
