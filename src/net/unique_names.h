// Names in the lists of connections, games and players: each made unique
// against the names before it.
#pragma once
#include <string>
#include <vector>

namespace tobik {

// Trailing spaces, tabs and digits go; an empty name becomes "#"; a name
// already in `taken` gets " 2", " 3", ... until it is new.
std::string UniqueName(std::string name, const std::vector<std::string>& taken);
// Spaces and control characters off both ends.
std::string TrimmedName(std::string_view name);
// Each name followed by CR LF.
std::string NameListText(const std::vector<std::string>& names);

}  // namespace tobik
