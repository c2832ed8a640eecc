#include "host/modules.h"

#include <cstdio>
#include <cstdlib>

#include "audio/audio_module.h"
#include "audio/sound_output.h"
#include "base/exit.h"
#include "engine/engine_module.h"
#include "engine/main_loop.h"
#include "field/field_module.h"
#include "field/field_state.h"
#include "field/input.h"
#include "field/main_window.h"
#include "field/screenshots.h"
#include "field/sprites.h"
#include "graphics/graphics_module.h"
#include "host/network_options.h"
#include "net/network_module.h"
#include "platform/audio_device.h"
#include "platform/platform.h"
#include "system/files.h"
#include "system/run_program.h"
#include "system/system_module.h"
#include "ui/console.h"
#include "ui/ui_module.h"

namespace tobik {

namespace {

// A new module is one row here (and its rows in the step tables below).
const Module kModules[] = {
    {.name = "engine", .Register = RegisterEngineModule, .Reset = ResetEngineModule},
    {.name = "audio", .Register = RegisterAudioModule, .Reset = ResetAudioModule},
    {.name = "system", .Register = RegisterSystemModule, .Reset = ResetSystemModule},
    {.name = "graphics", .Register = RegisterGraphicsModule, .Reset = ResetGraphicsModule},
    {.name = "field", .Register = RegisterFieldModule, .Reset = ResetFieldModule},
    {.name = "ui", .Register = RegisterUiModule, .Reset = ResetUiModule},
    {.name = "network", .Register = RegisterNetworkModule, .Reset = ResetNetworkModule, .options = kNetworkOptions},
};

// A tick, in order: joystick timers, sound output (then music and CD),
// closing of idle files, device-query limits, network polling; then, unless
// the program is paused, sprites. The display refresh countdown follows in
// Tick itself. The screenshots due at the end of the last tick come first.
const TickStep kTickSteps[] = {
    {"screenshots", TakeDueScreenshots},
    {"joysticks", InputTick},
    {"sound", SoundTick},
    {"files", FilesTick},
    {"ended programs", CollectEndedPrograms},
    {"network", NetworkTick},
    {"sprites", SpriteTick, false},
};

const EventHandler kEventHandlers[] = {
    {"input", FilterInput},
    {"main window", HandleWindowEvent},
};

const RefreshStep kRefreshSteps[] = {
    {"field", RedrawField},
};

// The end of a program: files, sound, music, network, sockets, display
// mode, 3D drivers, console, window, mixer, timer, brushes, serial ports,
// fonts, as each arrives.
struct ShutDownStep {
  const char* name;
  void (*step)();
};
const ShutDownStep kShutDownSteps[] = {
    {"files", CloseFiles},
    {"sound", StopAllSounds},
    {"network", ShutDownNetwork},
    {"screenshots", TakeFinalScreenshots},
    {"console", ResetConsole},
    {"window", PlatformDestroyMainWindow},
    {"timer", PlatformStopTimer},
};

// Every exit, the forced one too: the program's output file first, then
// the sound recording's header.
const ExitStep kExitSteps[] = {
    {"files", CloseFilesAtExit},
    {"sound recording", AudioRecordFinish},
};

bool registered = false;

}  // namespace

std::span<const Module> Modules() { return kModules; }

void RegisterAllModules() {
  if (registered) return;
  registered = true;
  for (const Module& m : kModules) m.Register();
  SetRunSteps(kTickSteps, kEventHandlers, kRefreshSteps);
  SetExitSteps(kExitSteps);
}

void ResetAllModules() {
  // The program's end first, as a real run has it, then each module's state.
  for (const Module& m : kModules) m.Reset();
}

void ShutDownModules() {
  for (const ShutDownStep& s : kShutDownSteps) s.step();
}

const ModuleOption* FindModuleOption(std::string_view name) {
  for (const Module& m : kModules)
    for (const ModuleOption& o : m.options)
      if (name == o.name) return &o;
  return nullptr;
}

void PrintModuleOptions(std::FILE* to) {
  bool any = false;
  for (const Module& m : kModules)
    for (const ModuleOption& o : m.options) {
      if (!any) std::fputs("options of tobik run for the services:\n", to);
      any = true;
      std::string head = std::string(o.name) + (o.argument ? std::string(" ") + o.argument : "");
      std::fprintf(to, "  %-24s %s\n", head.c_str(), o.help);
    }
}

}  // namespace tobik
