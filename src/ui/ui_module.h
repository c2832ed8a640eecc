// Controls, text on the field, dialogs and the console.
#pragma once

namespace tobik {

void RegisterUiModule();
void ResetUiModule();

}  // namespace tobik
