// The one way the process ends.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace tobik {

constexpr int kExitBadProgram = 251;
constexpr int kExitNoWindow = 252;
constexpr int kExitNoMemory = 253;

// A run whose output was not all written (a screenshot, the sound
// recording, standard output, the program's output file at its end) ends
// with this code when the program's own code is 0.
constexpr int kExitOutputLost = 1;

extern uint32_t ExitCode;

[[noreturn]] void Exit(uint32_t code);
// Shows the current language's out-of-memory message and exits with 253.
[[noreturn]] void OutOfMemory();
// One line on standard error, then exit 251.
[[noreturn]] void ExitBadProgram(const std::string& what);

// Steps run by every exit, the forced one included, in the table's order,
// so that services hand over what they still buffer (the program's output
// file). A step must not allocate and may use only calls that are safe in
// a signal handler. The top layer installs the table once.
struct ExitStep {
  const char* name;
  void (*step)();
};
void SetExitSteps(std::span<const ExitStep> steps);

// Services mark the stretches in which their buffers are half changed; a
// forced end that arrives inside one waits for its end, so that what the
// exit steps write is whole.
void EnterExitCritical();
void LeaveExitCritical();

// Output of the run that could not be written: one line on standard error
// ("tobik: WHAT could not be written whole"), and the exit code of a run
// that would have ended with 0 becomes kExitOutputLost. Safe in a signal
// handler and in an exit step.
void NoteLostOutput(const char* what);
// The same for a caller that said what was lost itself.
void MarkOutputLost();

// Ends the process from a signal handler with `code`: runs the exit steps
// and leaves at once, or when the open critical stretch ends.
void ForcedExit(int code);

}  // namespace tobik
