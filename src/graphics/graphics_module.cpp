#include "graphics/graphics_module.h"

#include "graphics/palette.h"

namespace tobik {

void RegisterColourElements();

void RegisterGraphicsModule() {
  BuildPaletteTables();
  RegisterColourElements();
}

}  // namespace tobik
