// The process's command line as the program sees it: the words the system
// passed (word 0 the program as named) and the whole line joined from them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace tobik {

extern Text CommandLineText;
extern Text ExePathText;

// Sets the words, each already in the current code page, and the joined
// line.
void SetCommandLine(const std::vector<std::string>& words);
// Word k exactly as passed; the empty text for k outside the words.
Text CommandLineWordText(int32_t k);

// Word k of a command line: separators are bytes 1-32 outside double
// quotes; quotes are removed afterwards, two adjacent ones leaving one.
std::string CommandLineWord(std::string_view line, int32_t k);
// Every word of a command line, by the same rule.
std::vector<std::string> CommandLineWords(std::string_view line);
// The words as one line that CommandLineWord splits back into them; only
// an empty word that is not the last cannot come back (it reads as '"').
std::string JoinCommandLine(const std::vector<std::string>& words);

}  // namespace tobik
