// The one place that knows every module: the module table, and the tables
// of what the services do in each tick, on each event, at each refresh,
// when a program ends and at every exit, each in the order it runs.
#pragma once
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "base/module_option.h"

namespace tobik {

struct Module {
  const char* name;
  // Elements, value kinds and section loaders; once per process.
  void (*Register)();
  // Back to the state Register left, with nothing of a program or a run
  // (between tests that run programs in one process).
  void (*Reset)();
  std::span<const ModuleOption> options = {};
};

std::span<const Module> Modules();
// Registers every module and installs the run's tables; safe to call more
// than once.
void RegisterAllModules();
void ResetAllModules();
// After the program: the services stop in their order, with the window and
// the timer at their places.
void ShutDownModules();
// The option of some module with this name, or null.
const ModuleOption* FindModuleOption(std::string_view name);
// The modules' options of `tobik run`, one line each, for the usage.
void PrintModuleOptions(std::FILE* to);

}  // namespace tobik
