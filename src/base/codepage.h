// Conversions between the runtime's 8-bit code pages and UTF-8 at the edges.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

// Bytes in Windows code page `codePage` to UTF-8; bytes the code page leaves
// undefined become U+FFFD.
std::string ToUtf8(std::string_view bytes, uint32_t codePage);
// UTF-8 to the code page; false when a character has no place in it or the
// input is not UTF-8.
bool FromUtf8(std::string_view utf8, uint32_t codePage, std::string& out);

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
inline size_t Utf8SequenceLength(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}
// Code points of UTF-8 text; a stray or cut-off byte stands for itself.
std::u32string DecodeUtf8(std::string_view utf8);
// One character as UTF-8 (nothing for what is no character).
std::string EncodeUtf8(char32_t c);

// File names: as ToUtf8, but in a single-byte code page every byte stays
// a character of its own, so two different names never name one file:
// undefined bytes 0x80-0x9F become the C1 controls of their number (as
// Windows maps them), higher undefined bytes private-use characters.
std::string NameToUtf8(std::string_view bytes, uint32_t codePage);
// The way back, characters without a place becoming '?'.
void NameFromUtf8(std::string_view utf8, uint32_t codePage, std::string& out);

// As FromUtf8, but characters without a place become '?'.
void FromUtf8Lossy(std::string_view utf8, uint32_t codePage, std::string& out);

// Between the code page and UTF-16 (one unit per character of the single-
// byte code pages); characters without a place become '?' or U+FFFD.
void CodePageToWide(std::string_view bytes, uint32_t codePage, std::u16string& out);
void WideToCodePage(const char16_t* units, size_t count, uint32_t codePage, std::string& out);

}  // namespace tobik
