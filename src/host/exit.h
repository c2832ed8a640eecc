// The one way the process ends.
#pragma once
#include <cstdint>
#include <string>

namespace tobik {

constexpr int kExitBadProgram = 251;
constexpr int kExitNoWindow = 252;
constexpr int kExitNoMemory = 253;

extern uint32_t ExitCode;

[[noreturn]] void Exit(uint32_t code);
// Shows the current language's out-of-memory message and exits with 253.
[[noreturn]] void OutOfMemory();
// One line on standard error, then exit 251.
[[noreturn]] void ExitBadProgram(const std::string& what);

}  // namespace tobik
