// Icons as Windows icon files, and the monochrome cursor an icon makes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_source.h"
#include "graphics/icon.h"

namespace tobik {

constexpr size_t kIconFileSize = 2238;

// The 2238-byte icon file of one 32 x 32, 256-colour image with its mask.
std::vector<uint8_t> IconFileOf(const Icon& icon);

// One image of an icon file's directory.
struct IconImageEntry {
  uint8_t width, height, colours;
  uint32_t size, offset;
  uint32_t trueColourBits = 0;  // 24 or 32 where the image's header says so
};

// From the header and directory at `bytes`: a 32 x 32 image of 256 colours,
// else one of 16 colours, else the same among 16 x 16 images. False when
// there is none; `chosen.size` becomes the bytes its decoding reads, `end`
// the end of the furthest image.
bool ChooseIconImage(const uint8_t* bytes, size_t size, IconImageEntry& chosen, uint64_t& end);
// The icon of the chosen image's bytes (16 x 16 doubled, the mask of a
// 32 x 32 image made transparent, or for 32-bit pixels their alpha below
// half); false when they do not fit `size`.
bool DecodeIconImage(const uint8_t* image, size_t size, const IconImageEntry& e, Icon& icon);
// The icon at the start of the source; `end` becomes the end of the
// furthest image.
bool ReadIcon(ByteSource& source, Icon& icon, int64_t& end);
// The same on a whole file in memory.
bool IconOfFile(const uint8_t* bytes, size_t size, Icon& icon, uint64_t& end);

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
