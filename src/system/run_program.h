// Other programs run from a program's command line.
#pragma once
#include <cstdint>

#include "engine/text.h"

namespace tobik {

// Runs a command line: its first word is the program (a name through the
// name mapping, else one of PATH), the rest its arguments. "X:" and "cd"
// lines change the current drive or directory instead; anything that
// cannot be started runs through /bin/sh -c. Gives the program's exit code
// when waiting, else 0; a failure sets FileError and gives 1.
int32_t RunCommandLine(const Text& commandLine, bool wait);

// Collects programs started without waiting once they end.
void CollectEndedPrograms();

}  // namespace tobik
