// Input scripts: keyboard, mouse, joystick and window events at given
// ticks, read from a file and fed to the event queue as if the system had
// sent them (tests and recordings use them, in every backend).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tobik {

struct ScriptedEvent {
  int64_t tick = 0;
  bool quit = false;  // the quit message instead of an event
  PlatformEvent event;
};

// The events of a script's text; false with "LINE: what is wrong".
bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error);
// Reads and parses the file; false with "FILE:LINE: what is wrong".
bool LoadInputScript(const std::string& path, std::string& error);

// Queues the events of the tick that begins (0 when the timer starts).
void QueueScriptedEvents(int64_t tick);

// A key name of the scripts (a virtual-key name without "VK_", one of its
// usual aliases, a letter, a digit, or a number, in any case) as its key
// code; -1 when it is none.
int32_t KeyCodeOfName(const std::string& name);

}  // namespace tobik
