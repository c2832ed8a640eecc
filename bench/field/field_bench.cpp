// The playing field composed by the runtime against SDL2's software
// blitter on the same scene, in one process: a 20 x 15 field of 300 icons
// (half see-through with a few shadow pixels, half opaque) and 60 sprites
// of 32 x 32 at various levels, some under the icons, (a) redrawn whole
// and (b) on ticks in which 20 of the sprites step 4 pixels; then (c) a
// whole frame presented at scale 2 by the desktop backend, on Qt's
// offscreen platform with a screen the window fits on (bench/field/run).
// Usage: bench_field [ROUNDS]
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "field/field_render.h"
#include "field/field_state.h"
#include "field/main_window.h"
#include "field/sprites.h"
#include "graphics/palette.h"
#include "host/startup.h"
#include "platform/window.h"
#include "tools/program_text.h"

using namespace tobik;

namespace {

constexpr int kWide = 20, kHigh = 15, kWidth = kWide * 32, kHeight = kHigh * 32;
constexpr int kSprites = 60;
// A mover goes one square and back, 8 steps of 4 pixels each way: the
// ticks repeat after 16.
constexpr int kCycle = 16;

using Clock = std::chrono::steady_clock;
double Micros(Clock::time_point from) { return std::chrono::duration<double, std::micro>(Clock::now() - from).count(); }

// Pixels bottom row first, as the runtime keeps them. Even icons are
// see-through: a disc on clear pixels with a shadow along its lower right rim.
void MakeIcon(int k, uint8_t* p) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t colour = uint8_t(2 + (k * 7 + x / 4 + (y / 4) * 3) % 210);
      if (k % 2 == 0) {
        int dx = 2 * x - 31, dy = 2 * y - 31, r = dx * dx + dy * dy;
        if (r > 28 * 28) colour = kTransparentIndex;
        else if (r > 25 * 25 && dx > 0 && dy < 0 && dx > -dy) colour = kShadowIndex;
      }
      p[y * 32 + x] = colour;
    }
}

// A disc of 32 x 32 with clear corners.
void MakeSpritePixels(int k, uint8_t* p) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = 2 * x - 31, dy = 2 * y - 31;
      p[y * 32 + x] = dx * dx + dy * dy > 31 * 31 ? kTransparentIndex : uint8_t(2 + (k * 11 + (x + y) / 6) % 210);
    }
}

struct Placement {
  int x, y, level;  // field pixels, bottom left corner
  bool mover, vertical;
};

// In pairs of one level, overlapping; distinct heights, so that sprites
// of one level never tie in their order, and the vertical movers each
// have a level of their own.
Placement PlacementOf(int k) {
  static const int levels[4] = {-1, 1, 2, 5};
  Placement p{(k / 2 * 233) % (kWidth - 96) + k % 2 * 12, k * 7, levels[k / 2 % 4], k % 3 == 0, k % 12 == 0};
  if (p.vertical) p.level = 10 + k / 12;
  return p;
}

// Where a mover goes: one square right, or up.
void EndOf(const Placement& p, int& x, int& y) {
  x = p.vertical ? p.x : p.x + 32;
  y = p.vertical ? p.y + 32 : p.y;
}

// ---- The runtime's side ----

struct RuntimeScene {
  std::vector<int32_t> sprites;  // entries in the sprite table
  std::vector<bool> towardEnd;
};

void BuildRuntimeScene(RuntimeScene& scene) {
  Map map = Map::New(kWide, kHigh);
  for (int y = 0; y < kHigh; ++y)
    for (int x = 0; x < kWide; ++x) {
      Icon icon = Icon::New();
      MakeIcon(y * kWide + x, icon.MutablePixels());
      map.MutableSquare(x, y).icon = icon;
    }
  ValueKindTable<Map, Kind::Map>::values[0] = map;
  FieldMapChanged();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      FieldBackground()[size_t(y * kWidth + x)] = uint8_t(2 + (x / 16 + y / 24 * 5) % 220);
  for (int32_t i = 0; i < SpriteCount(); ++i) SetSpriteVisible(i, false);
  for (int k = 0; k < kSprites; ++k) {
    Placement p = PlacementOf(k);
    Sprite look = Sprite::New(1, 1);
    SpriteData& d = look.Mutable();
    d.level = p.level;
    d.delay = 55;  // one step a tick
    d.steps = 8;
    d.pictures[0] = Picture::New(32, 32);
    MakeSpritePixels(k, d.pictures[0].MutablePixels());
    SpriteTable::values.Append(SpriteState(look));
    int32_t i = SpriteCount() - 1;
    MoveSprite(i, p.x / 32.0, p.y / 32.0);
    SetSpriteVisible(i, true);
    scene.sprites.push_back(i);
    scene.towardEnd.push_back(false);
  }
  MarkAllDirty();
  ComposeDirty();
}

