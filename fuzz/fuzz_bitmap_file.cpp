// Fuzz target: any bytes as a bitmap file. The reader must never read past
// the bytes nor believe a size they cannot hold; a picture it reads comes
// back the same through the bitmap file written of it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "graphics/bitmap_files.h"
#include "graphics/palette.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!tobik::MemInit()) return 1;
  tobik::BuildPaletteTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  // A buffer of exactly the input's size, so a read past it is seen.
  std::vector<uint8_t> bytes(data, data + size);
  Picture picture;
  if (!PictureOfBitmap(bytes.data(), bytes.size(), picture)) return 0;
  if (picture.IsEmpty() || picture.Width() < 1 || picture.Height() < 1) std::abort();
  const uint8_t* pixels = picture.Pixels();
  for (int64_t i = 0; i < picture.PixelCount(); ++i)
    if (pixels[i] >= kLogicalColours) std::abort();
  std::vector<uint8_t> file = BitmapFileOf(picture);
  Picture again;
  if (!PictureOfBitmap(file.data(), file.size(), again) || again.Width() != picture.Width() ||
      again.Height() != picture.Height() || std::memcmp(again.Pixels(), pixels, size_t(picture.PixelCount())) != 0)
    std::abort();
  return 0;
}
