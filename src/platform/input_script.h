// Input scripts: keyboard, mouse, joystick and window events at given
// ticks, read from a file and fed to the event queue as if the system had
// sent them (tests and recordings use them, in every backend).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/window.h"

namespace tobik {

// The answers a script gives the dialogs the program opens.
enum class DialogAnswerKind : uint8_t { Ok, Cancel, Button, Find };
enum class DialogButton : uint8_t { Ok, Cancel, Abort, Retry, Ignore, Yes, No };
struct DialogAnswer {
  DialogAnswerKind kind = DialogAnswerKind::Cancel;
  bool hasText = false;
  std::string text;  // UTF-8: typed into the dialog, or the text to find
  DialogButton button = DialogButton::Ok;
  bool matchCase = false, wholeWord = false;  // Find
};

struct ScriptedEvent {
  enum class Type : uint8_t {
    Event,   // posted as the system would
    Quit,    // the quit message
    Action,  // done to a control as the user would
    Answer,  // kept for the next dialog
  };
  int64_t tick = 0;
  Type type = Type::Event;
  PlatformEvent event;
  PlatformUserAction action;  // its text is `text`
  std::string text;
  DialogAnswer answer;
};

// The events of a script's text; false with "LINE: what is wrong".
bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error);
// Reads and parses the file; false with "FILE:LINE: what is wrong".
bool LoadInputScript(const std::string& path, std::string& error);

// Queues the events of the tick that begins (0 when the timer starts).
void QueueScriptedEvents(int64_t tick);

// The oldest answer given by now, for the dialog the program opens; false
// when none waits (a headless dialog is then cancelled).
bool TakeDialogAnswer(DialogAnswer& answer);

// A key name of the scripts (a virtual-key name without "VK_", one of its
// usual aliases, a letter, a digit, or a number, in any case) as its key
// code; -1 when it is none.
int32_t KeyCodeOfName(const std::string& name);

}  // namespace tobik