// Movers at either end of their way turn back, outside the timed tick.
void SteerMovers(RuntimeScene& scene) {
  for (int k = 0; k < kSprites; ++k) {
    Placement p = PlacementOf(k);
    int32_t i = scene.sprites[size_t(k)];
    if (!p.mover || SpriteAt(i).stepsLeft > 0) continue;
    int ex, ey;
    EndOf(p, ex, ey);
    scene.towardEnd[size_t(k)] = !scene.towardEnd[size_t(k)];
    if (scene.towardEnd[size_t(k)]) MoveSprite(i, ex / 32.0, ey / 32.0);
    else MoveSprite(i, p.x / 32.0, p.y / 32.0);
  }
}

// ---- SDL's side: rows top first ----

struct SdlSprite {
  SDL_Surface* surface;
  int x, y, level;  // field pixels, bottom left corner, as on the runtime's side
};

struct SdlScene {
  SDL_Palette* palette = nullptr;
  SDL_Surface* target = nullptr;
  SDL_Surface* background = nullptr;
  std::vector<SDL_Surface*> icons;  // square x + y x 20, row 0 at the bottom
  std::vector<SdlSprite> sprites;
  std::vector<int> order;  // sprites to draw, lowest level first, and higher up first within one
};

SDL_Surface* NewSurface(int w, int h, SDL_Palette* palette) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
  if (!s || SDL_SetSurfacePalette(s, palette) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    std::exit(1);
  }
  return s;
}

// An image of the runtime's (bottom row first) as a surface; the colour
// key only where there are clear pixels, as a program that knows its
// images would set it, and run-length encoded if asked.
SDL_Surface* SurfaceOf(const uint8_t* pixels, int w, int h, SDL_Palette* palette, bool rle) {
  SDL_Surface* s = NewSurface(w, h, palette);
  bool clear = false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pixels + size_t(h - 1 - y) * size_t(w);
    std::copy(row, row + w, static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
    clear = clear || std::find(row, row + w, kTransparentIndex) != row + w;
  }
  if (clear) SDL_SetColorKey(s, SDL_TRUE, kTransparentIndex);
  if (clear && rle) SDL_SetSurfaceRLE(s, 1);
  return s;
}

void BuildSdlScene(SdlScene& scene, bool rle) {
  scene.palette = SDL_AllocPalette(256);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {StandardPalette[i].r, StandardPalette[i].g, StandardPalette[i].b, 255};
  SDL_SetPaletteColors(scene.palette, colours, 0, 256);
  scene.target = NewSurface(kWidth, kHeight, scene.palette);
  scene.background = SurfaceOf(FieldBackground(), kWidth, kHeight, scene.palette, false);
  uint8_t pixels[32 * 32];
  for (int k = 0; k < kWide * kHigh; ++k) {
    MakeIcon(k, pixels);
    scene.icons.push_back(SurfaceOf(pixels, 32, 32, scene.palette, rle));
  }
  for (int k = 0; k < kSprites; ++k) {
    MakeSpritePixels(k, pixels);
    Placement p = PlacementOf(k);
    scene.sprites.push_back({SurfaceOf(pixels, 32, 32, scene.palette, rle), p.x, p.y, p.level});
  }
}

void BlitSprite(SdlScene& scene, int k) {
  const SdlSprite& s = scene.sprites[size_t(k)];
  SDL_Rect at{s.x, kHeight - 32 - s.y, 32, 32};
  SDL_BlitSurface(s.surface, nullptr, scene.target, &at);
}

void BlitSquare(SdlScene& scene, int sq, bool background) {
  SDL_Rect at{sq % kWide * 32, (kHigh - 1 - sq / kWide) * 32, 32, 32};
  if (background) {
    SDL_Rect from = at;
    SDL_BlitSurface(scene.background, &from, scene.target, &at);
  } else {
    SDL_BlitSurface(scene.icons[size_t(sq)], nullptr, scene.target, &at);
  }
}

void SortOrder(SdlScene& scene) {
  std::sort(scene.order.begin(), scene.order.end(), [&](int a, int b) {
    const SdlSprite &p = scene.sprites[size_t(a)], &q = scene.sprites[size_t(b)];
    return p.level != q.level ? p.level < q.level : p.y > q.y;
  });
}

void DrawOrdered(SdlScene& scene, bool low) {
  for (int k : scene.order)
    if ((scene.sprites[size_t(k)].level < 0) == low) BlitSprite(scene, k);
}

