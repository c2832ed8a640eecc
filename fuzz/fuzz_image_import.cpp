// Fuzz target: any bytes as an image file (PNG or Windows bitmap) of a
// program text's media. Reading must never crash; what reads has the size
// it says and becomes palette indices.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/image_files.h"
#include "graphics/palette.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tobik::BuildStandardPalette();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  RgbaImage image;
  std::string error;
  if (!DecodeImageFile(data, size, image, error)) return 0;
  if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) std::abort();
  if (PaletteIndicesOf(image).size() != size_t(image.width) * size_t(image.height)) std::abort();
  return 0;
}
