// The elements of windows and controls: making objects, choosing the
// current one, and reading and setting its properties. Properties of an
// object that is not live do nothing and read as 0, false or empty.
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/value_kind_table.h"
#include "field/input.h"
#include "field/main_window.h"
#include "platform/backend.h"
#include "ui/controls.h"
#include "ui/font_cache.h"

namespace tobik {

namespace {

// May be -1, or the number of an object that is no longer live, so whoever uses it must go through
// LiveObject or CurrentLive, or call a function that copes with such an index.
int32_t Current() { return Controls.currentObject; }

// One instance per kind of control; running the element makes the control, and its value is what
// CreateControl returns. The alignment matters just to the centred and right-aligned label rows,
// which pass it explicitly; the other rows take Left.
template <ObjectKind K, TextAlign A = TextAlign::Left>
double ExecNew() {
  return CreateControl(K, A);
}
template <ObjectKind K>
double ExecNewWindow() {
  return CreateProgramWindow(K);
}

double ExecCurrent() { return Controls.currentObject; }
// A number that names no live object selects nothing: the current object becomes -1 instead of
// keeping the old choice, so later property commands cannot hit the previous object by accident.
void ExecSelect() {
  int32_t n = ReadInt32Operand();
  Controls.currentObject = LiveObject(n) ? n : -1;
}
void ExecDelete() { DeleteWindowObject(ReadInt32Operand()); }

// Place and size.
template <double (*Get)(int32_t)>
double ExecGeometry() {
  // The index goes on unchecked, -1 included, so a getter used as the template argument has to
  // handle an object that is not live.
  return Get(Current());
}
template <void (*Set)(int32_t, int32_t)>
void ExecSetGeometry() {
  // The operand is read before the setter is called and so is evaluated whatever the current
  // object is. As in ExecGeometry, the setter itself has to deal with an index that is not live.
  int32_t pixels = ReadPixelsOperand();
  Set(Current(), pixels);
}

void ExecText(Text& out) { out = ObjectText(Current()); }
void ExecSetText() { SetObjectText(Current(), ReadTextOperand()); }

// Logical properties: a flag of the entry, and what setting it does.
template <bool WindowObject::*Flag>
uint8_t ExecFlag() {
  // CurrentLive gives null when there is no live current object, and the test then reads as false.
  // The member pointer is a template argument, so each flag gets its own plain function, as the
  // element table needs.
  WindowObject* o = CurrentLive();
  return o && o->*Flag;
}

// Precondition for this and the other flag setters below: i is live. They use LiveObject's result
// without a test, because ExecSetFlag and ExecToggleFlag check the current object before calling
// them.
void SetVisible(int32_t i, bool on) {
  WindowObject* o = LiveObject(i);
  o->visible = on;
  // Object 0 is the main window, which has a platform call of its own; other objects are pushed
  // with the kind of change that took place.
  if (i == 0) PlatformShowWindow(on);
  else PushObject(i, kChangeShow);
}
void SetDisabled(int32_t i, bool on) {
  WindowObject* o = LiveObject(i);
  o->disabled = on;
  if (i == 0) {
    // The shared window state holds the opposite sense, enabled instead of disabled, hence the
    // negation: disabling object 0 stores enabled = false. It must be stored before
    // PlatformApplyObject, which is told just the object and the kind of change, not the new
    // value.
    SharedWindow().enabled = !on;
    PlatformApplyObject(0, kChangeEnable);
  } else {
    PushObject(i, kChangeEnable);
  }
}
template <bool WindowObject::*Flag>
void SetFontFlag(int32_t i, bool on) {
  // The flag is stored first because RemakeFont receives nothing but the index and has to find the
  // new look in the entry. Swapping the two lines would build the font from the old flag.
  LiveObject(i)->*Flag = on;
  RemakeFont(i);
}
template <bool WindowObject::*Flag>
void SetStyleFlag(int32_t i, bool on) {
  // The same order as in SetFontFlag: Restyle gets just the index, so the border, caption or
  // sizing flag must already be in the entry.
  LiveObject(i)->*Flag = on;
  Restyle(i);
}
void SetTopMost(int32_t i, bool on) {
  WindowObject* o = LiveObject(i);
  // Controls cannot be topmost. For them the command leaves the flag untouched, so reading it back
  // still shows the old state.
  if (!IsWindowKind(o->kind)) return;
  o->topMost = on;
  if (i == 0) {
    // The main window's flag is kept twice, in its entry and in the shared window state; both are
    // updated before the platform is asked to apply the style.
    SharedWindow().topMost = on;
    PlatformApplyObject(0, kChangeStyle);
  } else {
    PushObject(i, kChangeStyle);
  }
}

template <bool WindowObject::*Flag, void (*Set)(int32_t, bool)>
void ExecSetFlag() {
  // The operand runs before the object is tested, so anything it does happens even when no object
  // is current. The test comes second, because running the operand may itself change or delete the
  // current object.
  bool on = RunLogical() != 0;
  if (LiveObject(Current())) Set(Current(), on);
}
template <bool WindowObject::*Flag, void (*Set)(int32_t, bool)>
void ExecToggleFlag() {
  // Needs no operand: the new state is the opposite of the entry's flag, so a visible object gets
  // Set(i, false). It goes through the same setter as ExecSetFlag, which keeps the platform and
  // the entry in step.
  if (WindowObject* o = CurrentLive()) Set(Current(), !(o->*Flag));
}

// Reading clears the flag. After one click the first look returns 1 and the second 0, until
// MarkChanged in control_events.cpp sets it again. A program that needs the answer twice must keep
// it.
uint8_t ExecChanged() {
  WindowObject* o = CurrentLive();
  if (!o) return 0;
  bool was = o->changed;
  o->changed = false;
  return was;
}

uint8_t ExecMouseIn() {
  int32_t n = ReadInt32Operand();
  return ObjectHolds(n, MouseFieldX(), MouseFieldY());
}

// Number properties of the font and colours.
double ExecFontHeight() {
  WindowObject* o = CurrentLive();
  return o ? o->fontHeight : 0;
}
// The operand is read before the object is looked up, so o cannot go stale while it runs. The
// height goes into the entry as given, 0 included, and RemakeFont then works from the entry.
void ExecSetFontHeight() {
  int32_t h = ReadInt32Operand();
  if (WindowObject* o = CurrentLive()) {
    o->fontHeight = h;
    RemakeFont(Current());
  }
}
// The member pointer picks the field, so one pair of functions serves both the width factor and
// the angle. Without a live object the value is 0.
template <double WindowObject::*Field>
double ExecFontNumber() {
  WindowObject* o = CurrentLive();
  return o ? o->*Field : 0;
}
template <double WindowObject::*Field>
void ExecSetFontNumber() {
  // Running the operand first matters here too: a pointer taken before RunNumber could be left
  // dangling if the operand deleted the object.
  double v = RunNumber();
  if (WindowObject* o = CurrentLive()) {
    o->*Field = v;
    RemakeFont(Current());
  }
}
// A double holds each 32-bit unsigned value exactly, so a colour with its top bit set reads as a
// large positive number, never a negative one: 0x80000000 reads as 2147483648.
template <uint32_t WindowObject::*Field>
double ExecColour() {
  WindowObject* o = CurrentLive();
  return o ? o->*Field : 0;
}
// Rounded to a whole number before the reduction to 32 bits, not cut off: 254.7 becomes 255. In
// the default rounding mode a half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
void ExecSetTextColour() { SetTextColour(Current(), Low32BitsOf(std::nearbyint(RunNumber()))); }
void ExecSetBackColour() { SetBackColour(Current(), Low32BitsOf(std::nearbyint(RunNumber()))); }

double ExecValue() { return ObjectValue(Current()); }
void ExecSetValue() { SetObjectValue(Current(), RunNumber()); }

uint8_t ExecChecked() {
  WindowObject* o = CurrentLive();
  return o && o->checked;
}
// Setting goes through SetChecked instead of writing the flag, since checking a radio button also
// has to clear the rest of its group. The operand runs even when there is no live object to check.
void ExecSetChecked() {
  bool on = RunLogical() != 0;
  if (CurrentLive()) SetChecked(Current(), on);
}
// The new state is derived from the entry, which ReadBackChecks keeps up with the user's clicks,
// so a toggle after a click starts from what the user sees.
void ExecToggleChecked() {
  if (WindowObject* o = CurrentLive()) SetChecked(Current(), !o->checked);
}
void ExecSetIndeterminate() {
  bool on = RunLogical() != 0;
  if (CurrentLive()) SetIndeterminate(Current(), on);
}
void ExecToggleIndeterminate() {
  if (WindowObject* o = CurrentLive()) SetIndeterminate(Current(), !o->indeterminate);
}

// Follows the user as well as the program: a ControlFocused event stores the object here too, so
// the value can change without a focus command having run.
double ExecFocus() { return Controls.focusObject; }
void ExecSetFocus() { GiveFocus(ReadInt32Operand()); }
double ExecCancel() { return Controls.cancelObject; }
// Anything that is not live is stored as -1, which switches the Escape key off. The object may
// still be deleted later, so the key handler looks it up again at each press.
void ExecSetCancel() {
  int32_t n = ReadInt32Operand();
  Controls.cancelObject = LiveObject(n) ? n : -1;
}

void ExecAddItem() { AddItem(Current(), ReadTextOperand()); }
void ExecClearItems() { ClearItems(Current()); }

// Without a live current object the result is an empty icon, so out never keeps an earlier value.
void ExecIcon(Icon& out) {
  WindowObject* o = CurrentLive();
  out = o ? o->icon : Icon();
}
void ExecSetIcon() {
  // The value is built completely in a local before SetObjectIcon is called, and Current() is read
  // after the operand has run, so a selection made by the operand counts.
  Icon icon;
  RunValue(icon);
  SetObjectIcon(Current(), icon);
}
void ExecPicture(Picture& out) {
  WindowObject* o = CurrentLive();
  out = o ? o->picture : Picture();
}
void ExecSetPicture() {
  // The same order as in ExecSetIcon: first run the operand, then ask which object is current.
  Picture picture;
  RunValue(picture);
  SetObjectPicture(Current(), picture);
}

// Closing: one flag for every window; the current window's permission.
uint8_t ExecCloseRequested() {
  bool requested = MainWindow.closeRequested;
  MainWindow.closeRequested = false;
  return requested;
}
void ExecSetClosable() {
  bool on = RunLogical() != 0;
  // Works on a window even while a control is current, because CurrentWindowObject supplies the
  // index. That index must be live, as the entry is used without a test.
  int32_t window = CurrentWindowObject();
  LiveObject(window)->closable = on;
  // The main window's permission is stored a second time in MainWindow; other windows have just
  // the entry and need their style pushed.
  if (window == 0) MainWindow.closable = on;
  else PushObject(window, kChangeStyle);
}

// The current window maximised or minimised.
uint8_t WindowShown(bool maximised) {
  int32_t window = CurrentWindowObject();
  const PlatformWindowState* p = PlatformObjectOf(window);
  return p && (maximised ? p->maximised : p->minimised);
}
// Shared by the set and toggle commands for both states. Without a platform object the command
// does nothing.
void ShowWindowAs(bool maximised, bool on) {
  int32_t window = CurrentWindowObject();
  PlatformWindowState* p = PlatformObjectOf(window);
  if (!p) return;
  // Just minimising the main window takes this separate call; maximising it follows the common
  // path below.
  if (window == 0 && !maximised) {
    PlatformMinimise(on);
    return;
  }
  // Both maximising and leaving the maximised state end a minimised one: on = false leaves both
  // flags false. The minimise branch below does not touch maximised, so a window can be both, and
  // restoring it from minimised keeps it maximised.
  if (maximised) p->maximised = on, p->minimised = false;
  else p->minimised = on;
  // The same change kind announces both states; which of them changed is visible just in the
  // flags, so they have to be set before this call.
  PlatformApplyObject(window, kChangeMinimise);
}
uint8_t ExecMaximised() { return WindowShown(true); }
uint8_t ExecMinimised() { return WindowShown(false); }
void ExecSetMaximised() { ShowWindowAs(true, RunLogical() != 0); }
// The toggle asks the platform state first. A window that is maximised and also minimised counts
// as maximised here, so the command clears both flags.
void ExecToggleMaximised() { ShowWindowAs(true, !WindowShown(true)); }
void ExecSetMinimised() { ShowWindowAs(false, RunLogical() != 0); }
void ExecToggleMinimised() { ShowWindowAs(false, !WindowShown(false)); }

// An empty stored name stands for the default, so setting an empty text brings Impact back.
void ExecFontName(Text& out) { out = CurrentFontName.Length() ? CurrentFontName : Text("Impact"); }
void ExecSetFontName() { SetCurrentFontName(ReadTextOperand()); }
void ExecFontFamilies(Text& out) {
  // The list is fetched on the first call and kept for the rest of the run, which spares repeated
  // enumeration. Fonts installed afterwards do not show up until the program starts again.
  static Text names = FontFamilyNames();
  out = names;
}

constexpr Operand kNumberOperand[] = {{Kind::Number}};
constexpr Operand kTextOperand[] = {{Kind::Text}};
constexpr Operand kIconOperand[] = {{Kind::Icon}};
constexpr Operand kPictureOperand[] = {{Kind::Picture}};
constexpr Operand kLogicalOperand[] = {{Kind::Logical}};

// Making an object is a number element, not a command, so that the program can store the result or
// hand it straight to the element that selects an object.
#define NEW(ID, FN, MEANING) \
  ElementRow { .id = ID, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(FN), .meaning = MEANING }
// Reading rows take no operands. KIND is both the type of the value and what separates the row
// from the setting row with the same id.
#define GET(ID, KIND, FN, MEANING) \
  ElementRow { .id = ID, .kind = KIND, .shape = Shape::Plain, .fn = AsAny(FN), .meaning = MEANING }
// Setting rows are commands with a fixed operand list. The kinds in OPERANDS must match what FN
// reads when it runs: a function calling RunNumber or ReadInt32Operand needs kNumberOperand, one
// calling ReadTextOperand needs kTextOperand.
#define SET(ID, FN, OPERANDS, MEANING)                                                                   \
  ElementRow {                                                                                           \
    .id = ID, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(FN), .operands = OPERANDS, \
    .meaning = MEANING                                                                                   \
  }
// The operand is optional here, which a positional row cannot express, so a compile handler picks
// between the two executors: SETFN with an operand, TOGGLEFN without. The row's fn names just
// SETFN.
#define SET_LOGICAL(ID, SETFN, TOGGLEFN, MEANING)                                           \
  ElementRow {                                                                              \
    .id = ID, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(SETFN),            \
    .compile = CompileLogicalSetting<SETFN, TOGGLEFN>, .meaning = MEANING                   \
  }
// Expands to two rows with the same id, the reading one and the setting one. The parentheses
// around the template names keep their inner commas from splitting the macro arguments. WHAT is
// joined to its neighbours as a string literal, so it must read well in both: "shown" gives "the
// current object is shown" and "make the current object shown or not".
#define FLAG(ID, FIELD, SETTER, WHAT)                                                             \
  GET(ID, Kind::Logical, ExecFlag<FIELD>, "the current object is " WHAT),                         \
      SET_LOGICAL(ID, (ExecSetFlag<FIELD, SETTER>), (ExecToggleFlag<FIELD, SETTER>),            \
                  "make the current object " WHAT " or not; toggle without an operand")

// Most properties appear twice under one id, a value row and a command row; the kind keeps them
// apart. kCloseRequested is the uneven pair: reading it asks whether the user wanted to close a
// window, setting it grants or refuses the permission to close.
const ElementRow kControlElements[] = {
    NEW(kNewWindow, ExecNewWindow<ObjectKind::Window>, "a new window with a system menu, modal to the current one"),
    NEW(kNewWindowNoMenu, ExecNewWindow<ObjectKind::WindowNoMenu>, "a new window without a system menu"),
    NEW(kNewButton, ExecNew<ObjectKind::PushButton>, "a new push button"),
    NEW(kNewDefaultButton, ExecNew<ObjectKind::DefaultButton>, "a new default push button (Enter presses it)"),
    NEW(kNewIconButton, ExecNew<ObjectKind::IconButton>, "a new icon button"),
    NEW(kNewCheckBox, ExecNew<ObjectKind::CheckBox>, "a new check box"),
    NEW(kNewThreeStateBox, ExecNew<ObjectKind::ThreeStateBox>, "a new three-state check box"),
    NEW(kNewRadioButton, ExecNew<ObjectKind::RadioButton>, "a new radio button of the group before it"),
    NEW(kNewRadioGroup, ExecNew<ObjectKind::RadioGroupStart>, "a new radio button that starts a group"),
    NEW(kNewEdit, ExecNew<ObjectKind::EditLine>, "a new edit line"),
    NEW(kNewMultiLineEdit, ExecNew<ObjectKind::MultiLineEdit>, "a new multi-line edit"),
    NEW(kNewGroupFrame, ExecNew<ObjectKind::GroupFrame>, "a new group frame"),
    NEW(kNewListBox, ExecNew<ObjectKind::ListBox>, "a new list box"),
    NEW(kNewComboBox, ExecNew<ObjectKind::SimpleCombo>, "a new combo box with its list always shown"),
    NEW(kNewDropDownList, ExecNew<ObjectKind::DropDownList>, "a new drop-down list"),
    NEW(kNewDropDownCombo, ExecNew<ObjectKind::DropDownCombo>, "a new drop-down combo box"),
    NEW(kNewLabel, ExecNew<ObjectKind::Label>, "a new text, left-aligned"),
    NEW(kNewLabelCentered, (ExecNew<ObjectKind::Label, TextAlign::Centre>), "a new text, centred"),
    NEW(kNewLabelRight, (ExecNew<ObjectKind::Label, TextAlign::Right>), "a new text, right-aligned"),
    NEW(kNewIconView, ExecNew<ObjectKind::IconStatic>, "a new icon shown in the window"),
    NEW(kNewPictureView, ExecNew<ObjectKind::PictureStatic>, "a new picture shown in the window"),
    NEW(kNewRichText, ExecNew<ObjectKind::RichText>, "a new rich-text field"),
    NEW(kNewRichTextNoWrap, ExecNew<ObjectKind::RichTextNoWrap>, "a new plain rich-text field without wrapping"),
    NEW(kNewProgressBar, ExecNew<ObjectKind::ProgressBar>, "a new progress bar"),
    NEW(kNewTrackBar, ExecNew<ObjectKind::TrackBar>, "a new horizontal track bar"),
    NEW(kNewVerticalTrackBar, ExecNew<ObjectKind::VerticalTrackBar>, "a new vertical track bar"),
    GET(kCurrentObject, Kind::Number, ExecCurrent, "the current window or control, -1 none"),
    SET(kCurrentObject, ExecSelect, kNumberOperand, "make window or control n current (-1 when it is none)"),
    SET(kDeleteObject, ExecDelete, kNumberOperand, "delete window or control n (a window with its controls)"),
    GET(kObjectX, Kind::Number, ExecGeometry<ObjectX>, "x of the current object in squares"),
    SET(kObjectX, ExecSetGeometry<SetObjectX>, kNumberOperand, "set x of the current object in squares"),
    GET(kObjectY, Kind::Number, ExecGeometry<ObjectY>, "y of the current object in squares, up from the bottom"),
    SET(kObjectY, ExecSetGeometry<SetObjectY>, kNumberOperand, "set y of the current object in squares"),
    GET(kObjectWidth, Kind::Number, ExecGeometry<ObjectWidth>, "width of the current object in squares"),
    SET(kObjectWidth, ExecSetGeometry<SetObjectWidth>, kNumberOperand, "set the width of the current object"),
    GET(kObjectHeight, Kind::Number, ExecGeometry<ObjectHeight>, "height of the current object in squares"),
    SET(kObjectHeight, ExecSetGeometry<SetObjectHeight>, kNumberOperand,
        "set the height of the current object, its bottom edge kept"),
    GET(kObjectClientWidth, Kind::Number, ExecGeometry<ObjectClientWidth>, "client width of the current object"),
    SET(kObjectClientWidth, ExecSetGeometry<SetObjectClientWidth>, kNumberOperand,
        "set the client width of the current object"),
    GET(kObjectClientHeight, Kind::Number, ExecGeometry<ObjectClientHeight>, "client height of the current object"),
    SET(kObjectClientHeight, ExecSetGeometry<SetObjectClientHeight>, kNumberOperand,
        "set the client height of the current object"),
    GET(kObjectText, Kind::Text, ExecText, "the text of the current object"),
    SET(kObjectText, ExecSetText, kTextOperand, "set the text of the current object"),
    FLAG(kObjectVisible, &WindowObject::visible, SetVisible, "shown"),
    GET(kMouseInObject, Kind::Logical, ExecMouseIn, "the mouse lies in object n"),
    FLAG(kObjectDisabled, &WindowObject::disabled, SetDisabled, "disabled (edits: read-only)"),
    GET(kObjectChanged, Kind::Logical, ExecChanged, "the current object changed since the last look"),
    GET(kObjectChecked, Kind::Logical, ExecChecked, "the current object is checked"),
    SET_LOGICAL(kObjectChecked, ExecSetChecked, ExecToggleChecked,
                "check the current object or not (radio buttons clear their group); toggle without an operand"),
    GET(kObjectIndeterminate, Kind::Logical, ExecFlag<&WindowObject::indeterminate>,
        "the current object is indeterminate"),
    SET_LOGICAL(kObjectIndeterminate, ExecSetIndeterminate, ExecToggleIndeterminate,
                "make the current object indeterminate or not; toggle without an operand"),
    FLAG(kObjectBold, &WindowObject::bold, SetFontFlag<&WindowObject::bold>, "bold"),
    FLAG(kObjectItalic, &WindowObject::italic, SetFontFlag<&WindowObject::italic>, "italic"),
    FLAG(kObjectUnderline, &WindowObject::underline, SetFontFlag<&WindowObject::underline>, "underlined"),
    FLAG(kObjectStrikeOut, &WindowObject::strikeOut, SetFontFlag<&WindowObject::strikeOut>, "struck out"),
    FLAG(kObjectSerif, &WindowObject::serif, SetFontFlag<&WindowObject::serif>, "in a serif font"),
    FLAG(kObjectFixedPitch, &WindowObject::fixedPitch, SetFontFlag<&WindowObject::fixedPitch>,
         "in a fixed-pitch font"),
    GET(kObjectFontHeight, Kind::Number, ExecFontHeight, "the font height of the current object in pixels"),
    SET(kObjectFontHeight, ExecSetFontHeight, kNumberOperand, "set the font height in pixels (0: 16)"),
    GET(kObjectFontWidth, Kind::Number, ExecFontNumber<&WindowObject::fontWidth>, "the font width factor"),
    SET(kObjectFontWidth, ExecSetFontNumber<&WindowObject::fontWidth>, kNumberOperand,
        "set the font width factor (0: the natural width)"),
    GET(kObjectFontAngle, Kind::Number, ExecFontNumber<&WindowObject::fontAngle>, "the font angle in radians"),
    SET(kObjectFontAngle, ExecSetFontNumber<&WindowObject::fontAngle>, kNumberOperand,
        "set the font angle in radians"),
    GET(kObjectTextColour, Kind::Number, ExecColour<&WindowObject::textColour>, "the text colour of the current object"),
    SET(kObjectTextColour, ExecSetTextColour, kNumberOperand, "set the text colour of the current object"),
    GET(kObjectBackColour, Kind::Number, ExecColour<&WindowObject::backColour>,
        "the background colour of the current object"),
    SET(kObjectBackColour, ExecSetBackColour, kNumberOperand, "set the background colour of the current object"),
    GET(kObjectValue, Kind::Number, ExecValue,
        "the value: caret, caret line, selected item, or bar position 0 to 1"),
    SET(kObjectValue, ExecSetValue, kNumberOperand, "set the value of the current object"),
    GET(kFocusObject, Kind::Number, ExecFocus, "the object with the keyboard focus"),
    SET(kFocusObject, ExecSetFocus, kNumberOperand, "give control n the keyboard focus"),
    SET(kAddItem, ExecAddItem, kTextOperand, "add an item to the current list or combo box"),
    ElementRow{.id = kClearItems, .kind = Kind::Command, .shape = Shape::Plain, .fn = AsAny(ExecClearItems),
               .meaning = "remove every item of the current list or combo box"},
    GET(kControlIcon, Kind::Icon, ExecIcon, "the icon of the current window or control"),
    SET(kControlIcon, ExecSetIcon, kIconOperand, "set the icon of the current window, icon button or icon"),
    GET(kControlPicture, Kind::Picture, ExecPicture, "the picture of the current window or control"),
    SET(kControlPicture, ExecSetPicture, kPictureOperand, "set the picture of the current picture view"),
    GET(kCancelObject, Kind::Number, ExecCancel, "the object Escape clicks, -1 none"),
    SET(kCancelObject, ExecSetCancel, kNumberOperand, "the object Escape clicks (-1 none)"),
    FLAG(kObjectBorder, &WindowObject::hasBorder, SetStyleFlag<&WindowObject::hasBorder>, "with a border"),
    FLAG(kObjectCaption, &WindowObject::hasCaption, SetStyleFlag<&WindowObject::hasCaption>, "with a caption"),
    FLAG(kObjectSizable, &WindowObject::sizable, SetStyleFlag<&WindowObject::sizable>, "sizable by the user"),
    FLAG(kWindowTopMost, &WindowObject::topMost, SetTopMost, "always on top"),
    GET(kCloseRequested, Kind::Logical, ExecCloseRequested, "the user asked to close a window since the last look"),
    SET(kCloseRequested, ExecSetClosable, kLogicalOperand,
        "whether the user may close the current window"),
    GET(kWindowMaximized, Kind::Logical, ExecMaximised, "the current window is maximised"),
    SET_LOGICAL(kWindowMaximized, ExecSetMaximised, ExecToggleMaximised,
                "maximise the current window or restore it; toggle without an operand"),
    GET(kWindowMinimized, Kind::Logical, ExecMinimised, "the current window is minimised"),
    SET_LOGICAL(kWindowMinimized, ExecSetMinimised, ExecToggleMinimised,
                "minimise the current window or restore it; toggle without an operand"),
    GET(kFontName, Kind::Text, ExecFontName, "the font of serif + fixed-pitch objects"),
    SET(kFontName, ExecSetFontName, kTextOperand, "set the font of serif + fixed-pitch objects"),
    GET(kFontFamilies, Kind::Text, ExecFontFamilies, "the font families, each followed by CR LF"),
};

}  // namespace

// The table covers the functions named as fn. The toggles appear in it just as template arguments
// of CompileLogicalSetting, so each is named by hand below. A new FLAG or SET_LOGICAL row needs
// its own line here.
void RegisterWindowControlElements() {
  RegisterElements(kControlElements);
  // The template arguments must repeat those of the FLAG row exactly: a different setter would
  // give another function with another address, and the name would be attached to one that the
  // table does not use.
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::visible, SetVisible>), "toggle object visible");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::disabled, SetDisabled>), "toggle object disabled");
  // Checked and indeterminate have toggles of their own instead of ExecToggleFlag instances,
  // because they go through SetChecked and SetIndeterminate.
  NameExecutor(AsAny(ExecToggleChecked), "toggle object checked");
  NameExecutor(AsAny(ExecToggleIndeterminate), "toggle object indeterminate");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::bold, SetFontFlag<&WindowObject::bold>>), "toggle object bold");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::italic, SetFontFlag<&WindowObject::italic>>),
               "toggle object italic");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::underline, SetFontFlag<&WindowObject::underline>>),
               "toggle object underline");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::strikeOut, SetFontFlag<&WindowObject::strikeOut>>),
               "toggle object strike out");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::serif, SetFontFlag<&WindowObject::serif>>),
               "toggle object serif");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::fixedPitch, SetFontFlag<&WindowObject::fixedPitch>>),
               "toggle object fixed pitch");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::hasBorder, SetStyleFlag<&WindowObject::hasBorder>>),
               "toggle object border");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::hasCaption, SetStyleFlag<&WindowObject::hasCaption>>),
               "toggle object caption");
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::sizable, SetStyleFlag<&WindowObject::sizable>>),
               "toggle object sizable");
  // Uses SetTopMost, not SetStyleFlag like the style flags above, matching the row in the table.
  NameExecutor(AsAny(ExecToggleFlag<&WindowObject::topMost, SetTopMost>), "toggle window top most");
  NameExecutor(AsAny(ExecToggleMaximised), "toggle window maximized");
  NameExecutor(AsAny(ExecToggleMinimised), "toggle window minimized");
}

}  // namespace tobik
