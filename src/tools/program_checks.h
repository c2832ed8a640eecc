// Checks of a program text after the compiler has seen it: lines that do
// not compile, lines no element uses, operands left out. Each finding names
// the line and column it was written at.
#pragma once
#include <string>
#include <vector>

#include "engine/compiler.h"
#include "tools/program_text.h"

namespace tobik {

struct TextWarning {
  int line = 0, col = 0;
  std::string what;
};

// The findings about the code tree of the program in `Program`, compiled
// with `trace`; `positions` are the code records' places in the text.
std::vector<TextWarning> CheckCompiledCode(const CompileTrace& trace, const std::vector<CodePosition>& positions);

// "NAME:LINE:COL: warning: what", one line each.
std::string FormatWarnings(const std::vector<TextWarning>& warnings, const std::string& fileName);

}  // namespace tobik
