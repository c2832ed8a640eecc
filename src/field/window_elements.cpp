// The main window's elements: status line, caption, full screen and the
// display modes, the foreground, and closing.
#include "engine/compiler.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"
#include "engine/text.h"
#include "field/main_window.h"
#include "platform/window.h"

namespace tobik {

namespace {

void ExecSetStatus() { SetStatusText(ReadTextOperand()); }
// Answers from the stored text, so a program reads back what was last set even before a refresh
// has shown it.
void ExecStatus(Text& out) { out = MainWindow.statusText; }
void ExecSetCaption() { SetCaption(ReadTextOperand()); }
void ExecCaption(Text& out) { out = MainWindow.caption; }

// Switching off while windowed does nothing, but switching on calls EnterFullScreen even when full
// screen is already active.
void SetFullScreen(bool on) {
  if (on) EnterFullScreen();
  else if (InFullScreen()) LeaveFullScreen();
}
void ExecSetFullScreen() { SetFullScreen(RunLogical() != 0); }
// Passes on the opposite of the current state: windowed gives true and enters, full screen gives
// false and leaves.
void ExecToggleFullScreen() { SetFullScreen(!InFullScreen()); }
uint8_t ExecFullScreen() { return InFullScreen(); }

// The request is stored before EnterFullScreen runs, so it is in place when the switch happens.
// Full screen is entered whatever the parse returned, and also when it is already active.
void ExecRequestMode() {
  Text t = ReadTextOperand();
  MainWindow.requested = ParseModeRequest(std::string(t.View()));
  EnterFullScreen();
}

// Builds the list anew on each read and keeps it in MainWindow. In full screen the sizes come from
// the platform's current metrics, otherwise from the screen size held in MainWindow.
void ExecModeList(Text& out) {
  MainWindowState& m = MainWindow;
  m.modes = BuildModeList(OfferedModes(InFullScreen() ? PlatformScreenMetrics().width : m.screenWidth,
                                       InFullScreen() ? PlatformScreenMetrics().height : m.screenHeight));
  m.modesBuilt = true;
  // Outside full screen a null pointer is passed, as no listed mode is in use then.
  out = Text(ModeListText(m.modes, InFullScreen() ? &m.modeInUse : nullptr));
}

// The operand is run before the early return, so its evaluation happens even when the setting
// stays the same.
void ExecForeground() {
  bool front = RunLogical() != 0;
  // Repeating the last setting makes no platform call: after "on", a second "on" ends here, even
  // if the window has been minimised since.
  if (MainWindow.foregroundSet == int32_t(front)) return;
  MainWindow.foregroundSet = front;
  if (front && PlatformWindowNow().minimised) PlatformMinimise(false);
  PlatformSetForeground(front);
}

// A setting of the field's place beside the window controls that changes
// nothing here; it is kept so that programs can read it back.
bool fieldBesideControls = false;
void ExecSetFieldBesideControls() { fieldBesideControls = RunLogical() != 0; }
// Reads false until a program sets it.
uint8_t ExecFieldBesideControls() { return fieldBesideControls; }

constexpr Operand kTextOperand[] = {{Kind::Text}};
constexpr Operand kLogicalOperand[] = {{Kind::Logical}};

// An id can stand here twice, as a command that sets and as a value that reads, told apart by
// kind. The full-screen command has a compile function of its own, which is given both executors:
// one for an operand, one for none.
const ElementRow kWindowElements[] = {
    {.id = kStatusLine, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetStatus),
     .operands = kTextOperand, .meaning = "set the status line, shown at the next refresh"},
    {.id = kStatusLine, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecStatus),
     .meaning = "the status line"},
    {.id = kCaption, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecSetCaption),
     .operands = kTextOperand, .meaning = "set the window caption, shown at the next refresh"},
    {.id = kCaption, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecCaption),
     .meaning = "the window caption"},
    {.id = kFullScreen, .kind = Kind::Command, .shape = Shape::Custom, .fn = AsAny(ExecSetFullScreen),
     .compile = CompileLogicalSetting<ExecSetFullScreen, ExecToggleFullScreen>,
     .meaning = "full screen on or off; toggle it without an operand"},
    {.id = kFullScreen, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecFullScreen),
     .meaning = "the window is in full-screen mode"},
    {.id = kDisplayMode, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecRequestMode),
     .operands = kTextOperand, .meaning = "full screen in the display mode WIDTH*HEIGHT/BITS"},
    {.id = kDisplayMode, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(ExecModeList),
     .meaning = "the display modes, one a line, \"<\" after the one in use"},
    {.id = kForeground, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(ExecForeground),
     .operands = kLogicalOperand, .meaning = "bring the window to the front, or give the front back"},
    {.id = kFieldBesideControls, .kind = Kind::Command, .shape = Shape::Positional,
     .fn = AsAny(ExecSetFieldBesideControls), .operands = kLogicalOperand,
     .meaning = "a layout setting of the field beside the window controls"},
    {.id = kFieldBesideControls, .kind = Kind::Logical, .shape = Shape::Plain, .fn = AsAny(ExecFieldBesideControls),
     .meaning = "the layout setting of the field beside the window controls"},
};

}  // namespace

// The toggle executor is no row's fn, only an argument of the full-screen row's compile function,
// so it gets its name separately.
void RegisterWindowElements() {
  RegisterElements(kWindowElements);
  NameExecutor(AsAny(ExecToggleFullScreen), "toggle full screen");
}

}  // namespace tobik
