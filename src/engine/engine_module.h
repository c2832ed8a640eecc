// The engine's own elements: constants, stop commands, variables, numbers,
// logic, texts, control flow, languages.
#pragma once

namespace tobik {

void RegisterEngineModule();
// Unloads the program and puts the run's counters and flags back.
void ResetEngineModule();

}  // namespace tobik
