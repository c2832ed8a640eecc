// Fuzz target: any bytes as a JPEG image. The library's errors must come
// back as a refusal, never end the process; what decodes has the size its
// header gave and ends within the bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/memory.h"
#include "graphics/jpeg_images.h"
#include "graphics/palette.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!tobik::MemInit()) return 1;
  tobik::BuildPaletteTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  // Inputs that start otherwise are refused at once: let every input be
  // tried as an image.
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 2) bytes[0] = 0xFF, bytes[1] = 0xD8;
  BgrImage image;
  size_t end = 0;
  if (!DecodeJpeg(bytes.data(), bytes.size(), image, end)) {
    if (image.bgr) std::abort();
    return 0;
  }
  if (!image.bgr || image.width < 1 || image.height < 1 || end < 4 || end > bytes.size()) std::abort();
  Picture picture = PictureOfBgr(image);
  if (picture.Width() != image.width || picture.Height() != image.height) std::abort();
  return 0;
}
