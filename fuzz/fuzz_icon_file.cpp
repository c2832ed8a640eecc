// Fuzz target: any bytes as an icon file of the input file. The reader must
// never read past the bytes; an icon it reads comes back the same through
// the icon file written of it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "graphics/icon_files.h"
#include "graphics/palette.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!tobik::MemInit()) return 1;
  tobik::BuildPaletteTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  Icon icon;
  uint64_t end = 0;
  if (!IconOfFile(data, size, icon, end)) return 0;
  if (end < 22) std::abort();
  std::vector<uint8_t> file = IconFileOf(icon);
  Icon again;
  uint64_t againEnd = 0;
  if (file.size() != kIconFileSize || !IconOfFile(file.data(), file.size(), again, againEnd) ||
      againEnd != kIconFileSize || std::memcmp(icon.Pixels(), again.Pixels(), kIconPixels) != 0)
    std::abort();
  CursorImageOf(icon);
  return 0;
}
