// Smooth resize of a 640 x 480 picture to 1280 x 960 and back, best of a
// number of rounds; writes the picture's colours as RGBA so that the peer
// resizes the same pixels. Usage: bench_resize ROUNDS RGBA_FILE
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/memory.h"
#include "graphics/palette.h"
#include "graphics/picture_transforms.h"

using namespace tobik;

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (!MemInit()) return 1;
  BuildPaletteTables();
  NearestColours();  // made on first use: not part of a resize
  Picture p = Picture::New(640, 480);
  uint8_t* o = p.MutablePixels();
  // Patches of colours with some texture, and a transparent stripe.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      o[y * 640 + x] = x >= 300 && x < 320 ? 0 : uint8_t(2 + ((x / 23) * 13 + (y / 17) * 7 + (x * y) % 5) % 222);
  if (argc > 2) {
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 1;
    for (int y = 479; y >= 0; --y)
      for (int x = 0; x < 640; ++x) {
        uint8_t i = o[y * 640 + x];
        const Rgb& c = StandardPalette[i];
        uint8_t px[4] = {c.r, c.g, c.b, uint8_t(i == 0 ? 0 : 255)};
        std::fwrite(px, 1, 4, f);
      }
    std::fclose(f);
  }
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    Picture up = ResizePicture(p, 1280, 960, true, false);
    Picture down = ResizePicture(up, 640, 480, true, false);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
    if (down.Width() != 640) return 1;
  }
  std::printf("%.2f\n", best);
  return 0;
}
