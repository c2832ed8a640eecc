// The runtime as fuzz targets that run programs start it: headless in
// virtual time, a fixed random seed, files made in a scratch folder, input
// empty and output discarded, and a budget of processor time a run (then
// the end bit of StopFlags is set, as the quit message would, so calls and
// loops unwind as usual).
#pragma once
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/constant_tables.h"
#include "base/languages.h"
#include "engine/exec_item.h"
#include "engine/main_loop.h"
#include "host/startup.h"
#include "platform/platform.h"

namespace tobik::fuzz {

inline StartOptions options;
inline int startupRow = 0;

inline void OnBudgetSpent(int) { StopFlags |= kStopEnd; }

inline void SetBudget(long seconds) {
  itimerval t = {};
  t.it_value.tv_sec = seconds;
  setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

// `folder` is a mkdtemp template; false when the scratch folder cannot be made.
inline bool StartFuzzRuntime(char* folder) {
  if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout)) return false;
  // Names without a drive are the current folder's.
  if (!mkdtemp(folder) || chdir(folder) != 0) return false;
  options.platform.backend = BackendChoice::Headless;
  options.platform.virtualTime = true;
  options.randomSeedGiven = true;
  options.randomSeed = 1;
  options.programDirectory = folder;
  options.words = {"fuzz.tob"};
  // The fuzzer's own time-out and stop run on signals the platform takes.
  const int kFuzzerSignals[] = {SIGALRM, SIGINT, SIGTERM};
  struct sigaction fuzzer[3];
  for (int k = 0; k < 3; ++k) sigaction(kFuzzerSignals[k], nullptr, &fuzzer[k]);
  StartRuntime(options);
  for (int k = 0; k < 3; ++k) sigaction(kFuzzerSignals[k], &fuzzer[k], nullptr);
  startupRow = Language.startupRow;
  struct sigaction sa = {};
  sa.sa_handler = OnBudgetSpent;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGVTALRM, &sa, nullptr);
  return true;
}

// Runs the program in ProgramBytes for at most `ticks` ticks and a second
// of processor time.
inline void RunFuzzProgram(int64_t ticks) {
  SelectLanguage(startupRow);
  RandomSeed = 1;
  std::string error;
  if (!PrepareProgram(error)) return;
  // A quit left from the last run is not this one's.
  while (PlatformNextMessage(false) != Message::None) {
  }
  options.maxTicks = TickCount + ticks;
  SetBudget(1);
  RunPreparedProgram(options);
  SetBudget(0);
}

}  // namespace tobik::fuzz
