/*
 * Fills the element registry with the engine's own elements, group by group, and returns the
 * engine's global run state to its starting values between programs; a reset leaves the registered
 * rows in place.
 */
#include "engine/engine_module.h"

#include "base/exit.h"
#include "engine/calls.h"
#include "engine/exec_item.h"
#include "engine/loader.h"
#include "engine/main_loop.h"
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

void ResetEngineModule() {
  UnloadProgram();
  StopFlags = 0;
  ExitCode = 0;
  TickCount = 0;
  MaxTicks = 0;
  Paused = false;
  // These two restart from their full constants, unlike the counters above, which restart from
  // zero.
  YieldCounter = kYieldRounds;
  RefreshCountdown = kRefreshTicks;
}

}  // namespace tobik
