// Every module's element rows, registered once.
#include "engine/element_registry.h"
#include "engine/variables.h"
#include "ui/console.h"

namespace tobik {

// These are declared here by hand, so each definition must match in name and namespace or the link
// fails.
void RegisterCoreElements();
void RegisterTextElements();
void RegisterLanguageElements();
void RegisterNumberElements();
void RegisterLogicElements();
void RegisterControlElements();
void RegisterFileElements();

void RegisterAllElements() {
  static bool done = false;
  if (done) return;
  // Set before the calls, so that a nested call during registration returns at once instead of
  // starting over.
  done = true;
  RegisterCoreElements();
  RegisterTextElements();
  RegisterVariables();
  RegisterLanguageElements();
  RegisterNumberElements();
  RegisterLogicElements();
  RegisterControlElements();
  RegisterFileElements();
  RegisterConsoleElements();
}

}  // namespace tobik
