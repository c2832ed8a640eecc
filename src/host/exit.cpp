/*
 * Ends the process through std::_Exit, which runs no destructors or atexit handlers, so Exit
 * flushes the standard streams itself. The fatal cases report their reason first, then leave
 * through Exit with their own code.
 */
#include "host/exit.h"

#include <cstdio>
#include <cstdlib>

#include "host/codepage.h"
#include "host/languages.h"
#include "host/memory.h"
#include "platform/platform.h"

namespace tobik {

uint32_t ExitCode = 0;

void Exit(uint32_t code) {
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
