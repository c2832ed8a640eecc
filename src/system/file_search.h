// Finding files by Windows names with wildcards: `*` for any run of
// characters, `?` for one, "*.*" for every name, without regard to case.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace tobik {

// A name split after its last backslash or slash, else after a drive's
// colon: "C:\DATA\*.TXT" into "C:\DATA\" and "*.TXT".
void SplitFolder(std::string_view name, std::string_view& folder, std::string_view& last);

bool HasWildcards(std::string_view mask);
// Both UTF-8.
bool MaskMatches(std::string_view mask, std::string_view name);

struct FoundFiles {
  std::string folder;               // the path of the folder searched
  std::vector<std::string> names;   // UTF-8, sorted as names compare
};

// The names in the mask's folder that its last part matches; false when
// that folder cannot be read.
bool FindFiles(const Text& mask, FoundFiles& found);

}  // namespace tobik