void SdlFullFrame(SdlScene& scene) {
  SDL_BlitSurface(scene.background, nullptr, scene.target, nullptr);
  scene.order.clear();
  for (int k = 0; k < kSprites; ++k) scene.order.push_back(k);
  SortOrder(scene);
  DrawOrdered(scene, true);
  for (int sq = 0; sq < kWide * kHigh; ++sq) BlitSquare(scene, sq, false);
  DrawOrdered(scene, false);
}

void MarkRect(uint8_t* dirty, int x, int y) {
  for (int sy = y / 32; sy <= (y + 31) / 32; ++sy)
    for (int sx = x / 32; sx <= (x + 31) / 32; ++sx) dirty[sy * kWide + sx] = 1;
}

bool Touches(const uint8_t* dirty, int x, int y) {
  for (int sy = y / 32; sy <= (y + 31) / 32; ++sy)
    for (int sx = x / 32; sx <= (x + 31) / 32; ++sx)
      if (dirty[sy * kWide + sx]) return true;
  return false;
}

// The movers go to the places given; the squares under where they were
// and are now are drawn again, and so is every sprite over those squares,
// whole, with the squares under it (drawn whole, it would otherwise cover
// what was drawn over it).
void SdlTick(SdlScene& scene, const std::vector<int>& movers, const std::vector<std::pair<int, int>>& places) {
  uint8_t dirty[kWide * kHigh] = {};
  bool drawn[kSprites] = {};
  for (size_t m = 0; m < movers.size(); ++m) {
    SdlSprite& s = scene.sprites[size_t(movers[m])];
    MarkRect(dirty, s.x, s.y);
    s.x = places[m].first, s.y = places[m].second;
    MarkRect(dirty, s.x, s.y);
  }
  for (bool more = true; more;) {
    more = false;
    for (int k = 0; k < kSprites; ++k) {
      const SdlSprite& s = scene.sprites[size_t(k)];
      if (drawn[k] || !Touches(dirty, s.x, s.y)) continue;
      drawn[k] = more = true;
      MarkRect(dirty, s.x, s.y);
    }
  }
  scene.order.clear();
  for (int k = 0; k < kSprites; ++k)
    if (drawn[k]) scene.order.push_back(k);
  SortOrder(scene);
  for (int sq = 0; sq < kWide * kHigh; ++sq)
    if (dirty[sq]) BlitSquare(scene, sq, true);
  DrawOrdered(scene, true);
  for (int sq = 0; sq < kWide * kHigh; ++sq)
    if (dirty[sq]) BlitSquare(scene, sq, false);
  DrawOrdered(scene, false);
}

// Pixels of the two pictures that differ, leaving out those where SDL
// shows a shadow pixel as its own colour.
int DifferingPixels(const SdlScene& scene) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* sdl =
        static_cast<const uint8_t*>(scene.target->pixels) + size_t(kHeight - 1 - y) * size_t(scene.target->pitch);
    const uint8_t* ours = &FieldComposite()[size_t(y) * kWidth];
    for (int x = 0; x < kWidth; ++x) n += sdl[x] != kShadowIndex && sdl[x] != ours[x];
  }
  return n;
}

// ---- The desktop backend ----

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

