/*
 * Calls the registration function of each group of system elements in turn, and on a reset puts
 * the shared file state back to its defaults.
 */
#include "system/system_module.h"

#include "base/exit.h"
#include "engine/main_loop.h"
#include "system/files.h"
#include "system/run_program.h"

namespace tobik {

void RegisterFileElements();
void RegisterDirectoryElements();
void RegisterAttributeElements();
void RegisterDiskElements();
void RegisterTimeElements();
void RegisterProgramElements();

void RegisterSystemModule() {
  RegisterFileElements();
  RegisterDirectoryElements();
  RegisterAttributeElements();
  RegisterDiskElements();
  RegisterTimeElements();
  RegisterProgramElements();
}

void ResetSystemModule() {
  // Closing comes first, while Files still holds its old state.
  CloseFiles();
  Files = FileState();
}

}  // namespace tobik
