#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/lz_stream.h"
#include "graphics/palette.h"

namespace tobik {
namespace {

class Palette : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildPaletteTables(); }
};

TEST_F(Palette, EntriesAndShades) {
  struct Case {
    int index;
    Rgb colour;
  };
  const Case cases[] = {
      {0, {149, 34, 140}}, {1, {97, 30, 111}},   {2, {255, 0, 0}},       {7, {43, 0, 0}},
      {212, {255, 255, 255}}, {217, {139, 139, 139}}, {223, {0, 0, 0}},  {224, {0, 0, 0}},
      {134, {0, 0, 255}},  {135, {0, 0, 215}},   {211, {43, 31, 36}},
  };
  for (const Case& c : cases) {
    const Rgb& p = StandardPalette[c.index];
    EXPECT_TRUE(p.r == c.colour.r && p.g == c.colour.g && p.b == c.colour.b) << c.index;
  }
  // The bitmap header's colour table holds the palette as blue, green, red.
  EXPECT_EQ(StandardBitmapInfo.colours[2][2], 255);
  EXPECT_EQ(StandardBitmapInfo.colours[134][0], 255);
  EXPECT_EQ(StandardBitmapInfo.height, 32);
  EXPECT_EQ(StandardBitmapInfo.colorsImportant, 224u);
}

TEST_F(Palette, ShadowsAndColourNumbers) {
  const int shadows[][2] = {{0, 223}, {1, 223}, {2, 3}, {7, 223}, {211, 223}, {212, 214},
                            {217, 219}, {221, 223}, {222, 223}, {223, 223}, {255, 223}};
  for (const auto& s : shadows) EXPECT_EQ(ShadowTable[s[0]], s[1]) << s[0];
  EXPECT_EQ(ColourNumberTable[0], 0u);
  EXPECT_EQ(ColourNumberTable[1], 0u);
  EXPECT_EQ(ColourNumberTable[2], 255u);
  EXPECT_EQ(ColourNumberTable[134], 16711680u);
  EXPECT_EQ(ColourNumberTable[212], 16777215u);
  EXPECT_EQ(ColourNumberTable[230], 0u);
}

TEST_F(Palette, NearestColours) {
  EXPECT_EQ(NearestIndex(0), 223);
  EXPECT_EQ(NearestIndex(16777215), 212);
  EXPECT_EQ(NearestIndex(255), 2);
  EXPECT_EQ(NearestIndex(16711680), 134);
  // Cells whose nearest entry was worked out by hand from the rule.
  struct Cell {
    int r6, g6, b6, index;
  };
  for (const Cell& c : {Cell{10, 20, 30, 126}, Cell{63, 0, 63, 182}, Cell{32, 32, 32, 217}, Cell{1, 2, 3, 223},
                        Cell{40, 60, 5, 74}})
    EXPECT_EQ(NearestColours()[size_t(c.b6) << 12 | size_t(c.g6) << 6 | size_t(c.r6)], c.index) << c.r6;
  // Every cell in 2 ... 223, and every colour of the palette its own.
  for (size_t cell = 0; cell < kNearestColourCells; ++cell) {
    ASSERT_GE(NearestColours()[cell], 2) << cell;
    ASSERT_LE(NearestColours()[cell], 223) << cell;
  }
  for (int i = 2; i < 224; ++i) {
    const Rgb& c = StandardPalette[i];
    EXPECT_EQ(NearestIndexOf(c.r, c.g, c.b), i);
  }
}

// The table made fast agrees with trying every entry for every cell.
TEST_F(Palette, NearestColourRuleByTryingEveryEntry) {
  for (size_t cell = 0; cell < kNearestColourCells; cell += 7) {
    int r = 4 * int(cell & 63) + 2, g = 4 * int(cell >> 6 & 63) + 2, b = 4 * int(cell >> 12) + 2;
    int best = 2, bestDistance = 1 << 30;
    for (int i = 2; i < 224; ++i) {
      const Rgb& c = StandardPalette[i];
      int d = std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b);
      if (d < bestDistance) bestDistance = d, best = i;
    }
    const Rgb& own = StandardPalette[NearestColours()[cell]];
    bool ownCell = (own.r >> 2) == (cell & 63) && (own.g >> 2) == (cell >> 6 & 63) && (own.b >> 2) == (cell >> 12);
    if (!ownCell) {
      ASSERT_EQ(NearestColours()[cell], best) << cell;
    }
  }
}

TEST_F(Palette, ImportedColourTables) {
  // Blue, green, red, reserved: the two special colours exactly, one unit
  // off from each, white, and pure blue.
  const uint8_t quads[] = {140, 34, 149, 0, 111, 30, 97, 0, 141, 34, 149, 0,
                           111, 30, 98,  0, 255, 255, 255, 0, 255, 0, 0, 0};
  BuildImportColourMap(quads, 6, 8);
  EXPECT_EQ(ImportColourMap[0], 0);
  EXPECT_EQ(ImportColourMap[1], 1);
  EXPECT_EQ(ImportColourMap[2], NearestIndexOf(149, 34, 141));
  EXPECT_EQ(ImportColourMap[3], NearestIndexOf(98, 30, 111));
  EXPECT_GE(ImportColourMap[2], 2);
  EXPECT_GE(ImportColourMap[3], 2);
  EXPECT_EQ(ImportColourMap[4], 212);
  EXPECT_EQ(ImportColourMap[5], 134);
  EXPECT_EQ(ImportColourMap[6], 223);  // beyond the count: black
  EXPECT_EQ(ImportColourMap[255], 223);
  // A count of 0 means 2^bits; above 256 nothing changes.
  BuildImportColourMap(quads, 0, 1);
  EXPECT_EQ(ImportColourMap[1], 1);
  EXPECT_EQ(ImportColourMap[2], 223);
  BuildImportColourMap(quads, 257, 8);
  EXPECT_EQ(ImportColourMap[2], 223);
}

}  // namespace
}  // namespace tobik

namespace tobik {
namespace {

// The table stored as a resource (a six-byte header, then the LZ stream)
// decodes to the table the rule makes; a stream cut short does not count.
TEST(NearestColourResource, DecodesToTheTableOfTheRule) {
  BuildPaletteTables();
  const uint8_t* table = NearestColours();
  std::vector<uint8_t> stream = EncodeLzStream(table, kNearestColourCells);
  std::vector<uint8_t> resource(6, 0);
  resource.insert(resource.end(), stream.begin(), stream.end());
  std::vector<uint8_t> decoded(kNearestColourCells, 0);
  ASSERT_TRUE(DecodeNearestColourTable(resource.data(), resource.size(), decoded.data()));
  EXPECT_EQ(std::memcmp(decoded.data(), table, kNearestColourCells), 0);
  EXPECT_FALSE(DecodeNearestColourTable(resource.data(), resource.size() / 2, decoded.data()));
  EXPECT_FALSE(DecodeNearestColourTable(resource.data(), 5, decoded.data()));
}

}  // namespace
}  // namespace tobik
