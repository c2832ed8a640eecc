// The fixed palette of every image, and the tables built from it once at
// start-up: nearest colours, shadows, colour numbers, and the map of a
// foreign image's colours.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

struct Rgb {
  uint8_t r, g, b;
};

constexpr int kPaletteSize = 256;
constexpr int kLogicalColours = 224;
constexpr uint8_t kTransparentIndex = 0;
constexpr uint8_t kShadowIndex = 1;
constexpr uint8_t kWhiteIndex = 212;
constexpr uint8_t kBlackIndex = 223;

// Index 0 transparent, 1 shadow, 2-211 35 hue groups of a base colour and
// five shades, 212-223 greys from white to black; 224-255 black.
extern Rgb StandardPalette[kPaletteSize];

// The header of an 8-bit bottom-up device-independent bitmap with the
// palette as its colour table (blue, green, red, 0), shared by everything
// that hands images to the system or reads foreign ones.
struct BitmapInfo {
  uint32_t size = 40;
  int32_t width = 32;
  int32_t height = 32;
  uint16_t planes = 1;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t colorsUsed = 0;  // 0: 256
  uint32_t colorsImportant = kLogicalColours;
  uint8_t colours[kPaletteSize][4];
};
extern BitmapInfo StandardBitmapInfo;

// Any colour to the nearest palette index 2-223: the cell of (R, G, B) is
// (B / 4) * 4096 + (G / 4) * 64 + R / 4. Made on first use (it takes
// milliseconds that a program without colours should not pay at start);
// read it through NearestColours().
constexpr size_t kNearestColourCells = 262144;
const uint8_t* NearestColours();
// Each index to the one a step darker.
extern uint8_t ShadowTable[kPaletteSize];
// Each index to its colour number R + 256 G + 65536 B (0 for 0, 1, 224-255).
extern uint32_t ColourNumberTable[kPaletteSize];
// The palette index each colour of the last foreign image becomes.
extern uint8_t ImportColourMap[kPaletteSize];

// Fills StandardPalette alone (what the program writer needs).
void BuildStandardPalette();
// Builds the palette and the tables, in this order: bitmap header, colour
// numbers, shadows.
void BuildPaletteTables();

inline size_t NearestColourCell(uint8_t r, uint8_t g, uint8_t b) {
  return size_t(b >> 2) << 12 | size_t(g >> 2) << 6 | size_t(r >> 2);
}
inline uint8_t NearestIndexOf(uint8_t r, uint8_t g, uint8_t b) { return NearestColours()[NearestColourCell(r, g, b)]; }
inline uint8_t NearestIndex(uint32_t colourNumber) {
  return NearestIndexOf(uint8_t(colourNumber), uint8_t(colourNumber >> 8), uint8_t(colourNumber >> 16));
}
inline uint32_t ColourNumberOf(uint8_t r, uint8_t g, uint8_t b) { return r | uint32_t(g) << 8 | uint32_t(b) << 16; }

// The index a colour of a foreign image becomes: the two special colours
// only when equal exactly, else the nearest.
uint8_t ImportColourIndex(uint8_t r, uint8_t g, uint8_t b);
// Fills ImportColourMap for a foreign image of `count` colours, given as
// blue, green, red, reserved quads (count 0: 2^bitsPerPixel). The two
// special colours map only when equal exactly; counts above 256 change
// nothing.
void BuildImportColourMap(const uint8_t* quads, uint32_t count, uint32_t bitsPerPixel);

// The nearest-colour table by its rule: each cell's centre colour to the
// entry 2-223 of the least sum of channel differences, and every palette
// colour's own cell to itself.
void GenerateNearestColourTable(uint8_t* table);
// Decodes a stored nearest-colour table (a 6-byte header, then the
// compressed stream); false when it does not give every cell.
bool DecodeNearestColourTable(const uint8_t* resource, size_t size, uint8_t* table);

}  // namespace tobik
