// Icons as Windows icon files, and the monochrome cursor an icon makes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/icon.h"

namespace tobik {

constexpr size_t kIconFileSize = 2238;

// The 2238-byte icon file of one 32 x 32, 256-colour image with its mask.
std::vector<uint8_t> IconFileOf(const Icon& icon);

// The icon of an icon file's bytes: a 32 x 32 image of 256 colours, else
// one of 16 colours, else the same among 16 x 16 images (doubled). False
// when there is none; `end` is the end of the furthest image.
bool IconOfFile(const uint8_t* bytes, size_t size, Icon& icon, size_t& end);

// The program's data files.
Icon ReadIconFile();
void WriteIconFile(const Icon& icon);

// A 32 x 32 cursor: AND and XOR planes, rows top first, the leftmost pixel
// in the high bit; and its hot spot, counted from the top left.
struct CursorImage {
  uint8_t andPlane[128];
  uint8_t xorPlane[128];
  int32_t hotX, hotY;
};
CursorImage CursorImageOf(const Icon& icon);

}  // namespace tobik
