#include "base/exit.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/codepage.h"
#include "base/languages.h"
#include "base/memory.h"
#include "platform/platform.h"

namespace tobik {

uint32_t ExitCode = 0;

namespace {

std::span<const ExitStep> exitSteps;

volatile sig_atomic_t criticalDepth = 0;
volatile sig_atomic_t pendingCode = -1;

void RunExitSteps() {
  for (const ExitStep& s : exitSteps) s.step();
}

}  // namespace

void SetExitSteps(std::span<const ExitStep> steps) { exitSteps = steps; }

void EnterExitCritical() {
  criticalDepth = criticalDepth + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void LeaveExitCritical() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  criticalDepth = criticalDepth - 1;
  if (criticalDepth == 0 && pendingCode >= 0) ForcedExit(pendingCode);
}

void ForcedExit(int code) {
  if (criticalDepth > 0) {
    pendingCode = code;
    return;
  }
  RunExitSteps();
  _exit(code);
}

void Exit(uint32_t code) {
  RunExitSteps();
  std::fflush(stdout);
  std::fflush(stderr);
  MemTerm();
  std::_Exit(int(code));  // the system keeps the low 8 bits
}

void OutOfMemory() {
  std::string caption = ToUtf8(LanguageMessageText(kMsgOutOfMemoryCaption), Language.currentCodePage);
  std::string text = ToUtf8(LanguageMessageText(kMsgOutOfMemoryText), Language.currentCodePage);
  PlatformShowFatalMessage(caption, text);
  Exit(kExitNoMemory);
}

void ExitBadProgram(const std::string& what) {
  std::fprintf(stderr, "tobik: %s\n", what.c_str());
  Exit(kExitBadProgram);
}

}  // namespace tobik
