// The compressed pixel data of icons, pictures and sprite phases: each
// pixel is a literal or a copy of its left neighbour, the pixel two to the
// left, the pixel above or the pixel above and to the right.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik {

// Fills out with pixelCount pixels from the stream. Rows are rowLength
// long when that is above 1 and not above the pixel count, else the image
// is one row. A stream that ends early or refers to pixels before the
// start stops the decoding; pixels not reached keep what out held.
void DecompressImage(uint8_t* out, const uint8_t* stream, size_t streamSize, int32_t pixelCount,
                     int32_t rowLength);

// Writes the stream of the pixels to out and returns its length. out must
// hold CompressedImageBound(pixelCount) bytes. No pixels give no bytes.
size_t CompressImage(uint8_t* out, const uint8_t* pixels, int32_t pixelCount, int32_t rowLength);

// The longest stream of pixelCount pixels. No code costs more than a
// literal (one bit and one byte) per pixel; the last control word may hold
// a single bit. One and a half times the pixel count is enough from four
// pixels on, not below.
size_t CompressedImageBound(int32_t pixelCount);

}  // namespace tobik
