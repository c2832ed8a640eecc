// One tick of 1000 sprites on a 40 x 30 field, all walking (and so
// changing phase) or resting with animated rest phases: the sprite step
// and the redraw it causes, best of many ticks.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/memory.h"
#include "field/field_state.h"
#include "field/main_window.h"
#include "field/sprites.h"
#include "graphics/picture.h"
#include "graphics/sprite.h"
#include "host/startup.h"
#include "tools/program_text.h"

using namespace tobik;

int main(int argc, char** argv) {
  int ticks = argc > 1 ? std::atoi(argv[1]) : 200;
  const int kSprites = 1000;
  std::string text =
      "global\n"
      "  icon ball = fill 20\n"
      "  icon clear = fill 0\n"
      "  map field = map 40 30 fill $clear\n"
      "main\n  code\n    return\n";
  StartHeadlessRuntimeOnce();
  std::string error;
  if (!AssembleProgram(text, "bench.tobs", ProgramBytes, error) || !PrepareProgram(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!CreateMainWindow()) return 1;
  ShowMainWindow();
  // Looks of 4 phases and 8 directions of 32 x 32 pixels with a
  // transparent border: walking, or resting through 3 phases.
  auto look = [](int32_t rest) {
    Sprite s = Sprite::New(4, 8);
    SpriteData& d = s.Mutable();
    d.restPhases = rest;
    for (int32_t k = 0; k < 32; ++k) {
      Picture p = Picture::New(32, 32);
      uint8_t* px = p.MutablePixels();
      for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
          px[y * 32 + x] = x < 4 || y < 4 || x > 27 || y > 27 ? 0 : uint8_t(2 + (k * 7 + x / 4) % 200);
      d.pictures[k] = p;
    }
    return s;
  };
  Sprite walker = look(1), rester = look(3);
  while (SpriteCount() < kSprites) SpriteTable::values.Append(SpriteState());
  uint32_t seed = 12345;
  auto random = [&](double range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % 100000 / 100000.0 * range;
  };
  for (int32_t i = 0; i < kSprites; ++i) {
    SetSpriteLook(i, i % 2 ? rester : walker);
    MoveSprite(i, random(39), random(29));
    SetSpriteVisible(i, true);
    if (i % 2 == 0) MoveSprite(i, random(39), random(29));
  }
  RepaintWindow();
  double best = 1e9, total = 0;
  for (int t = 0; t < ticks; ++t) {
    // Walkers that arrived set off again, so that every tick moves them all.
    for (int32_t i = 0; i < kSprites; i += 2)
      if (!SpriteAt(i).moving) MoveSprite(i, random(39), random(29));
    auto t0 = std::chrono::steady_clock::now();
    SpriteTick();
    RedrawField();
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, us);
    total += us;
  }
  std::printf("%.1f %.1f\n", best, total / ticks);
  return 0;
}
