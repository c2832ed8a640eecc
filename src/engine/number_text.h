// Conversions between numbers and texts.
#pragma once
#include <string>
#include <string_view>

namespace tobik {

// Never fails: stops at the first character that does not fit.
double ParseNumber(std::string_view text);
// At most 15 significant digits, with the current decimal separator.
std::string FormatNumber(double value);

}  // namespace tobik
