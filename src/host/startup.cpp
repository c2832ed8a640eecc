/*
 * Takes a process from its start options to the end of a program's run, in steps that work on the
 * global ProgramBytes and the engine's global state. StartUp calls them in order: StartRuntime
 * sets up the process, the locator fills ProgramBytes, PrepareProgram opens, loads and compiles
 * those bytes, and RunPreparedProgram opens the window and runs the entry. PrepareProgram hands
 * its failure back as text, while the steps around it end the process.
 */
#include "host/startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/codepage.h"
#include "base/constant_tables.h"
#include "base/exit.h"
#include "base/languages.h"
#include "base/memory.h"
#include "engine/calls.h"
#include "engine/command_line.h"
#include "engine/compiler.h"
#include "engine/fusion.h"
#include "engine/loader.h"
#include "engine/main_loop.h"
#include "field/main_window.h"
#include "host/modules.h"
#include "system/file_names.h"

namespace tobik {

std::vector<uint8_t> ProgramBytes;

namespace {

// The C++ library's allocations (vectors of the compiler, ...) end the
// same way as the runtime's own.
void OutOfMemoryInLibrary() {
  // Cleared first, so that an allocation that fails inside OutOfMemory throws instead of coming
  // back here.
  std::set_new_handler(nullptr);
  OutOfMemory();
}

// The language setting: --language, else the environment variable that
// stands for the registry value.
uint32_t ConfiguredLanguage(const StartOptions& options) {
  const char* env = std::getenv("TOBIK_LANGUAGE");
  // 0 stands for no setting. An option that was given hides the environment variable, even when
  // its value then fails to parse.
  if (!options.languageGiven && !env) return 0;
  std::string value = options.languageGiven ? options.language : env;
  uint32_t id = 0;
  if (!ParseLanguageSetting(value, id)) {
    std::fprintf(stderr, "tobik: language setting \"%s\" is not a number; using the user's language\n",
                 value.c_str());
    return 0;
  }
  return id;
}

// Reads the code page at the time of the call, so StartRuntime selects the language before it
// converts any words.
std::string InCodePage(const std::string& utf8) {
  std::string bytes;
  FromUtf8Lossy(utf8, Language.currentCodePage, bytes);
  return bytes;
}

}  // namespace

bool ParseLanguageSetting(const std::string& value, uint32_t& id) {
  if (value.empty()) return false;
  char* end = nullptr;
  // Without 0x the base is 10, so 010 means 10 and not octal 8. strtoull itself would take a
  // leading space or sign, hence the tests of value[0]. 4294967295 is the largest value that fits
  // id.
  unsigned long long v = std::strtoull(value.c_str(), &end, value.rfind("0x", 0) == 0 ? 16 : 10);
  if (*end || v > 0xFFFFFFFFull || value[0] == '-' || value[0] == '+' || value[0] == ' ') return false;
  id = uint32_t(v);
  return true;
}

void StartRuntime(const StartOptions& options) {
  // Stand-ins for the system facts: the ANSI code page and the user's
  // language come from the locale.
  SetSystemCodePage(LocaleCodePage());
  Language.startupRow = ChooseStartupRow(ConfiguredLanguage(options), LocaleLanguageId());
  SelectLanguage(Language.startupRow);
  if (std::string why; !PlatformInit(options.platform, why)) {
    std::fprintf(stderr, "tobik: %s\n", why.c_str());
    Exit(kExitNoWindow);
  }
  if (!MemInit()) OutOfMemory();
  // Replaces a handler the caller may have set, once MemInit has succeeded.
  std::set_new_handler(OutOfMemoryInLibrary);
  PlatformSetForcedEnd(ForcedExit);
  LocalTime now = PlatformLocalTime();
  RandomSeed = options.randomSeedGiven ? options.randomSeed
                                       : SeedFromTime(uint32_t(now.minute), uint32_t(now.second),
                                                      uint32_t(now.millisecond), uint32_t(now.day));
  ExePathText = Text(InCodePage(options.exePath));
  BuildFactorialTable();
  std::vector<std::string> words;
  for (const std::string& w : options.words) words.push_back(InCodePage(w));
  SetCommandLine(words);
  FusionEnabled = options.fusion;
  RegisterAllModules();
  SetDefaultDriveDirectory(options.programDirectory);
  for (const auto& [letter, dir] : options.drives) SetDriveDirectory(letter, dir);
}

void StartHeadlessRuntimeOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartOptions options;
  options.platform.backend = BackendChoice::Headless;
  options.platform.virtualTime = true;
  StartRuntime(options);
}

bool PrepareProgram(std::string& error) {
  ProgramError perr;
  if (!OpenProgramImage(ProgramBytes.data(), ProgramBytes.size(), Program.image, perr)) {
    error = perr.message;
    return false;
  }
  RegisterAllModules();
  LoadProgram();
  CompileProgram();
  return true;
}

void RunPreparedProgram(const StartOptions& options) {
  SetScreenshots(options.screenshots);
  if (!CreateMainWindow()) {
    std::fprintf(stderr, "tobik: no window can be opened for the program\n");
    Exit(kExitNoWindow);
  }
  MaxTicks = options.maxTicks;
  PlatformStartTimer(kTimerInterval_ms);
  RunProgramEntry();
  ShutDownModules();
}

void StartUp(const StartOptions& options) {
  StartRuntime(options);
  std::string error;
  // Without a locator the run ends here as well, with an empty reason.
  if (!options.locate || !options.locate(options.programSource, ProgramBytes, error)) ExitBadProgram(error);
  if (!PrepareProgram(error)) ExitBadProgram("bad program file: " + error);
  if (options.afterPrepare) options.afterPrepare();
  RunPreparedProgram(options);
  // RunPreparedProgram has stopped the services by now, so the platform can go.
  PlatformTerm();
  Exit(ExitCode);
}

}  // namespace tobik
