#include "host/startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/calls.h"
#include "engine/command_line.h"
#include "engine/compiler.h"
#include "engine/element_registry.h"
#include "engine/fusion.h"
#include "host/codepage.h"
#include "host/constant_tables.h"
#include "host/exit.h"
#include "host/languages.h"
#include "host/main_loop.h"
#include "host/memory.h"
#include "program/loader.h"
#include "system/file_names.h"
#include "system/files.h"
#include "ui/console.h"

namespace tobik {

namespace {

// The C++ library's allocations (vectors of the compiler, ...) end the
// same way as the runtime's own.
void OutOfMemoryInLibrary() {
  std::set_new_handler(nullptr);
  OutOfMemory();
}

}  // namespace

std::vector<uint8_t> ProgramBytes;

bool ParseLanguageSetting(const std::string& value, uint32_t& id) {
  if (value.empty()) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(value.c_str(), &end, value.rfind("0x", 0) == 0 ? 16 : 10);
  if (*end || v > 0xFFFFFFFFull || value[0] == '-' || value[0] == '+' || value[0] == ' ') return false;
  id = uint32_t(v);
  return true;
}

bool PrepareProgram(std::string& error) {
  if (const char* off = std::getenv("TOBIK_NO_FUSION")) FusionEnabled = !*off || std::string(off) == "0";
  ProgramError perr;
  if (!OpenProgramImage(ProgramBytes.data(), ProgramBytes.size(), Program.image, perr)) {
    error = perr.message;
    return false;
  }
  RegisterAllElements();
  LoadProgram();
  CompileProgram();
  return true;
}

void StartProgram() {
  StopFlags = 0;
  YieldCounter = kYieldRounds;
  CallDepth = kMaxCallDepth;
  CurrentItem = Items.items + ProgramEntry;
  if (Items.count > 0) RunCommand();
}

void StartUp(const StartOptions& options) {
  // Stand-ins for the system facts: an NT-family system (60 ms timer) whose
  // ANSI code page and user language come from the locale.
  SetSystemCodePage(LocaleCodePage());
  uint32_t configured = 0;
  if (options.languageGiven || std::getenv("TOBIK_LANGUAGE")) {
    std::string value = options.languageGiven ? options.language : std::getenv("TOBIK_LANGUAGE");
    if (!ParseLanguageSetting(value, configured)) {
      std::fprintf(stderr, "tobik: language setting \"%s\" is not a number; using the user's language\n",
                   value.c_str());
      configured = 0;
    }
  }
  Language.startupRow = ChooseStartupRow(configured, LocaleLanguageId());
  SelectLanguage(Language.startupRow);
  if (!PlatformInit(options.platform)) Exit(kExitNoWindow);
  if (!MemInit()) OutOfMemory();
  std::set_new_handler(OutOfMemoryInLibrary);
  AddExitStep(CloseFilesAtExit);
  PlatformSetForcedEnd(ForcedExit);
  // The timer runs at the tick the language counts with (1/18.2 second).
  TimerInterval_ms = 55;
  LocalTime now = PlatformLocalTime();
  RandomSeed = options.randomSeedGiven ? options.randomSeed
                                       : SeedFromTime(uint32_t(now.minute), uint32_t(now.second),
                                                      uint32_t(now.millisecond), uint32_t(now.day));
  std::string bytes;
  FromUtf8Lossy(options.exePath, Language.currentCodePage, bytes);
  ExePathText = Text(bytes);
  BuildFactorialTable();
  std::vector<std::string> words;
  for (const std::string& w : options.words) {
    FromUtf8Lossy(w, Language.currentCodePage, bytes);
    words.push_back(bytes);
  }
  SetCommandLine(words);
  std::string error;
  if (!options.locate || !options.locate(options.programSource, ProgramBytes, error)) ExitBadProgram(error);
  if (!PrepareProgram(error)) ExitBadProgram("bad program file: " + error);
  SetDefaultDriveDirectory(options.programDirectory);
  for (const auto& [letter, dir] : options.drives) SetDriveDirectory(letter, dir);
  if (!PlatformCreateMainWindow()) Exit(kExitNoWindow);
  MaxTicks = options.maxTicks;
  // Keyboard layouts follow the language only on a desktop; the headless
  // backend keeps whatever the terminal has.
  RunProgram();
  PlatformTerm();
  Exit(ExitCode);
}

}  // namespace tobik
