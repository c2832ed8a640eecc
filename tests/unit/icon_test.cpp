/*
 * Checks how a 32 x 32 icon of palette indices becomes a cursor or window image, and how its
 * record looks after them. The cursor tests paint single pixels on a blank icon and read back the
 * two bit planes and the hot spot. The later tests follow the shared record: platform images are
 * kept until its pixels are written or its last holder goes, and compressed pixels are unpacked at
 * the first read. The palette tables are built once, before any test runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/icon.h"
#include "graphics/icon_files.h"
#include "graphics/image_codec.h"
#include "graphics/palette.h"
#include "platform/platform_images.h"

namespace tobik {
namespace {

class Icons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildPaletteTables(); }
};

// Icon pixels are stored bottom row first; tests name rows from the top.
void SetPixel(Icon& icon, int x, int topRow, uint8_t index) {
  // Pixel 3 of row 5 from the top is at (31 - 5) * 32 + 3 = 835. Going through MutablePixels
  // matters, as that is what drops images already made from the icon.
  icon.MutablePixels()[(31 - topRow) * 32 + x] = index;
}

Icon Blank() {
  Icon icon = Icon::New();
  std::memset(icon.MutablePixels(), 0, kIconPixels);
  return icon;
}

// Planes run from the top row down, four bytes a row, the leftmost pixel in the highest bit: x 3
// in row 5 is bit 4 of byte 20.
bool Bit(const uint8_t* plane, int x, int topRow) { return plane[topRow * 4 + x / 8] >> (7 - x % 8) & 1; }

// An and bit of 1 keeps the screen and 0 blackens it, then the xor bit flips the result: 1 and 0
// is transparent, 1 and 1 inverts, 0 and 1 is white, 0 and 0 is black.
TEST_F(Icons, CursorOfOneYellowPixel) {
  Icon icon = Blank();
  SetPixel(icon, 3, 5, 56);
  CursorImage c = CursorImageOf(icon);
  EXPECT_EQ(c.hotX, 3);
  EXPECT_EQ(c.hotY, 5);
  // Index 56 inverts the screen; every other pixel is transparent.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool it = x == 3 && y == 5;
      EXPECT_TRUE(Bit(c.andPlane, x, y)) << x << "," << y;
      EXPECT_EQ(Bit(c.xorPlane, x, y), it) << x << "," << y;
    }
}

TEST_F(Icons, CursorPlanesOfEveryIndexClass) {
  struct Case {
    uint8_t index;
    bool andBit, xorBit;
  };
  const Case cases[] = {
      {0, true, false},     // transparent
      {1, true, true},      // shadow inverts, as all of 1 ... 62
      {62, true, true},
      {63, false, true},    // (63 - 2) mod 6 = 1: a lighter entry, white
      {65, false, false},   // (65 - 2) mod 6 = 3: black
      {68, false, true},    // mod 6 = 0
      {127, false, false},  // mod 6 = 5
      {128, true, false},   // 128 ... 211 transparent
      {211, true, false},
      {212, false, true},   // light greys white
      {217, false, true},
      {218, false, false},  // dark greys black
      {223, false, false},
      {240, true, false},   // beyond the palette: transparent
  };
  Icon icon = Blank();
  // Each case gets its own column of the bottom row, so there is room for at most 32.
  for (int i = 0; i < int(std::size(cases)); ++i) SetPixel(icon, i, 31, cases[i].index);
  CursorImage c = CursorImageOf(icon);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    EXPECT_EQ(Bit(c.andPlane, i, 31), cases[i].andBit) << int(cases[i].index);
    EXPECT_EQ(Bit(c.xorPlane, i, 31), cases[i].xorBit) << int(cases[i].index);
  }
}

TEST_F(Icons, HotSpotIsTheTopmostThenRightmostPixelFrom50To211) {
  struct Case {
    std::vector<std::pair<int, int>> at;  // (x, top row) of index 100
    int hotX, hotY;
  };
  // With no pixel in range the hot spot is 16, 16. In the third case row 10 wins although its
  // pixel is furthest left; in the fourth two pixels share row 4 and the right one, 30, wins.
  const Case cases[] = {
      {{}, 16, 16},
      {{{0, 31}}, 0, 31},
      {{{5, 20}, {30, 20}, {2, 10}}, 2, 10},
      {{{5, 4}, {30, 4}, {31, 9}}, 30, 4},
  };
  for (const Case& k : cases) {
    Icon icon = Blank();
    for (auto [x, y] : k.at) SetPixel(icon, x, y, 100);
    // Outside 50 ... 211: never the hot spot.
    SetPixel(icon, 0, 0, 49);
    // Both strays lie in the top row, above the pixels of each case, so a range one index wider at
    // either end would move the hot spot.
    SetPixel(icon, 1, 0, 212);
    CursorImage c = CursorImageOf(icon);
    EXPECT_EQ(c.hotX, k.hotX);
    EXPECT_EQ(c.hotY, k.hotY);
  }
}

TEST_F(Icons, PlatformImagesAreMadeOnceAndGoWithTheRecord) {
  EXPECT_EQ(IconCursorHandle(Icon()), kPlatformArrowCursor);
  Icon icon = Blank();
  SetPixel(icon, 0, 0, 2);    // red, top left
  SetPixel(icon, 31, 31, 1);  // shadow, bottom right
  // The only pixel from 50 to 211, so it alone sets the hot spot checked below; indices 2 and 1 do
  // not count.
  SetPixel(icon, 7, 9, 60);
  int32_t window = IconWindowHandle(icon);
  int32_t cursor = IconCursorHandle(icon);
  EXPECT_EQ(IconWindowHandle(icon), window);
  EXPECT_EQ(IconCursorHandle(icon), cursor);
  const PlatformImage* w = PlatformImageOf(window);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->argb[0], 0xFFFF0000u);
  EXPECT_EQ(w->argb[1], 0u);
  EXPECT_EQ(w->argb[31 * 32 + 31], 0xFF611E6Fu);
  const PlatformImage* k = PlatformImageOf(cursor);
  ASSERT_TRUE(k);
  CursorImage c = CursorImageOf(icon);
  EXPECT_EQ(k->andPlane, std::vector<uint8_t>(c.andPlane, c.andPlane + 128));
  EXPECT_EQ(k->xorPlane, std::vector<uint8_t>(c.xorPlane, c.xorPlane + 128));
  EXPECT_EQ(k->hotX, 7);
  EXPECT_EQ(k->hotY, 9);
  // A shared copy keeps them; writing the only holder's pixels drops them.
  {
    // The inner block ends the copy's life before the write below, which must find icon as the
    // only holder.
    Icon copy = icon;
    EXPECT_EQ(IconCursorHandle(copy), cursor);
  }
  // This write ends both images, so w and k must not be used after it.
  SetPixel(icon, 0, 0, 3);
  EXPECT_EQ(PlatformImageOf(cursor), nullptr);
  EXPECT_EQ(PlatformImageOf(window), nullptr);
  int32_t again = IconWindowHandle(icon);
  EXPECT_EQ(PlatformImageOf(again)->argb[0], 0xFFD70000u);
  icon = Icon();
  EXPECT_EQ(PlatformImageOf(again), nullptr);
}

TEST_F(Icons, StoredIconDecompressesOnceAndLosesTheBias) {
  std::vector<uint8_t> pixels(kIconPixels);
  for (int i = 0; i < kIconPixels; ++i) pixels[size_t(i)] = uint8_t(2 + i % 7);
  std::vector<uint8_t> record(4 + CompressedImageBound(kIconPixels));
  size_t n = CompressImage(record.data() + 4, pixels.data(), kIconPixels, 32);
  record.resize(4 + n);
  // The record begins with the compressed length, low byte first. Only two bytes of it are filled
  // in, so n has to stay below 65536.
  record[0] = uint8_t(n), record[1] = uint8_t(n >> 8), record[2] = record[3] = 0;
  Icon table = Icon::FromRecord(record.data());
  Icon holder = table;
  EXPECT_EQ(table.Data()->state, kIconCompressed);
  // While compressed, the count carries 1 << 30 on top of its two holders, table and holder.
  // Reading the pixels through either one unpacks them for both and takes that bias off, leaving
  // 2.
  EXPECT_EQ(table.Data()->refCount, (1 << 30) + 2);
  const uint8_t* first = holder.Pixels();
  EXPECT_EQ(table.Data()->state, kIconPresent);
  EXPECT_EQ(table.Data()->refCount, 2);  // its holders
  EXPECT_EQ(table.Pixels(), first);      // not decompressed again
  EXPECT_EQ(std::vector<uint8_t>(first, first + kIconPixels), pixels);
}

}  // namespace
}  // namespace tobik
