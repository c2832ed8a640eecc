// Pictures as Windows bitmap files: read at any depth from 1 to 32 bits,
// plain or run-length encoded, and written as 8-bit run-length-encoded
// bitmaps of the palette.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_source.h"
#include "graphics/image_files.h"
#include "graphics/picture.h"

namespace tobik {

constexpr size_t kBitmapFileHeaderSize = 14;
constexpr size_t kBitmapInfoHeaderSize = 40;
// Where a written bitmap's pixels start: both headers and 224 colours.
constexpr uint32_t kWrittenPixelOffset = 950;
constexpr int32_t kWrittenPixelsPerMetre = 5906;

// The picture of the bitmap file at `file`, of which `size` bytes are
// there; the file's own size field says how many of them it takes. False
// when it is not a bitmap this reader takes or anything in it is wrong.
bool PictureOfBitmap(const uint8_t* file, size_t size, Picture& picture);
// A bitmap file of its own as colours, top row first, by the same rules
// (what the tools import); what runs skip stays clear. False with the
// reason.
bool RgbaOfBitmap(const uint8_t* file, size_t size, RgbaImage& out, std::string& error);
// The same from a source; `end` becomes the bitmap's size.
bool ReadBitmap(ByteSource& source, Picture& picture, int64_t& end);

// Pixel rows (bottom first) as run-length-encoded 8-bit rows, each ended
// with end-of-line, the whole with end-of-bitmap.
void EncodeRle8(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out);
// The bitmap file a picture is written as.
std::vector<uint8_t> BitmapFileOf(const Picture& picture);

}  // namespace tobik
