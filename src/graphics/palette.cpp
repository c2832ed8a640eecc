#include "graphics/palette.h"

namespace tobik {

Rgb StandardPalette[kPaletteSize];

namespace {

const Rgb kHueBases[35] = {
    {255, 0, 0},     {255, 72, 72},   {255, 116, 116}, {255, 166, 158}, {255, 220, 210}, {255, 114, 0},
    {255, 198, 150}, {255, 182, 0},   {255, 192, 96},  {255, 255, 0},   {255, 255, 128}, {255, 255, 192},
    {178, 255, 0},   {0, 255, 0},     {128, 255, 128}, {192, 255, 192}, {0, 255, 146},   {138, 255, 222},
    {0, 255, 255},   {0, 186, 255},   {124, 222, 255}, {0, 128, 255},   {0, 0, 255},     {72, 80, 255},
    {128, 144, 255}, {154, 192, 255}, {210, 238, 255}, {114, 0, 255},   {174, 0, 255},   {198, 162, 255},
    {255, 0, 255},   {255, 128, 255}, {255, 0, 138},   {255, 128, 192}, {255, 186, 210}};

const int kShadeFactors[5] = {216, 176, 132, 88, 44};

}  // namespace

void BuildStandardPalette() {
  for (Rgb& c : StandardPalette) c = {0, 0, 0};
  StandardPalette[0] = {149, 34, 140};
  StandardPalette[1] = {97, 30, 111};
  for (int h = 0; h < 35; ++h) {
    const Rgb& base = kHueBases[h];
    StandardPalette[2 + 6 * h] = base;
    for (int s = 0; s < 5; ++s) {
      int f = kShadeFactors[s];
      StandardPalette[3 + 6 * h + s] = {uint8_t(base.r * f / 256), uint8_t(base.g * f / 256), uint8_t(base.b * f / 256)};
    }
  }
  for (int k = 0; k < 12; ++k) {
    auto v = uint8_t((2805 - 255 * k) / 11);
    StandardPalette[212 + k] = {v, v, v};
  }
}

}  // namespace tobik
