// Text written into the background layer of the playing field, and the
// width within which its lines are centred.
#pragma once
#include <cstdint>

namespace tobik {

// Pixels; lines are centred within it when it is at least 1.
extern int32_t TextBoxWidth;

void RegisterFieldTextElements();
void ResetFieldText();

}  // namespace tobik
