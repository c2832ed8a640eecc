// --print-out FILE: what the program prints (print and print_error), also
// while the window shows rather than the console, so that a field program
// can be followed headless.
#pragma once
#include <string_view>

#include "base/module_option.h"

namespace tobik {

extern const ModuleOption kUiOptions[2];

void LogPrinted(std::string_view utf8);
// Writes what is buffered and closes the file; safe in exit steps.
void FinishPrintLog();

}  // namespace tobik
