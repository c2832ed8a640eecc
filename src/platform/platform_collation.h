// Comparing texts in the order of a language, the same on every machine.
#pragma once
#include <cstddef>

namespace tobik {

// Negative, zero or positive as a sorts before, with or after b under the
// collation of the language `tag` (such as "en" or "cs"); false when there
// is none, and the caller orders by character codes.
bool PlatformCollate(const char* tag, const char16_t* a, size_t na, const char16_t* b, size_t nb, int& order);

}  // namespace tobik
