#include "engine/engine_module.h"

#include "engine/calls.h"
#include "engine/variables.h"

namespace tobik {

void RegisterCoreElements();
void RegisterTextElements();
void RegisterLanguageElements();
void RegisterNumberElements();
void RegisterLogicElements();
void RegisterControlElements();

void RegisterEngineModule() {
  RegisterCoreElements();
  RegisterTextElements();
  RegisterVariables();
  RegisterCalls();
  RegisterLanguageElements();
  RegisterNumberElements();
  RegisterLogicElements();
  RegisterControlElements();
}

}  // namespace tobik
