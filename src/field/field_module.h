// The main window and the playing field.
#pragma once

namespace tobik {

void RegisterFieldModule();
// At the program's end: the screenshots still due.
void ShutDownFieldModule();

}  // namespace tobik
