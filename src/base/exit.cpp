/*
 * Ends the process by an ordinary and a forced route, which share the exit steps and the
 * lost-output flag. The ordinary route also flushes the C streams. The forced one avoids them and,
 * inside a critical stretch, only records its code for the outermost LeaveExitCritical to act on.
 * Both call FinalCode last, because a step may still report lost output.
 */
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
// -1 means no forced end is waiting, since 0 is a valid code.
volatile sig_atomic_t pendingCode = -1;

volatile sig_atomic_t outputLost = 0;

void RunExitSteps() {
  for (const ExitStep& s : exitSteps) s.step();
}

// Calls write directly because stdio is not safe in a signal handler; loops because write may take
// only part.
void WriteError(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  while (n > 0) {
    ssize_t done = write(STDERR_FILENO, text, n);
    if (done <= 0) return;
    text += done;
    n -= size_t(done);
  }
}

// The program's own code, or the code of lost output in place of 0.
int FinalCode(int code) { return outputLost && (code & 0xFF) == 0 ? kExitOutputLost : code; }

}  // namespace

void SetExitSteps(std::span<const ExitStep> steps) { exitSteps = steps; }

void EnterExitCritical() {
  criticalDepth = criticalDepth + 1;
  // Stops the compiler from moving buffer changes ahead of the raised depth, where a handler would
  // see depth 0.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void LeaveExitCritical() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  criticalDepth = criticalDepth - 1;
  // Stretches nest: leaving at depth 2 gives 1, so the code keeps waiting.
  if (criticalDepth == 0 && pendingCode >= 0) ForcedExit(pendingCode);
}

void ForcedExit(int code) {
  if (criticalDepth > 0) {
    pendingCode = code;
    return;
  }
  RunExitSteps();
  _exit(FinalCode(code));
}

void NoteLostOutput(const char* what) {
  WriteError("tobik: ");
  WriteError(what);
  WriteError(" could not be written whole\n");
  outputLost = 1;
}

void MarkOutputLost() { outputLost = 1; }

void Exit(uint32_t code) {
  RunExitSteps();
  // What the program printed last; a stream that failed earlier lost some.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) NoteLostOutput("standard output");
  std::fflush(stderr);
  MemTerm();
  // After lost output 256 ends as 1, its low byte being 0, while 3 stays 3.
  std::_Exit(FinalCode(int(code)));  // the system keeps the low 8 bits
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
