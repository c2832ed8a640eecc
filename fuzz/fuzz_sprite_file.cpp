// Fuzz target: any bytes as a sprite file of the input file. The reader
// must never read past the bytes or make what the bytes cannot back; a
// sprite it reads comes back the same through the file written of it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "graphics/palette.h"
#include "graphics/sprite_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!tobik::MemInit()) return 1;
  tobik::BuildPaletteTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  MemorySource source(data, size);
  Sprite sprite;
  int64_t end = 0;
  if (!ReadSprite(source, sprite, end)) return 0;
  if (end < kSpriteFileHeader || end > int64_t(size)) std::abort();
  std::vector<uint8_t> file = SpriteFileOf(sprite);
  MemorySource again(file.data(), file.size());
  Sprite back;
  int64_t backEnd = 0;
  if (!ReadSprite(again, back, backEnd) || backEnd != int64_t(file.size())) std::abort();
  const SpriteData &a = sprite.Data(), &b = back.Data();
  if (a.phases != b.phases || a.directions != b.directions || a.restPhases != b.restPhases || a.delay != b.delay ||
      a.level != b.level || std::memcmp(&a.steps, &b.steps, sizeof a.steps) != 0)
    std::abort();
  for (int32_t i = 0; i < sprite.PictureCount(); ++i) {
    const Picture &p = a.pictures[i], &q = b.pictures[i];
    if (p.Width() != q.Width() || p.Height() != q.Height() ||
        std::memcmp(p.Pixels(), q.Pixels(), size_t(p.PixelCount())) != 0)
      std::abort();
  }
  return 0;
}
