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

// The drive whose root a name starting with a backslash means ('C' at
// first), and where the disk functions look.
char CurrentDrive();
void SetCurrentDrive(char letter);
// The folder a drive letter stands for.
std::string DriveFolder(char letter);

// A name or mask as given, without the spaces and control characters
// around it.
Text TrimmedName(const Text& name);

// The path of a program's file name (a text in the current code page); the
// one way from a program's names to paths.
std::string ResolveFileName(const Text& name);
// The way back: the Windows name (UTF-8) of a path inside a drive's folder,
// on the current drive when that holds it, else on the first drive that
// does; empty when no drive holds it.
std::string WindowsNameOf(const std::string& path);

// A character of a name as names compare without regard to case.
char32_t FoldNameChar(char32_t c);

}  // namespace tobik
