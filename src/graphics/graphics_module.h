// The palette and colour tables, image values and their files.
#pragma once

namespace tobik {

// Builds the palette tables and registers the elements.
void RegisterGraphicsModule();
// The palette tables and image records outlive programs: nothing to reset.
void ResetGraphicsModule();

}  // namespace tobik
