#include "system/system_module.h"

#include "base/exit.h"
#include "engine/main_loop.h"
#include "system/files.h"

namespace tobik {

void RegisterFileElements();

void RegisterSystemModule() {
  RegisterFileElements();
  AddTickStep(FilesTick);
  AddExitStep(CloseFilesAtExit);
}

void ShutDownSystemModule() { CloseFiles(); }

}  // namespace tobik
