// File names as programs write them (Windows style) to paths of this
// system: backslashes separate, drive letters stand for folders the user
// chose, and names match existing ones without regard to case.
#pragma once
#include <string>

#include "engine/text.h"

namespace tobik {

// The folder a drive letter stands for ("" resets to the default).
void SetDriveDirectory(char letter, const std::string& directory);
// The folder of every drive letter that has none of its own.
void SetDefaultDriveDirectory(const std::string& directory);

// The path of a program's file name (a text in the current code page); the
// one way from a program's names to paths.
std::string ResolveFileName(const Text& name);

}  // namespace tobik
