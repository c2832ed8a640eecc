// Byte and character conversions shared by the RTF reader and writer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

// Code pages of one byte per character (all known ones but 932, 936, 949
// and 950).
bool IsSingleByteCodePage(uint32_t codePage);
// UTF-8 of byte `b` in a single-byte code page (U+FFFD for undefined
// bytes), from a table made once per code page.
const std::string& SingleByteUtf8(uint32_t codePage, uint8_t b);
// The byte of character `c` in a single-byte code page, -1 when it has none.
int32_t SingleByteOf(uint32_t codePage, char32_t c);

}  // namespace tobik
