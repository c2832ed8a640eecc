// --status-out FILE: every change of the status line with the tick it
// happened in, so a field program can be watched headless.
#pragma once
#include <string>
#include <string_view>

#include "base/module_option.h"
#include "engine/text.h"

namespace tobik {

extern const ModuleOption kFieldOptions[1];

// One line "TICK TEXT" when the text differs from the last one written.
void LogStatusText(const Text& text);
// Writes what is buffered and closes the file; safe in exit steps.
void FinishStatusLog();

}  // namespace tobik
