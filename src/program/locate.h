// Finding the program file: a packed runtime's own trailer, a Windows
// executable's .tobprg section, or a program file as it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

// A packed copy ends with the program file and this trailer:
// "TOBIKPRG", u64 offset of the program file, u64 its size.
constexpr char kPackMagic[9] = "TOBIKPRG";
constexpr size_t kPackTrailerSize = 24;

// True when the file at `exePath` carries a packed program; fills `program`.
bool ReadPackedProgram(const std::string& exePath, std::vector<uint8_t>& program);
// Appends `program` and the trailer to a copy of `runtime`.
std::vector<uint8_t> PackProgram(const std::vector<uint8_t>& runtime, const std::vector<uint8_t>& program);
// The raw data of a named section of a PE image (size as loaded, not padded).
bool ExtractPeSection(const std::vector<uint8_t>& pe, const char* name, std::vector<uint8_t>& out, std::string& error);
// The runtime image less any packed program (so packing a packed copy works).
void StripPackedProgram(std::vector<uint8_t>& runtime);

}  // namespace tobik
