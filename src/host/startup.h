// Process start-up: everything before the program runs, in a fixed order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text.h"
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
};


// The parts of the program file that the runtime reads, owned for the run.
extern std::vector<uint8_t> ProgramBytes;

[[noreturn]] void StartUp(const StartOptions& options);

// The value of the language setting: decimal, or hexadecimal with 0x.
// False for anything else.
bool ParseLanguageSetting(const std::string& value, uint32_t& id);
// Opens, loads and compiles program bytes; false with the reason.
bool PrepareProgram(std::string& error);
// Runs the compiled program from its entry until it returns.
void StartProgram();

}  // namespace tobik
