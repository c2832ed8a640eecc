// Process start-up as steps: the runtime itself, then a program, then its
// run. `tobik run`, a packed copy, the tests and the run fuzzer use them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "field/screenshots.h"
#include "platform/platform.h"

namespace tobik {

// Finds the program file's bytes; false with a one-line reason.
using ProgramLocator = bool (*)(const std::string& source, std::vector<uint8_t>& bytes, std::string& error);

struct StartOptions {
  PlatformOptions platform;
  bool languageGiven = false;  // --language, else TOBIK_LANGUAGE
  std::string language;
  std::string programSource;   // what the locator is given
  ProgramLocator locate = nullptr;
  std::vector<std::string> words;  // the program's command line, word 0 its path
  std::string exePath;
  int64_t maxTicks = 0;  // post the quit message after this many ticks
  std::string programDirectory;  // every drive letter without its own folder
  std::vector<std::pair<char, std::string>> drives;  // --drive C=DIR
  bool randomSeedGiven = false;  // else the seed comes from the local time
  uint32_t randomSeed = 0;
  bool fusion = true;  // fused executors (superinstructions)
  std::vector<ScreenshotRequest> screenshots;  // --screenshot, --screenshot-at
  // After the program is compiled, before it runs (the checks of a program
  // text report here).
  void (*afterPrepare)() = nullptr;
};

// The program file, owned for the whole run: values made from its records
// point into it.
extern std::vector<uint8_t> ProgramBytes;

// Everything before a program: system facts, language, platform, memory,
// random seed, constant tables, the command line, every element module.
// Ends the process on failure (252, 253).
void StartRuntime(const StartOptions& options);
// For benchmarks and tests that run programs in their own process: the
// runtime as a headless run in virtual time has it, started on the first
// call only.
void StartHeadlessRuntimeOnce();
// Opens ProgramBytes, loads and compiles them; false with the reason.
bool PrepareProgram(std::string& error);
// Opens the main window and runs the prepared program until it ends, with
// its services around it.
void RunPreparedProgram(const StartOptions& options);
// All of it, then the exit with the program's exit code.
[[noreturn]] void StartUp(const StartOptions& options);

// The value of the language setting: decimal, or hexadecimal with 0x.
// False for anything else.
bool ParseLanguageSetting(const std::string& value, uint32_t& id);

}  // namespace tobik
