// The fixed palette of every image.
#pragma once
#include <cstdint>

namespace tobik {

struct Rgb {
  uint8_t r, g, b;
};

constexpr int kPaletteSize = 256;
constexpr int kLogicalColours = 224;
extern Rgb StandardPalette[kPaletteSize];

// Fills StandardPalette: index 0 transparent, 1 shadow, 2-211 35 hue groups
// of a base colour and five shades, 212-223 greys from white to black.
void BuildStandardPalette();

}  // namespace tobik
