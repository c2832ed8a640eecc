// Fuzz target: any bytes as a program file, run. Whatever a program does,
// running it must never crash or touch memory outside the runtime's
// buffers. Runs are headless in virtual time, end after 20 ticks, and get
// at most a second of processor time (then the end bit of StopFlags is
// set, as the quit message would, so calls and loops unwind as usual).
// Files are made in a scratch folder; input is empty, output discarded.
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/constant_tables.h"
#include "base/languages.h"
#include "engine/exec_item.h"
#include "engine/main_loop.h"
#include "host/startup.h"
#include "platform/platform.h"

namespace {

int startupRow = 0;

void OnBudgetSpent(int) { tobik::StopFlags |= tobik::kStopEnd; }

void SetBudget(long seconds) {
  itimerval t = {};
  t.it_value.tv_sec = seconds;
  setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

}  // namespace

tobik::StartOptions options;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace tobik;
  if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout)) return 1;
  static char folder[] = "/tmp/tobik_fuzz_run_XXXXXX";
  // Names without a drive are the current folder's.
  if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  SelectLanguage(startupRow);
  RandomSeed = 1;
  ProgramBytes.assign(data, data + size);
  std::string error;
  if (!PrepareProgram(error)) return 0;
  // A quit left from the last run is not this one's.
  while (PlatformNextMessage(false) != Message::None) {
  }
  options.maxTicks = TickCount + 20;
  SetBudget(1);
  RunPreparedProgram(options);
  SetBudget(0);
  return 0;
}
