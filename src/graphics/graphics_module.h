// The palette and colour tables, image values and their files.
#pragma once

namespace tobik {

// Builds the palette tables and registers the elements.
void RegisterGraphicsModule();

}  // namespace tobik
