#include "host/modules.h"

#include "audio/audio_module.h"
#include "engine/engine_module.h"
#include "field/field_module.h"
#include "graphics/graphics_module.h"
#include "platform/platform.h"
#include "system/system_module.h"
#include "ui/ui_module.h"

namespace tobik {

void RegisterAllModules() {
  static bool done = false;
  if (done) return;
  done = true;
  // In the order of the services' steps in a tick.
  RegisterEngineModule();
  RegisterAudioModule();
  RegisterSystemModule();
  RegisterGraphicsModule();
  RegisterFieldModule();
  RegisterUiModule();
}

void ShutDownModules() {
  // Files, sound, music, network, sockets, display mode, 3D drivers,
  // console, window, mixer, timer, brushes, serial ports, fonts: each
  // module's part takes its place here as it arrives.
  ShutDownSystemModule();
  ShutDownAudioModule();
  ShutDownFieldModule();
  ShutDownUiModule();
  PlatformDestroyMainWindow();
  PlatformStopTimer();
}

}  // namespace tobik
