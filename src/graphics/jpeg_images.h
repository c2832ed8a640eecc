// JPEG images, decoded with the IJG library (libjpeg-turbo) into blue,
// green, red pixels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/byte_source.h"
#include "graphics/true_colour.h"

namespace tobik {

// The image at the start of the source (first bytes 0xFF 0xD8), rows bottom
// first; `end` becomes the count of bytes it took, up to its end marker.
// False when it is not a JPEG image, is damaged or cut off, claims more
// pixels than its coded data can hold, or would need more working memory
// or passes than a real image does. CMYK images become colours. Errors of
// the library never leave it.
bool DecodeJpeg(ByteSource& source, BgrImage& image, int64_t& end);
bool DecodeJpeg(const uint8_t* data, size_t size, BgrImage& image, size_t& end);

}  // namespace tobik
