/*
 * Computes the fixed palette and derives the other colour tables from it. BuildStandardPalette has
 * to run first, because the bitmap header, colour numbers, shadows and nearest colours all read
 * StandardPalette. The nearest-colour table is generated at the first call of NearestColours and
 * then kept, so a later change to the palette would not reach it. Foreign colours go through
 * ImportColourIndex, which relies on that table for all but the two special colours.
 */
#include "graphics/palette.h"

#include <cstdlib>
#include <cstring>

#include "graphics/lz_stream.h"

namespace tobik {

Rgb StandardPalette[kPaletteSize];
BitmapInfo StandardBitmapInfo;
uint8_t ShadowTable[kPaletteSize];
uint32_t ColourNumberTable[kPaletteSize];
uint8_t ImportColourMap[kPaletteSize];

namespace {

const Rgb kHueBases[35] = {
    {255, 0, 0},     {255, 72, 72},   {255, 116, 116}, {255, 166, 158}, {255, 220, 210}, {255, 114, 0},
    {255, 198, 150}, {255, 182, 0},   {255, 192, 96},  {255, 255, 0},   {255, 255, 128}, {255, 255, 192},
    {178, 255, 0},   {0, 255, 0},     {128, 255, 128}, {192, 255, 192}, {0, 255, 146},   {138, 255, 222},
    {0, 255, 255},   {0, 186, 255},   {124, 222, 255}, {0, 128, 255},   {0, 0, 255},     {72, 80, 255},
    {128, 144, 255}, {154, 192, 255}, {210, 238, 255}, {114, 0, 255},   {174, 0, 255},   {198, 162, 255},
    {255, 0, 255},   {255, 128, 255}, {255, 0, 138},   {255, 128, 192}, {255, 186, 210}};

// Brightness of the five shades in 256ths of the base colour: a channel of 255 at 216 gives 255 *
// 216 / 256 = 215, rounded down.
const int kShadeFactors[5] = {216, 176, 132, 88, 44};

}  // namespace

void BuildStandardPalette() {
  for (Rgb& c : StandardPalette) c = {0, 0, 0};
  StandardPalette[kTransparentIndex] = {149, 34, 140};
  StandardPalette[kShadowIndex] = {97, 30, 111};
  for (int h = 0; h < 35; ++h) {
    const Rgb& base = kHueBases[h];
    StandardPalette[2 + 6 * h] = base;
    for (int s = 0; s < 5; ++s) {
      int f = kShadeFactors[s];
      StandardPalette[3 + 6 * h + s] = {uint8_t(base.r * f / 256), uint8_t(base.g * f / 256),
                                        uint8_t(base.b * f / 256)};
    }
  }
  for (int k = 0; k < 12; ++k) {
    // Twelve even steps from white to black: k = 0 gives 255, k = 1 gives 2550 / 11 = 231, and k =
    // 11 gives 0.
    auto v = uint8_t((2805 - 255 * k) / 11);
    StandardPalette[kWhiteIndex + k] = {v, v, v};
  }
}

namespace {

void BuildBitmapInfo() {
  StandardBitmapInfo = BitmapInfo();
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb& c = StandardPalette[i];
    uint8_t* q = StandardBitmapInfo.colours[i];
    q[0] = c.b;
    q[1] = c.g;
    q[2] = c.r;
    q[3] = 0;
  }
}

void BuildColourNumbers() {
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb& c = StandardPalette[i];
    ColourNumberTable[i] = i < 2 || i >= kLogicalColours ? 0 : ColourNumberOf(c.r, c.g, c.b);
  }
}

// Hue groups have six entries, so a colour moves on by one and the last shade of a group, such as
// index 7, goes to black instead of into the next group. Greys move by two and stop at black: 212
// becomes 214, and 222 becomes 223.
void BuildShadowTable() {
  for (int i = 0; i < kPaletteSize; ++i) {
    if (i < 2 || i > kBlackIndex) ShadowTable[i] = kBlackIndex;
    else if (i >= kWhiteIndex) ShadowTable[i] = uint8_t(i + 2 > kBlackIndex ? kBlackIndex : i + 2);
    else ShadowTable[i] = (i - 2) % 6 == 5 ? kBlackIndex : uint8_t(i + 1);
  }
}

}  // namespace

