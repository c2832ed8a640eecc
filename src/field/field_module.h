// The main window and the playing field.
#pragma once

namespace tobik {

void RegisterFieldModule();
void ResetFieldModule();

}  // namespace tobik
