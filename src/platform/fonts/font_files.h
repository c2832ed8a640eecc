// The face a family and style resolve to, for those who draw text with
// other libraries (the desktop's controls) but want the field's faces.
#pragma once
#include <string>

namespace tobik {

// Empty when no face opens.
std::string FontFileFor(const char* family, bool bold, bool italic);

}  // namespace tobik
