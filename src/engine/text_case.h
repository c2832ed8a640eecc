// Case mapping and collation of 8-bit texts in a Windows code page.
#pragma once
#include <cstdint>

namespace tobik {

class Text;

// 256-entry tables: byte to its upper or lower case in the code page
// (bytes without a case map to themselves).
const uint8_t* UpperTable(uint32_t codePage);
const uint8_t* LowerTable(uint32_t codePage);
// Negative, zero or positive as a sorts before, with or after b by the
// rules of the current language, both read in its code page.
int CollateTexts(const Text& a, const Text& b);

}  // namespace tobik
