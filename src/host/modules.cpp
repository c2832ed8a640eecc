#include "host/modules.h"

#include <cstdio>
#include <cstdlib>

#include "audio/audio_module.h"
#include "audio/cd_audio.h"
#include "audio/cd_device.h"
#include "audio/music_player.h"
#include "audio/output_stream.h"
#include "audio/sound_output.h"
#include "base/exit.h"
#include "d3/d3_module.h"
#include "engine/engine_module.h"
#include "engine/main_loop.h"
#include "field/field_module.h"
#include "field/field_state.h"
#include "field/input.h"
#include "field/main_window.h"
#include "field/screenshots.h"
#include "field/sprites.h"
#include "field/status_log.h"
#include "graphics/graphics_module.h"
#include "net/network_module.h"
#include "net/ports_module.h"
#include "net/serial_ports.h"
#include "platform/audio_device.h"
#include "platform/platform.h"
#include "system/files.h"
#include "system/run_program.h"
#include "system/system_module.h"
#include "ui/console.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/print_log.h"
#include "ui/ui_module.h"

namespace tobik {

namespace {

// The recording (--audio-out) at every exit: a failed write is output lost.
void FinishSoundRecording() {
  if (!AudioRecordFinish()) NoteLostOutput("the sound recording (--audio-out)");
}

// The program's end: no program is left to see the file error flag, so
// output it still buffered and cannot write is the run's lost output.
void CloseFilesAtEnd() {
  if (!CloseFiles()) NoteLostOutput("the program's output file");
}

// A new module is one row here (and its rows in the step tables below).
const Module kModules[] = {
    {.name = "engine", .Register = RegisterEngineModule, .Reset = ResetEngineModule},
    {.name = "audio", .Register = RegisterAudioModule, .Reset = ResetAudioModule, .options = kAudioOptions},
    {.name = "system", .Register = RegisterSystemModule, .Reset = ResetSystemModule},
    {.name = "graphics", .Register = RegisterGraphicsModule, .Reset = ResetGraphicsModule},
    {.name = "field", .Register = RegisterFieldModule, .Reset = ResetFieldModule, .options = kFieldOptions},
    {.name = "ui", .Register = RegisterUiModule, .Reset = ResetUiModule, .options = kUiOptions},
    {.name = "ports", .Register = RegisterPortsModule, .Reset = ResetPortsModule, .options = kPortsOptions},
    {.name = "network", .Register = RegisterNetworkModule, .Reset = ResetNetworkModule, .options = kNetworkOptions},
    {.name = "3d", .Register = RegisterD3Module, .Reset = ResetD3Module, .options = kD3Options},
};

// A tick, in order: joystick timers, sound output (then music and CD),
// closing of idle files, device-query limits, network polling; then, unless
// the program is paused, sprites. The display refresh countdown follows in
// Tick itself. The screenshots due at the end of the last tick come first.
const TickStep kTickSteps[] = {
    {"screenshots", TakeDueScreenshots},
    {"joysticks", InputTick},
    {"sound", SoundTick},
    {"music and CD", AudioSourcesTick},
    {"music", MusicTick},
    {"CD", CdTick},
    {"files", FilesTick},
    {"ended programs", CollectEndedPrograms},
    {"network", NetworkTick},
    {"sprites", SpriteTick, false},
};

const EventHandler kEventHandlers[] = {
    {"controls", HandleControlEvent},
    {"input", FilterInput},
    {"main window", HandleWindowEvent},
    {"3D view", Handle3DWindowEvent},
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
    {"files", CloseFilesAtEnd},
    {"sound", StopAllSounds},
    {"music", ShutDownMusic},
    {"CD", ShutDownCd},
    {"network", ShutDownNetwork},
    {"screenshots", TakeFinalScreenshots},
    {"3D drivers", ShutDown3D},
    {"console", ResetConsole},
    {"window", PlatformDestroyMainWindow},
    {"timer", PlatformStopTimer},
    {"serial ports", ClosePorts},
};

// Every exit, the forced one too: the program's output file first, then
// the sound recording's header, then the serial ports' exclusive modes.
const ExitStep kExitSteps[] = {
    {"files", CloseFilesAtExit},
    {"sound recording", FinishSoundRecording},
    {"status lines", FinishStatusLog},
    {"printed text", FinishPrintLog},
    {"dialog log", FinishDialogLog},
    {"scene", FinishSceneDump},
    {"serial ports", ReleasePortsAtExit},
};

// The sources of the output stream after the wave mixer, in the order
// they are mixed: music, then CD audio, one row each as they arrive.
const AudioSource kAudioSources[] = {
    {"music", MusicSounding, RenderMusic},
    {"CD", CdSounding, RenderCd},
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
  SetAudioSources(kAudioSources);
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
