#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

// Word k of a command line: separators are bytes 1-32 outside double
// quotes; quotes are removed afterwards, two adjacent ones leaving one.
std::string CommandLineWord(std::string_view line, int32_t k);

}  // namespace tobik
