// The current directory as programs see it: a Windows name on the drive
// whose folder holds it (the system's path where no drive's folder does),
// and the current drive that names starting with a backslash use.
#pragma once
#include <string_view>

#include "engine/text.h"

namespace tobik {

// Empty, with FileError, when the system cannot say.
Text CurrentDirectoryName();
// A name, "X:" for the root of a drive; a name with a drive letter also
// makes that drive the current one. False when the folder cannot be
// entered.
bool ChangeCurrentDirectory(const Text& name);
// "X:" in either case.
bool IsDriveName(std::string_view name);

}  // namespace tobik
