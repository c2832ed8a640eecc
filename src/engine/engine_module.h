// The engine's own elements: constants, stop commands, variables, numbers,
// logic, texts, control flow, languages.
#pragma once

namespace tobik {

void RegisterEngineModule();

}  // namespace tobik