int Measure(int rounds) {
  std::string error;
  if (!AssembleProgram("main \"Field\"\n  code\n    return\n", "field.tobs", ProgramBytes, error) ||
      !PrepareProgram(error)) {
    std::fprintf(stderr, "bench_field: %s\n", error.c_str());
    return 1;
  }
  RuntimeScene ours;
  BuildRuntimeScene(ours);
  // SDL with plain colour keys, and with run-length encoded ones.
  SdlScene sdl[2];
  BuildSdlScene(sdl[0], false);
  BuildSdlScene(sdl[1], true);
  std::vector<int> movers;
  for (int k = 0; k < kSprites; ++k)
    if (PlacementOf(k).mover) movers.push_back(k);

  // (a) The whole field, taking turns.
  double fullOurs = 1e18, fullSdl[2] = {1e18, 1e18};
  for (int r = 0; r < rounds; ++r) {
    for (int i = 0; i < 20; ++i) {
      auto t = Clock::now();
      MarkAllDirty();
      ComposeDirty();
      fullOurs = std::min(fullOurs, Micros(t));
    }
    for (int v = 0; v < 2; ++v)
      for (int i = 0; i < 20; ++i) {
        auto t = Clock::now();
        SdlFullFrame(sdl[v]);
        fullSdl[v] = std::min(fullSdl[v], Micros(t));
      }
  }
  int fullDiffer = std::max(DifferingPixels(sdl[0]), DifferingPixels(sdl[1]));

  // (b) Ticks of 20 movers in step, each side timed on its own; the best
  // of each of the 16 ticks of a cycle, averaged.
  SteerMovers(ours);
  std::vector<double> tickOurs(kCycle, 1e18), tickSdl[2] = {tickOurs, tickOurs};
  std::vector<std::pair<int, int>> places(movers.size());
  int steps = 0;  // of 4 pixels, by a mover in a tick
  for (int c = 0; c < rounds * 5; ++c)
    for (int t = 0; t < kCycle; ++t) {
      SteerMovers(ours);
      auto start = Clock::now();
      SpriteTick();
      ComposeDirty();
      tickOurs[size_t(t)] = std::min(tickOurs[size_t(t)], Micros(start));
      for (size_t m = 0; m < movers.size(); ++m) {
        const SpriteState& s = SpriteAt(ours.sprites[size_t(movers[m])]);
        const SdlSprite& before = sdl[0].sprites[size_t(movers[m])];
        places[m] = {s.pixelX, s.pixelY};
        steps += std::abs(s.pixelX - before.x) + std::abs(s.pixelY - before.y) == 4;
      }
      for (int v = 0; v < 2; ++v) {
        start = Clock::now();
        SdlTick(sdl[v], movers, places);
        tickSdl[v][size_t(t)] = std::min(tickSdl[v][size_t(t)], Micros(start));
      }
    }
  double stepOurs = 0, stepSdl[2] = {0, 0};
  for (int t = 0; t < kCycle; ++t) {
    stepOurs += tickOurs[size_t(t)] / kCycle;
    for (int v = 0; v < 2; ++v) stepSdl[v] += tickSdl[v][size_t(t)] / kCycle;
  }
  int tickDiffer = std::max(DifferingPixels(sdl[0]), DifferingPixels(sdl[1]));
  if (steps != rounds * 5 * kCycle * int(movers.size())) {
    std::fprintf(stderr, "bench_field: the movers made %d steps of 4 pixels, not one each tick\n", steps);
    return 1;
  }

  // (c) A whole frame at scale 2 in the main window.
  if (!CreateMainWindow()) {
    std::fprintf(stderr, "bench_field: no main window\n");
    return 1;
  }
  ShowMainWindow();
  Settle();
  // The window at scale 2 needs a screen larger than Qt's offscreen one
  // of 800 x 800 (bench/field/run gives it one).
  PlatformWindowState window = PlatformWindowNow();
  if (!window.visible || Field.scale != 2 || window.clientWidth != 2 * kWidth || window.clientHeight != 2 * kHeight) {
    std::fprintf(stderr, "bench_field: the window's client area is %d x %d at scale %g, not 1280 x 960 at 2\n",
                 window.clientWidth, window.clientHeight, Field.scale);
    return 1;
  }
  double present = 1e18, paint = 1e18, frame = 1e18;
  for (int r = 0; r < rounds * 5; ++r) {
    auto t = Clock::now();
    RepaintWindow();
    double p = Micros(t);
    QCoreApplication::processEvents();
    double f = Micros(t);
    present = std::min(present, p), paint = std::min(paint, f - p), frame = std::min(frame, f);
  }
  PlatformDestroyMainWindow();

  std::printf("playing field 640 x 480: 300 icons (150 see-through with shadow pixels), 60 sprites of 32 x 32\n"
              "(best of the repetitions; ratio = tobik / SDL; SDL has no shadows and draws index 1 as a colour;\n"
              " its colour key 0 is on the images with clear pixels, as is and run-length encoded)\n");
  auto line = [](const char* what, double ours, const double* sdl, int differ) {
    std::printf("  %-26s tobik %7.1f us   SDL2 %7.1f us   ratio %4.2f (%s budget 1.00)\n", what, ours, sdl[0],
                ours / sdl[0], ours <= sdl[0] ? "within" : "OVER");
    std::printf("  %-26s                SDL2 RLE %7.1f us   ratio %4.2f   pictures %s\n", "", sdl[1], ours / sdl[1],
                differ == 0 ? "equal" : (std::to_string(differ) + " pixels differ").c_str());
  };
  line("(a) whole field", fullOurs, fullSdl, fullDiffer);
  line("(b) tick, 20 sprites step", stepOurs, stepSdl, tickDiffer);
  std::printf("  (c) a whole frame presented at scale 2 (1280 x 960, Qt offscreen): %.1f us\n"
              "      of which scaling, 32-bit colours and update %.1f us, the paint %.1f us\n",
              frame, present, paint);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  StartOptions options;
  options.platform.scale = 2;
  StartRuntime(options);
  int result = Measure(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);
  PlatformTerm();
  return result;
}
