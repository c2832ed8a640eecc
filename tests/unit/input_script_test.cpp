// Input scripts: every verb into its typed event, action or answer, and
// the mistakes each names; what the control rules make of actions.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/backend.h"
#include "platform/input_script.h"
#include "test_support.h"

namespace tobik {
namespace {

// One line per scripted record: "TICK what fields".
std::string Describe(const std::vector<ScriptedEvent>& events) {
  // Kinds are written as their enum numbers, so reordering one of those enums changes the expected
  // texts even when the parser still works.
  std::ostringstream out;
  for (const ScriptedEvent& s : events) {
    out << s.tick << ' ';
    const PlatformEvent& e = s.event;
    switch (s.type) {
      case ScriptedEvent::Type::Quit: out << "quit"; break;
      case ScriptedEvent::Type::Action:
        // The text comes from s.text, the string held by the record, and not from the text field
        // of the action.
        out << "act " << int(s.action.kind) << " obj " << s.action.object << " item " << s.action.item << " value "
            << s.action.value << " text '" << s.text << "'";
        break;
      case ScriptedEvent::Type::Answer:
        // An answer without a text and one with an empty text must stay apart, so the first prints
        // none and the second a pair of quotes.
        out << "answer " << int(s.answer.kind) << " button " << int(s.answer.button) << " text "
            << (s.answer.hasText ? "'" + s.answer.text + "'" : "none") << " case " << s.answer.matchCase << " word "
            << s.answer.wholeWord;
        break;
      case ScriptedEvent::Type::Event:
        switch (e.kind) {
          case EventKind::KeyDown: out << "down " << e.key.code << " repeat " << e.key.repeat; break;
          case EventKind::KeyUp: out << "up " << e.key.code << " shift " << e.key.shiftHeld; break;
          case EventKind::Character: out << "char " << e.character; break;
          case EventKind::MouseMove:
            out << (e.point.fieldPixels ? "field " : "move ") << e.point.x << ',' << e.point.y;
            break;
          case EventKind::MouseDown: out << "mdown " << e.button; break;
          case EventKind::MouseUp: out << "mup " << e.button; break;
          case EventKind::MouseDouble: out << "mdouble " << e.button; break;
          case EventKind::MouseWheel: out << "wheel " << e.notches; break;
          case EventKind::Focus: out << "focus " << e.on; break;
          case EventKind::Close: out << "close " << e.object; break;
          // These kinds share one form, and the first number tells them apart: in the cases below,
          // 13 is connect, 14 axis, 15 button and 16 pov.
          case EventKind::JoyConnect:
          case EventKind::JoyAxis:
          case EventKind::JoyButton:
          case EventKind::JoyPov:
            out << "joy " << int(e.kind) << ' ' << e.joy.joystick << ' ' << e.joy.index << ' ' << e.joy.value;
            break;
          // A kind without its own case still leaves a line, so an unexpected event breaks the
          // comparison instead of vanishing.
          default: out << "event " << int(e.kind); break;
        }
    }
    out << '\n';
  }
  return out.str();
}

// One verb may make several records, all with the tick of their line: a press gives down and up,
// typing gives down, character and up for each character, and a double click is followed by its
// release.
TEST(InputScript, VerbsBecomeTypedRecords) {
  struct Case {
    // The parser carries shift from line to line. After "key down LSHIFT" the release of Q reports
    // shift 1; the release of LSHIFT itself reports 0, and so does the next Q. Key names work in
    // capitals and small letters.
    const char* script;
    // Axis values become millionths, so -0.5 gives -500000, and the axis r becomes 3, its place in
    // x y z r u v counted from 0. A pov of 90 degrees becomes 9000 and center becomes -1. Control
    // records that name no item hold -1, and those without a value hold 0.
    const char* expected;
  } cases[] = {
      {"3 key press a", "3 down 65 repeat 0\n4 up 65 shift 0\n"},
      {"1 key down LSHIFT\n2 key up Q\n2 key up lshift\n2 key up q",
       "1 down 160 repeat 0\n2 up 81 shift 1\n2 up 160 shift 0\n2 up 81 shift 0\n"},
      {"0 key repeat ENTER 2", "0 down 13 repeat 1\n0 down 13 repeat 1\n"},
      {"0 type \"a!\"", "0 down 65 repeat 0\n0 char 97\n0 up 65 shift 0\n0 down 49 repeat 0\n0 char 33\n0 up 49 shift 0\n"},
      {"5 mouse move -3 700\n5 mouse click right\n6 mouse double left\n6 mouse wheel -2\n7 mouse move field 5 9",
       "5 move -3,700\n5 mdown 1\n5 mup 1\n6 mdouble 0\n6 mup 0\n6 wheel -2\n7 field 5,9\n"},
      {"1 joy connect 2\n1 joy axis 2 r -0.5\n1 joy button 2 31 down\n1 joy pov 2 center\n1 joy pov 2 90",
       "1 joy 13 2 0 1\n1 joy 14 2 3 -500000\n1 joy 15 2 31 1\n1 joy 16 2 0 -1\n1 joy 16 2 0 9000\n"},
      {"0 focus out\n0 close\n9 quit", "0 focus 0\n0 close 0\n9 quit\n"},
      {"10 control click 2\n12 control text 3 \"Eva \\\"E\\\"\"\n13 control select 4 -1\n14 control value 5 0.25\n"
       "15 control focus 0",
       "10 act 0 obj 2 item -1 value 0 text ''\n12 act 1 obj 3 item -1 value 0 text 'Eva \"E\"'\n"
       "13 act 2 obj 4 item -1 value 0 text ''\n14 act 3 obj 5 item -1 value 0.25 text ''\n"
       "15 act 4 obj 0 item -1 value 0 text ''\n"},
      {"0 dialog ok\n0 dialog ok \"LEVEL.SAV\"\n1 dialog cancel\n1 dialog button retry\n2 dialog find \"x y\" word case",
       "0 answer 0 button 0 text none case 0 word 0\n0 answer 0 button 0 text 'LEVEL.SAV' case 0 word 0\n"
       "1 answer 1 button 0 text none case 0 word 0\n1 answer 2 button 3 text none case 0 word 0\n"
       "2 answer 3 button 0 text 'x y' case 1 word 1\n"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedEvent> events;
    std::string error;
    // Stops with the parser's own message, since comparing the records of a failed parse would
    // tell nothing more.
    ASSERT_TRUE(ParseInputScript(c.script, events, error)) << c.script << ": " << error;
    EXPECT_EQ(Describe(events), c.expected) << c.script;
  }
}

TEST(InputScript, MistakesNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* script;
    // Messages are compared whole, so a change of wording has to be made here too. Some repeat the
    // wrong word when there is one: a missing key name ends the message at the list, a bad one
    // adds "not NOPE".
    const char* error;
  } cases[] = {
      {"0 key press", "1: \"key press\" wants a key name (LEFT, A, 7, F1, ENTER, ...)"},
      {"0 key press NOPE", "1: \"key press\" wants a key name (LEFT, A, 7, F1, ENTER, ...), not NOPE"},
      {"0 key hold A", "1: \"key\" is followed by down, up, press or repeat"},
      {"0 key down A B", "1: too many words for \"key down\""},
      {"0 key repeat A 0", "1: \"key repeat\" wants a key and a count from 1 to 1000"},
      {"# c\n\n5 close\n4 close", "4: tick 4 comes after tick 5"},
      {"x close", "1: a line starts with its tick, a whole number from 0, not x"},
      {"0", "1: an event is missing after the tick"},
      {"0 jump", "1: unknown event jump (key, type, mouse, joy, focus, close, quit, control, dialog)"},
      {"0 mouse move 1", "1: \"mouse move\" wants X and Y in client pixels, or field X Y in field pixels"},
      {"0 mouse fly", "1: \"mouse\" is followed by move, down, up, click, double or wheel"},
      {"0 type \"open", "1: a text without its closing quote"},
      {"0 type \"\xff\"", "1: the text is not UTF-8"},
      {"0 focus", "1: \"focus\" is followed by in or out"},
      {"0 close now", "1: \"close\" takes nothing more"},
      {"0 joy axis 4 x 0", "1: \"joy axis\" wants a joystick 0 to 3"},
      {"0 joy axis 1 w 0", "1: \"joy axis\" wants a joystick, an axis (x y z r u v) and a value from -1 to 1"},
      {"0 control click", "1: \"control click\" wants an object number from 0"},
      {"0 control click -1", "1: \"control click\" wants an object number from 0"},
      {"0 control click 1 2", "1: too many words for \"control click\""},
      {"0 control text 3 Eva", "1: \"control text\" wants an object and a text in quotes"},
      {"0 control select 3 -2", "1: \"control select\" wants an object and an item from 0, or -1"},
      {"0 control value 3 1.5", "1: \"control value\" wants an object and a value from 0 to 1"},
      {"0 control drag 3", "1: \"control\" is followed by click, text, select, value or focus"},
      {"0 dialog ok name", "1: \"dialog ok\" takes a text in quotes or nothing"},
      {"0 dialog button maybe", "1: \"dialog button\" wants ok, cancel, abort, retry, ignore, yes or no"},
      {"0 dialog find \"a\" loud", "1: \"dialog find\" takes case and word after its text, not loud"},
      {"0 dialog cancel now", "1: \"dialog cancel\" takes nothing more"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedEvent> events;
    std::string error;
    // An EXPECT, so one wrong message doesn't keep the remaining scripts from being tried.
    EXPECT_FALSE(ParseInputScript(c.script, events, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

// Controls made straight in the platform's object table, as the runtime's
// window table would; actions then post what each control reports.
class ControlActions : public test::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // Set after the base has finished its own setup, so that nothing there can undo these flags.
    SharedWindow().created = SharedWindow().visible = true;
  }
  void TearDown() override {
    // The tests share ids from 1 up in a table that belongs to the platform and not to the
    // fixture, so the objects are removed here, before the base takes down its part.
    for (PlatformObjectId id : PlatformObjectsInOrder()) PlatformDestroyObject(id);
    ModuleTest::TearDown();
  }
  // Shows the object at once, because a hidden control ignores the user, and returns the
  // platform's own record, so that a test can set further fields directly.
  PlatformWindowState& Make(PlatformObjectId id, ObjectKind kind, PlatformObjectId owner = 0) {
    EXPECT_TRUE(PlatformCreateObject(id, kind, owner));
    PlatformWindowState& o = *PlatformObjectOf(id);
    o.visible = true;
    return o;
  }
  // What the queue holds now, one line each.
  std::string Reported() {
    std::ostringstream out;
    PlatformEvent e;
    // Reading empties the queue, so each call tells only what came since the last one. Tests also
    // call this just to drop reports they don't compare. The loop ends at the first result that
    // isn't an event.
    while (PlatformNextMessage(false, &e) == Message::Event) {
      out << int(e.kind) << ':' << e.object;
      if (e.kind == EventKind::ControlSelected) out << " item " << e.item;
      if (e.kind == EventKind::ControlScrolled) out << " position " << e.position;
      // The text is not part of the event and is asked for separately, before the next message is
      // taken.
      if (e.hasText) out << " '" << PlatformEventText() << "'";
      out << '\n';
    }
    return out.str();
  }
  // Goes to the platform directly, without the script parser. The defaults are the values the
  // parser stores when a script gives no item or value.
  void Act(UserActionKind kind, PlatformObjectId id, int32_t item = -1, double value = 0, std::string text = "") {
    PlatformUserAction a;
    a.kind = kind;
    a.object = id;
    a.item = item;
    a.value = value;
    // Points into the parameter, which lives until Act returns and so outlasts the call below. The
    // length counts bytes, not characters.
    a.text = text.data();
    a.textLength = uint32_t(text.size());
    PlatformActAsUser(a);
  }
};

// Kept as numbers because Reported writes kinds as numbers.
constexpr int kClicked = int(EventKind::ControlClicked), kFocused = int(EventKind::ControlFocused);

TEST_F(ControlActions, ButtonsBoxesAndRadioGroups) {
  Make(1, ObjectKind::CheckBox);
  Make(2, ObjectKind::ThreeStateBox);
  Make(3, ObjectKind::RadioGroupStart);
  Make(4, ObjectKind::RadioButton);
  Make(5, ObjectKind::RadioButton);
  Make(6, ObjectKind::RadioGroupStart);  // a second group
  Make(7, ObjectKind::PushButton);
  // Drops anything that making the controls may have queued, so the first comparison starts from
  // an empty queue.
  Reported();

  Act(UserActionKind::Click, 1);
  EXPECT_TRUE(PlatformObjectOf(1)->checked);
  // Focus is reported ahead of the click, and only when the control didn't already have it.
  EXPECT_EQ(Reported(), std::to_string(kFocused) + ":1\n" + std::to_string(kClicked) + ":1\n");
  Act(UserActionKind::Click, 1);
  EXPECT_FALSE(PlatformObjectOf(1)->checked);
  EXPECT_EQ(Reported(), std::to_string(kClicked) + ":1\n");  // already focused

  // Unchecked, checked, indeterminate, unchecked.
  std::string states;
  for (int i = 0; i < 3; ++i) {
    Act(UserActionKind::Click, 2);
    // Writes checked, then indeterminate, after each click. The middle state is 01, so an
    // indeterminate box doesn't count as checked.
    states += std::to_string(PlatformObjectOf(2)->checked) + std::to_string(PlatformObjectOf(2)->indeterminate) + ' ';
  }
  EXPECT_EQ(states, "10 01 00 ");

  // Set by hand, without a click, to give the second group a checked button that clicks in the
  // first must leave alone. Buttons 3 to 5 are the first group; the start at 6 ends it.
  PlatformObjectOf(6)->checked = true;
  Act(UserActionKind::Click, 4);
  Act(UserActionKind::Click, 5);
  // The last click goes to the button that starts the group, so clearing the others has to reach
  // buttons that come after the clicked one.
  Act(UserActionKind::Click, 3);
  EXPECT_TRUE(PlatformObjectOf(3)->checked);
  EXPECT_FALSE(PlatformObjectOf(4)->checked);
  EXPECT_FALSE(PlatformObjectOf(5)->checked);
  EXPECT_TRUE(PlatformObjectOf(6)->checked);  // another group
  Reported();

  // Hidden, disabled or blocked by a modal window: no user reaches it.
  PlatformObjectOf(7)->visible = false;
  // Each condition is put back before the next is tried, so every one of the three refused clicks
  // on button 7 has a single cause.
  Act(UserActionKind::Click, 7);
  PlatformObjectOf(7)->visible = true;
  PlatformObjectOf(7)->enabled = false;
  Act(UserActionKind::Click, 7);
  PlatformObjectOf(7)->enabled = true;
  SharedWindow().enabled = false;
  Act(UserActionKind::Click, 7);
  // No object 99 was made; an action on an unknown id must pass without a report.
  Act(UserActionKind::Click, 99);
  // One check is enough for the four clicks, since the queue would still hold a report from any of
  // them.
  EXPECT_EQ(Reported(), "");
  SharedWindow().enabled = true;
  // The same click works once everything is restored, which shows that the silence above came from
  // the conditions and not from the button.
  Act(UserActionKind::Click, 7);
  EXPECT_EQ(Reported(), std::to_string(kFocused) + ":7\n" + std::to_string(kClicked) + ":7\n");
  EXPECT_FALSE(PlatformObjectOf(1)->focused);
  EXPECT_TRUE(PlatformObjectOf(7)->focused);
}

TEST_F(ControlActions, TextSelectionValueAndWindows) {
  Make(1, ObjectKind::Window);
  Make(2, ObjectKind::EditLine, 1);
  PlatformWindowState& list = Make(3, ObjectKind::DropDownCombo, 1);
  // Items count from 0, so 1 is green and 2 is already past the end.
  list.items = {"red", "green"};
  Make(4, ObjectKind::VerticalTrackBar, 1).position = 100;
  Make(5, ObjectKind::Label, 1);
  Reported();

  Act(UserActionKind::Type, 2, -1, 0, "Eva \xc3\xa9");
  EXPECT_EQ(PlatformObjectOf(2)->title, "Eva \xc3\xa9");
  // The position counts characters: the text has 5, though it takes 6 bytes in UTF-8.
  EXPECT_EQ(PlatformObjectOf(2)->selectionStart, 5);
  Act(UserActionKind::Select, 3, 1);
  Act(UserActionKind::Select, 3, 1);  // no change, no report
  Act(UserActionKind::Select, 3, 2);  // no such item
  // The title takes the text of the chosen item, and the refused item 2 leaves it as it was.
  EXPECT_EQ(PlatformObjectOf(3)->title, "green");
  Act(UserActionKind::Drag, 4, -1, 0.25);
  // The fraction runs against the position on this vertical bar: a quarter of 100 is taken off the
  // top, which leaves 75.
  EXPECT_EQ(PlatformObjectOf(4)->position, 75);
  Act(UserActionKind::Type, 5, -1, 0, "no");  // a label takes no typing
  Act(UserActionKind::Click, 1);              // the window's close button
  // This is the whole queue in order. Each control reports focus before its own change, the
  // repeated and the missing item add nothing, and neither does the label. Clicking the window
  // reports Close without focus; it is only a request, since the edit line the window owns is
  // still used below.
  EXPECT_EQ(Reported(), std::to_string(kFocused) + ":2\n" + std::to_string(int(EventKind::ControlEdited)) +
                            ":2 'Eva \xc3\xa9'\n" + std::to_string(kFocused) + ":3\n" +
                            std::to_string(int(EventKind::ControlSelected)) + ":3 item 1 'green'\n" +
                            std::to_string(kFocused) + ":4\n" + std::to_string(int(EventKind::ControlScrolled)) +
                            ":4 position 75\n" + std::to_string(int(EventKind::Close)) + ":1\n");
  // Set only now, so that there is an earlier text for the refused typing to leave in place.
  PlatformObjectOf(2)->readOnly = true;
  Act(UserActionKind::Type, 2, -1, 0, "x");
  EXPECT_EQ(PlatformObjectOf(2)->title, "Eva \xc3\xa9");
}

}  // namespace
}  // namespace tobik