void GenerateNearestColourTable(uint8_t* table) {
  // Per row of cells of one blue and green, the distance in red is a
  // one-dimensional problem: each entry costs its blue and green distance
  // at its own red and one more per step away. Two sweeps over the 256 reds
  // give every red its least (cost, index), ties to the lower index, as
  // trying every entry would; a key is cost * 256 + index.
  constexpr uint32_t kNone = 0xFFFFFFFF;
  uint32_t key[256];
  for (int b6 = 0; b6 < 64; ++b6)
    for (int g6 = 0; g6 < 64; ++g6) {
      // The centre of a cell four values wide, so cell 0 is measured at 2.
      int b = 4 * b6 + 2, g = 4 * g6 + 2;
      for (uint32_t& k : key) k = kNone;
      for (int i = 2; i < kLogicalColours; ++i) {
        const Rgb& c = StandardPalette[i];
        // With the cost above the low byte, comparing keys compares costs first and indices
        // second. For blue and green 2, black costs 4 and has the key 4 * 256 + 223 = 1247 at red
        // 0; two steps on, at red 2, it is 1759, cost 6 with the index unchanged.
        uint32_t k = uint32_t(std::abs(b - c.b) + std::abs(g - c.g)) << 8 | uint32_t(i);
        if (k < key[c.r]) key[c.r] = k;
      }
      // Without the test for kNone, adding 256 would wrap an empty key round to 255, which would
      // beat real entries.
      for (int x = 1; x < 256; ++x)
        if (key[x - 1] != kNone && key[x - 1] + 256 < key[x]) key[x] = key[x - 1] + 256;
      for (int x = 254; x >= 0; --x)
        if (key[x + 1] != kNone && key[x + 1] + 256 < key[x]) key[x] = key[x + 1] + 256;
      uint8_t* row = table + (size_t(b6) << 12 | size_t(g6) << 6);
      for (int r6 = 0; r6 < 64; ++r6) row[r6] = uint8_t(key[4 * r6 + 2] & 0xFF);
    }
  // A cell's centre can lie nearer to another entry than to the palette colour inside the cell, so
  // these cells are set last, over the computed result.
  for (int i = 2; i < kLogicalColours; ++i) {
    const Rgb& c = StandardPalette[i];
    table[NearestColourCell(c.r, c.g, c.b)] = uint8_t(i);
  }
}

uint8_t ImportColourIndex(uint8_t r, uint8_t g, uint8_t b) {
  auto same = [&](const Rgb& c) { return r == c.r && g == c.g && b == c.b; };
  // The nearest-colour table gives only 2 to 223, so the two special colours have to be matched
  // before it is asked.
  if (same(StandardPalette[kTransparentIndex])) return kTransparentIndex;
  if (same(StandardPalette[kShadowIndex])) return kShadowIndex;
  return NearestIndexOf(r, g, b);
}

void BuildImportColourMap(const uint8_t* quads, uint32_t count, uint32_t bitsPerPixel) {
  // The test against 32 keeps the shift within the type's width; 4 bits without a count give 16
  // colours.
  uint32_t n = count ? count : (bitsPerPixel < 32 ? 1u << bitsPerPixel : 0);
  if (n == 0 || n > 256) return;
  for (uint32_t c = 0; c < n; ++c) {
    const uint8_t* q = quads + 4 * c;
    ImportColourMap[c] = ImportColourIndex(q[2], q[1], q[0]);
  }
  // Indices beyond the foreign colour table become black instead of keeping entries from the image
  // before.
  for (uint32_t c = n; c < 256; ++c) ImportColourMap[c] = kBlackIndex;
}

const uint8_t* NearestColours() {
  static uint8_t table[kNearestColourCells];
  static bool made = false;
  if (!made) {
    GenerateNearestColourTable(table);
    made = true;
  }
  return table;
}

void BuildPaletteTables() {
  BuildStandardPalette();
  BuildBitmapInfo();
  BuildColourNumbers();
  BuildShadowTable();
}

}  // namespace tobik

namespace tobik {

bool DecodeNearestColourTable(const uint8_t* resource, size_t size, uint8_t* table) {
  // The header's six bytes are not part of the stream.
  if (size < 6) return false;
  // A stream that ends early gives false but may already have filled part of the table.
  return DecodeLzStream(resource + 6, size - 6, table, kNearestColourCells) == kNearestColourCells;
}

}  // namespace tobik
